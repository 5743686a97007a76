// Statement files as a whole: gathering what their rows name, tokens, expanding, re-mapping.
#include "corekit/statementnorm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "corekit/registry.h"
#include "corekit/statementtable.h"
#include "scratch.h"
#include "vgen_fixture.h"

namespace fs = std::filesystem;

namespace {

class StatementNorm : public ScratchTest {
 protected:
  void TearDown() override {
    RMUSetMenuBase("");
    RUSetMenuTempDir("");
    ScratchTest::TearDown();
  }
  // The text of every row of a statement file, in order.
  static std::vector<std::string> Texts(const std::string& path) {
    CRDecide table;
    table.DEInitialise();
    EXPECT_EQ(table.DELoadFromFile(path.c_str()), 1) << path;
    return Texts(&table);
  }
  static std::vector<std::string> Texts(CRDecide* table) {
    std::vector<std::string> texts;
    CRActionRow* row = nullptr;
    for (int more = table->DESelectFirstActionRow(&row); more && row;
         more = table->DESelectNextActionRow(&row)) {
      char text[RU_MAX_PATH + 1] = "";
      row->ARGetTextData(text);
      texts.push_back(text);
    }
    return texts;
  }
  // A world's statement file in w/ whose rows name a nested statement file, a sound in another
  // folder and a group to call; the nested file loads a shape whose texture lies elsewhere again.
  std::string World() {
    Write("snd/x.wav", "RIFF");
    Write("pics/t.bmp", "BM");
    Shape shape(kUnitSquare);
    shape->RVSetFrontPlaneTexture(Path("pics/t.bmp").c_str());
    fs::create_directories(root / "shapes");
    EXPECT_EQ(shape->RVSave(Path("shapes/s.rsf").c_str()), 1);
    Write("lib/b.rvc", "ON select LOAD \"" + Path("shapes/s.rsf") + "\"\r\n");
    return Write("w/a.rvc", "ON select RUN \"" + Path("lib/b.rvc") + "\"\r\nON open PLAY \"" +
                                Path("snd/x.wav") + "\"\r\nON collide CALL \"spin\"\r\n"
                                "IN spin MOVE TURNLEFT BY 0.5\r\n");
  }
};

TEST_F(StatementNorm, GatheredThenTokenisedWithNestedFiles) {
  const std::string a = World();
  const std::string nested = Read(Path("lib/b.rvc"));
  const std::string shapeBefore = Read(Path("shapes/s.rsf"));
  const std::string w = Path("w") + "/";

  ASSERT_EQ(RUCopyRCVFileParts(a.c_str()), 1);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{w + "b.rvc", w + "x.wav", "spin", ""}));
  EXPECT_EQ(Texts(w + "b.rvc"), (std::vector<std::string>{w + "s.rsf"}));
  EXPECT_EQ(Read(w + "x.wav"), "RIFF");
  EXPECT_EQ(Read(w + "t.bmp"), "BM");
  // The files in their own folders are never rewritten.
  EXPECT_EQ(Read(Path("lib/b.rvc")), nested);
  EXPECT_EQ(Read(Path("shapes/s.rsf")), shapeBefore);

  EXPECT_EQ(RUIsRCVFileNormalised(a.c_str()), 0);
  ASSERT_EQ(RUConvertRCVToRelative(a.c_str()), 1);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"?TALVORWQDIR?b.rvc", "?TALVORWQDIR?x.wav", "spin", ""}));
  EXPECT_EQ(Texts(w + "b.rvc"), (std::vector<std::string>{"?TALVORWQDIR?s.rsf"}));
  EXPECT_NE(Read(w + "s.rsf").find("?TALVORWQDIR?t.bmp"), std::string::npos);
  EXPECT_EQ(RUIsRCVFileNormalised(a.c_str()), 1);
  EXPECT_EQ(RUIsRCVFileNormalised((w + "b.rvc").c_str()), 1);

  // Reading expands in memory; the world's file keeps its tokens on disk.
  const std::string tokenised = Read(a);
  EXPECT_EQ(RUDeRelativiseRCV(a.c_str()), 1);
  EXPECT_EQ(Read(a), tokenised);
  CRDecide table;
  table.DEInitialise();
  ASSERT_EQ(table.DELoadFromFile(a.c_str()), 1);
  EXPECT_EQ(RUDeRelativiseRCV("/moved/", &table), 1);
  EXPECT_EQ(Texts(&table), (std::vector<std::string>{"/moved/b.rvc", "/moved/x.wav", "spin", ""}));
  EXPECT_EQ(RUDeRelativiseRCV("/moved/", &table), 0);  // nothing left to expand
}

