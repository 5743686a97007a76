#include "corekit/recordedinput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

class RecordedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = systest::MakeScratchFolder(std::string("rkp_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    file = (dir / "input.rkp").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Contents() const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }

  struct Got {
    int command, flags;
    float magnitude;
    std::string text;
  };
  std::vector<Got> PlayAll(CRInputRecord& r) {
    std::vector<Got> out;
    int c = 0, f = 0;
    float m = 0;
    char text[RU_MAX_PATH + 1];
    while (r.IRGetCommand(&c, &f, &m, text)) out.push_back({c, f, m, text});
    return out;
  }
  // Every command of the file, played by a fresh recorder.
  std::vector<Got> PlayFile() {
    CRInputRecord r;
    r.IRInitialise();
    r.IRSetFileName(file.c_str(), 1);
    return PlayAll(r);
  }

  fs::path dir;
  std::string file;
};

const char kStart[] = "[CM][1]0[MG][2]-1[TX][0][RP][1]0[MX][8]1.000000\r\n";

}  // namespace

TEST_F(RecordedInput, RunsOfEqualCommandsAreOneLine) {
  CRInputRecord r;
  r.IRInitialise();
  r.IRSetFileName(file.c_str(), 0);
  EXPECT_EQ(r.IRIsStoring(), 1);
  EXPECT_EQ(r.IRStoreCommand(1, 1, 0.25f, "", 0), 1);
  EXPECT_EQ(r.IRStoreCommand(1, 1, 0.75f, "", 0), 1);  // magnitude does not split a run
  EXPECT_EQ(r.IRStoreCommand(1, 1, 0.25f, "", 0), 1);
  EXPECT_EQ(r.IRStoreCommand(35, 0, 1.0f, "hall", 0), 1);
  char name[RU_MAX_PATH + 1];
  EXPECT_EQ(r.IRGetFileName(name), 1);
  EXPECT_EQ(file, name);
  r.IRTerminate();
  EXPECT_EQ(r.IRIsStoring(), 0);
  EXPECT_EQ(r.IRGetFileName(name), 0);
  EXPECT_EQ(Contents(), std::string(kStart) +
                            "[CM][1]1[MG][1]1[TX][0][RP][1]2[MX][8]0.250000\r\n"
                            "[CM][2]35[MG][1]0[TX][4]hall[RP][1]0[MX][8]1.000000\r\n");
}

TEST_F(RecordedInput, FirstZeroAfterAPairedCommandIsDropped) {
  CRInputRecord r;
  r.IRInitialise();
  r.IRSetFileName(file.c_str(), 0);
  r.IRStoreCommand(5, 0x4, 1.0f, "", 0);
  r.IRStoreCommand(7, 0, 1.0f, "", 0);
  EXPECT_EQ(r.IRStoreCommand(0, 0, 1.0f, "", 0), 0);  // dropped, whatever came between
  EXPECT_EQ(r.IRStoreCommand(0, 0, 1.0f, "", 0), 1);  // the next one counts
  EXPECT_EQ(r.IRStoreCommand(0, 0x4, 1.0f, "", 0), 0);  // a paired zero drops itself
  r.IRTerminate();
  std::string text = Contents();
  EXPECT_NE(text.find("[CM][1]7"), std::string::npos);
  EXPECT_NE(text.find("[CM][1]0[MG][1]0[TX][0][RP][1]0"), std::string::npos);
}

TEST_F(RecordedInput, PlaybackRepeatsRunsAndEnds) {
  // Written on Windows (CR LF) or here (LF); a line without [MX] keeps the magnitude before.
  Write(std::string(kStart) + "[CM][1]1[MG][1]0[TX][2]ab[RP][1]3[MX][8]0.500000\n[CM][1]4[MG][1]2\n");
  CRInputRecord r;
  r.IRInitialise();
  r.IRSetFileName(file.c_str(), 1);
  auto got = PlayAll(r);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].command, 0);
  EXPECT_EQ(got[0].flags, -1);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(got[i].command, 1);
    EXPECT_EQ(got[i].text, "ab");
    EXPECT_FLOAT_EQ(got[i].magnitude, 0.5f);
  }
  EXPECT_EQ(got[5].command, 4);
  EXPECT_FLOAT_EQ(got[5].magnitude, 0.5f);
  int c, f;
  float m;
  char text[RU_MAX_PATH + 1];
  EXPECT_EQ(r.IRGetCommand(&c, &f, &m, text), 0);  // stays at the end
}

TEST_F(RecordedInput, PairedCommandsAreFetchedTogether) {
  Write("[CM][1]5[MG][1]4[TX][0][RP][1]0[MX][8]2.000000\r\n"
        "[CM][1]6[MG][1]4[TX][0][RP][1]0\r\n"
        "[CM][1]7[MG][1]4[TX][0][RP][1]0[MX][8]3.000000\r\n"
        "[CM][1]8[MG][1]0[TX][0][RP][1]1\r\n");
  auto got = PlayFile();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].command, 5);
  EXPECT_EQ(got[0].flags, 0x4 | 0x8);  // its partner follows at once
  EXPECT_EQ(got[1].command, 6);
  EXPECT_EQ(got[1].flags, 0x4);
  EXPECT_FLOAT_EQ(got[1].magnitude, 1.0f);  // a looked-ahead line without [MX]
  // A paired command followed by an unpaired one gets no 0x8; the one looked ahead keeps its
  // repeats.
  EXPECT_EQ(got[2].command, 7);
  EXPECT_EQ(got[2].flags, 0x4);
  EXPECT_EQ(got[3].command, 8);
  EXPECT_EQ(got[4].command, 8);
  EXPECT_FLOAT_EQ(got[4].magnitude, 1.0f);
}