TEST_F(StatementNorm, SelfNamingFilesAndEdges) {
  // A file that names itself is relativised once; two that name each other end as well.
  const std::string self = Path("w/self.rvc");
  Write("w/self.rvc", "ON select RUN \"" + self + "\"\r\n");
  ASSERT_EQ(RUConvertRCVToRelative(self.c_str()), 1);
  EXPECT_EQ(Texts(self), (std::vector<std::string>{"?TALVORWQDIR?self.rvc"}));
  const std::string p = Path("w/p.rvc"), q = Path("w/q.rvc");
  Write("w/p.rvc", "ON select GOTO \"" + q + "\"\r\n");
  Write("w/q.rvc", "ON select GOTO \"" + p + "\"\r\n");
  ASSERT_EQ(RUCopyRCVFileParts(p.c_str()), 1);
  ASSERT_EQ(RUConvertRCVToRelative(p.c_str()), 1);
  EXPECT_EQ(Texts(q), (std::vector<std::string>{"?TALVORWQDIR?p.rvc"}));

  EXPECT_EQ(RUConvertRCVToRelative(""), 1);
  EXPECT_EQ(RUConvertRCVToRelative("?TALVORWQDIR?x.rvc"), 1);
  EXPECT_EQ(RUCopyRCVFileParts(""), 1);
  EXPECT_EQ(RUConvertRCVToRelative(Path("w/gone.rvc").c_str()), 0);
  EXPECT_EQ(RUDeRelativiseRCV(Path("w/gone.rvc").c_str()), 0);
  EXPECT_EQ(RURelativiseRCV(nullptr), 0);
  CRDecide empty;
  empty.DEInitialise();
  EXPECT_EQ(RURelativiseRCV(&empty), 0);
  EXPECT_EQ(RUCopyRCVForNormalise(Path("w/").c_str(), &empty), 0);

  // A missing file is not gathered and fails nothing; the row keeps its text.
  const std::string r = Write("w/r.rvc", "ON select PLAY \"/no/such.wav\"\r\n");
  EXPECT_EQ(RUCopyRCVFileParts(r.c_str()), 1);
  EXPECT_EQ(Texts(r), (std::vector<std::string>{"/no/such.wav"}));
}

TEST_F(StatementNorm, ReMappedCopyIsWrittenExpanded) {
  const std::string file = Write("cd/a.rvc", "ON select PLAY \"?TALVORWQDIR?x.wav\"\r\n");
  char path[RU_MAX_PATH + 1];
  std::snprintf(path, sizeof path, "%s", file.c_str());
  EXPECT_EQ(RUReMapDeRelativiseRCV(path), 0);  // no menu base
  EXPECT_EQ(std::string(path), file);

  RMUSetMenuBase(Path("cd").c_str());
  fs::create_directories(root / "menutemp");
  RUSetMenuTempDir(Path("menutemp").c_str());
  ASSERT_EQ(RUReMapDeRelativiseRCV(path), 1);
  EXPECT_EQ(std::string(path), Path("menutemp/a.rvc"));
  const std::string cd = Path("cd") + "/";
  ASSERT_EQ(RUDeRelativiseRCV(path, cd.c_str()), 1);
  EXPECT_EQ(Texts(path), (std::vector<std::string>{cd + "x.wav"}));
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"?TALVORWQDIR?x.wav"}));
  std::snprintf(path, sizeof path, "%s", Path("cd/pic.bmp").c_str());
  EXPECT_EQ(RUReMapDeRelativiseRCV(path), 0);
}

}  // namespace