TEST_F(RecordedInput, TheStartingRecordIsNoPartnerOfAPairAfterIt) {
  Write(std::string(kStart) + "[CM][1]5[MG][1]4[TX][0][RP][1]0[MX][8]2.000000\r\n"
                              "[CM][1]6[MG][1]4[TX][0][RP][1]0[MX][8]2.000000\r\n");
  auto got = PlayFile();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].command, 0);
  EXPECT_EQ(got[0].flags, -1);
  EXPECT_EQ(got[1].command, 5);
  EXPECT_EQ(got[1].flags, 0x4 | 0x8) << "the pair stays together";
  EXPECT_EQ(got[2].command, 6);
}

TEST_F(RecordedInput, WrongModeOrNoNameTouchesNoFile) {
  CRInputRecord r;
  r.IRInitialise();
  int c, f;
  float m;
  char text[RU_MAX_PATH + 1];
  EXPECT_EQ(r.IRStoreCommand(1, 0, 1.0f, "", 0), 0);  // no name
  r.IRSetFileName(file.c_str(), 1);
  EXPECT_EQ(r.IRStoreCommand(1, 0, 1.0f, "", 0), 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(r.IRGetCommand(&c, &f, &m, text), 0);  // no such file
  r.IRTerminate();
  r.IRSetFileName(file.c_str(), 0);
  EXPECT_EQ(r.IRGetCommand(&c, &f, &m, text), 0);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(RecordedInput, RecordingPlaysBackAsStored) {
  {
    CRInputRecord r;  // the destructor flushes the last run
    r.IRInitialise();
    r.IRSetFileName(file.c_str(), 0);
    for (int i = 0; i < 3; ++i) r.IRStoreCommand(3, 2, 0.02f, "", 0);
    r.IRStoreCommand(37, 0, 1.0f, "a place with blanks [and] brackets", 0);
  }
  CRInputRecord r;
  r.IRInitialise();
  r.IRSetFileName(file.c_str(), 1);
  EXPECT_EQ(r.IRIsPlaying(), 1);
  auto got = PlayAll(r);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[1].command, 3);
  EXPECT_FLOAT_EQ(got[3].magnitude, 0.02f);
  EXPECT_EQ(got[4].text, "a place with blanks [and] brackets");
}

// A text past the bound is cut before it is stored, never inside a character: the two bytes of an
// "é" across the bound go together.
TEST_F(RecordedInput, ALongTextIsCutOnACharacterBoundary) {
  {
    CRInputRecord r;
    r.IRInitialise();
    r.IRSetFileName(file.c_str(), 0);
    r.IRStoreCommand(5, 0, 1.0f, (std::string(RU_MAX_PATH - 1, 'x') + "\xC3\xA9").c_str(), 0);
  }
  const auto got = PlayFile();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].text, std::string(RU_MAX_PATH - 1, 'x'));
}

TEST_F(RecordedInput, AFileWithoutLineBreaksEndsPlayback) {
  CRInputRecord r;
  r.IRInitialise();
  r.IRSetFileName("/dev/zero", 1);
  int c, f;
  float m;
  char text[RU_MAX_PATH + 1];
  EXPECT_EQ(r.IRGetCommand(&c, &f, &m, text), 0);
}

// A program's opener hands each recorder the bytes it read; the recorders read their lines from
// them as from the file: at most 512 characters a line (the rest of a longer one is a line of its
// own), cut at a CR, with looking for the end taking nothing.
TEST_F(RecordedInput, PlaysTheBytesTheOpenerHandsOver) {
  static RUPlayedBytes handed;
  const std::string first = "[CM][1]1[MG][1]0[TX][0][RP][1]0";
  handed = std::make_shared<const std::vector<char>>([&] {
    std::string text = first + std::string(512 - first.size(), 'x') + "[CM][1]2[MG][1]0[TX][0][RP][1]1\n" +
                       "[CM][1]3[MG][1]0[TX][2]ab\r[CM][1]9\r\n[CM][1]4[MG][1]0";
    return std::vector<char>(text.begin(), text.end());
  }());
  RUSetPlaybackOpener([](const char*, int* vouched) {
    *vouched = 0;
    return handed;
  });
  CRInputRecord a, b;
  for (CRInputRecord* r : {&a, &b}) {
    r->IRInitialise();
    r->IRSetFileName("not a file", 1);
  }
  int c, f;
  float m;
  char text[RU_MAX_PATH + 1];
  ASSERT_EQ(b.IRGetCommand(&c, &f, &m, text), 1);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(a.IRIsAtEnd(), 0);
  std::vector<int> played;
  for (auto& got : PlayAll(a)) played.push_back(got.command);
  EXPECT_EQ(played, (std::vector<int>{1, 2, 2, 3, 4}));
  EXPECT_EQ(a.IRIsAtEnd(), 1);
  EXPECT_EQ(a.IRIsVouched(), 0);
  EXPECT_EQ(handed.use_count(), 3) << "both recorders hold the bytes handed over, not copies";
  a.IRTerminate();
  EXPECT_EQ(handed.use_count(), 2);
  EXPECT_EQ(b.IRGetCommand(&c, &f, &m, text), 1) << "each reads on where it was";
  EXPECT_EQ(c, 2);
  RUSetPlaybackOpener(nullptr);
  handed.reset();
}
