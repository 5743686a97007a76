#include "corekit/talvoinfo.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "buildline.h"
#include "corekit/errorids.h"
#include "corekit/guihooks.h"
#include "corekit/textfiles.h"
#include "platform/sys/clock.h"
#include "scratch.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::pair<unsigned, std::string>> Sheets(CTalvoInfo& info) {
  std::vector<std::pair<unsigned, std::string>> out;
  if (!info.RISetToFirst()) return out;
  do {
    unsigned id = 0;
    std::string text;
    info.RIGetInfoMessage(&id);
    info.RIGetInfoText(text);
    out.emplace_back(id, text);
  } while (info.RISetToNext());
  return out;
}

class InfoTest : public ScratchTest {
 protected:
  void TearDown() override {
    platform::sys::SetLocalTimeSource(nullptr);
    ScratchTest::TearDown();
  }
};

TEST_F(InfoTest, SheetLinesInEitherOrderAndOthersSkipped) {
  std::string longText(140, 't');
  WriteAll(Path("a.ifs"), "[iid][2]10[itx][5]Hello\r\n"
                          "\r\n"
                          "a remark in plain text\n"
                          "[itx][5]World[iid][2]11\n"
                          "[iid][2]12\n"
                          "[iid][3]abc[itx][1]x\n"
                          "[iid][17]00000000000000123[itx][3]cut\n"
                          "[iid][2]13[itx][140]" + longText + "\n");
  CTalvoInfo info;
  ASSERT_EQ(info.RILoadInfoSheets(Path("a.ifs").c_str()), 1);
  auto sheets = Sheets(info);
  ASSERT_EQ(sheets.size(), 4u);
  EXPECT_EQ(sheets[0], (std::pair<unsigned, std::string>{10, "Hello"}));
  EXPECT_EQ(sheets[1], (std::pair<unsigned, std::string>{11, "World"}));
  EXPECT_EQ(sheets[2], (std::pair<unsigned, std::string>{12, "cut"}));  // id cut to 16 characters first
  EXPECT_EQ(sheets[3].second, std::string(128, 't'));

  CTalvoInfo empty;
  WriteAll(Path("none.ifs"), "nothing here\n");
  EXPECT_EQ(empty.RILoadInfoSheets(Path("none.ifs").c_str()), 0);
  EXPECT_EQ(empty.RILoadInfoSheets(Path("missing.ifs").c_str()), 0);
}

TEST_F(InfoTest, SavedSheetsLoadBackInOrder) {
  CTalvoInfo info;
  EXPECT_EQ(info.RISaveFile(Path("s.ifs").c_str()), 0);  // no sheets
  info.RINewInfoSheet("Window not found", 1017);
  info.RINewInfoSheet("Second", 7);
  info.RINewInfoSheet("Again", 1017);
  info.RINewInfoSheet(std::string(300, 'y').c_str(), 8);  // too long for a line: cut, still readable
  EXPECT_EQ(info.RISaveFile(""), 0);
  WriteAll(Path("s.ifs"), "old content");
  ASSERT_EQ(info.RISaveFile(Path("s.ifs").c_str()), 1);
  std::string saved = ReadAll(Path("s.ifs"));
  EXPECT_EQ(saved.rfind("[iid][4]1017[itx][16]Window not found\r\n[iid][1]7[itx][6]Second\r\n", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(Path("s.ifs.TMP")));

  CTalvoInfo back;
  ASSERT_EQ(back.RILoadInfoSheets(Path("s.ifs").c_str()), 1);
  // Walking by id stops at a repeated id (it finds its first sheet), so compare the chain directly.
  const char* texts[] = {"Window not found", "Second"};
  back.RISetToFirst();
  for (const char* t : texts) {
    std::string text;
    back.RIGetInfoText(text);
    EXPECT_EQ(text, t);
    back.RISetToNext();
  }
  EXPECT_STREQ(back.RIFetchStringForID(1017), "Window not found");
  EXPECT_EQ(std::string(back.RIFetchStringForID(8)), std::string(128, 'y'));
}

TEST_F(InfoTest, LoggingFollowsTypeAndLogName) {
  platform::sys::SetLocalTimeSource([](std::tm& t) {
    t = {};
    t.tm_year = 124;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    return true;
  });
  CTalvoInfo info;
  info.RINewInfoSheet("World could not be created", 10);
  std::string log = Path("TalvoErr.txt");

  EXPECT_EQ(info.RISetInfoMessage(10), 0);  // no log file
  info.RISetLogFileName(log.c_str());
  EXPECT_EQ(info.RISetInfoMessage(10), 0);  // type 0
  EXPECT_FALSE(std::filesystem::exists(log));
  unsigned id = 0;
  info.RIGetInfoMessage(&id);
  EXPECT_EQ(id, 10u);

  info.RISetInfoType(8);
  info.RISetComment("loading https://ann:hunter2@example.org/w.rwq");
  EXPECT_EQ(info.RISetInfoMessage(5), 0);  // never logged
  EXPECT_EQ(info.RISetInfoMessage(10), 1);
  EXPECT_EQ(info.RISetInfoMessage(99), 1);
  info.RISetComment("");
  info.RIFlushInfoMessage("XM10: Logging system loaded. ");
  const std::string stamp = "DATE:    2024/01/02\r\nTIME:    03:04:05\r\n" + BuildLine() + "\r\n";
  EXPECT_EQ(ReadAll(log),
            stamp + "MESSAGE: World could not be created\r\nCOMMENT: loading https://ann:***@example.org/w.rwq\r\n\r\n" +
                stamp +
                "MESSAGE: <Unable to get message text for this error>\r\n"
                "COMMENT: loading https://ann:***@example.org/w.rwq\r\n\r\n" +
                stamp + "MESSAGE: XM10: Logging system loaded. \r\nCOMMENT: \r\n\r\n");

  platform::sys::SetLocalTimeSource([](std::tm&) { return false; });
  std::filesystem::remove(log);
  info.RIFlushInfoMessage("late");
  EXPECT_EQ(ReadAll(log), "<Unable to get time> : MESSAGE: late\r\nCOMMENT: \r\n\r\n");

  // Type 9 holds, and messages go on being logged.
  info.RISetInfoType(9);
  info.RISetInfoType(0);
  int type = 0;
  info.RIGetInfoType(&type);
  EXPECT_EQ(type, 9);
  EXPECT_EQ(info.RISetInfoMessage(10), 1);

  info.RISetLogFileName((root / "no" / "such" / "log.txt").c_str());
  EXPECT_EQ(info.RISetInfoMessage(10), 0);  // the log cannot be opened
}

TEST_F(InfoTest, LongLogKeepsItsLast501Lines) {
  for (int lines : {1000, 1001}) {
    std::string log = Path("log" + std::to_string(lines));
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\r\n";
    WriteAll(log, text);
    CTalvoInfo info;
    info.RISetLogFileName(log.c_str());
    info.RIFlushInfoMessage("next");
    std::string after = ReadAll(log);
    if (lines == 1000)
      EXPECT_EQ(after.rfind("line 1\r\n", 0), 0u);
    else
      EXPECT_EQ(after.rfind("line 501\r\nline 502\r\n", 0), 0u);
    EXPECT_NE(after.find("line " + std::to_string(lines) + "\r\n"), std::string::npos);
  }
}

TEST_F(InfoTest, ClipFileLeavesTheFileWhenNothingIsInRange) {
  WriteAll(Path("c.txt"), "a\nb\nc\n");
  EXPECT_EQ(RUClipFile(Path("c.txt").c_str(), 5, 9), 0);
  EXPECT_EQ(ReadAll(Path("c.txt")), "a\nb\nc\n");
  EXPECT_FALSE(std::filesystem::exists(Path("c.txt.TMP")));
  ASSERT_EQ(RUClipFile(Path("c.txt").c_str(), 2, 3), 1);
  EXPECT_EQ(ReadAll(Path("c.txt")), "b\nc\n");
  EXPECT_EQ(RUClipFile((std::string(256, 'x')).c_str(), 1, 1), 0);
  long n = 0;
  WriteAll(Path("long.txt"), std::string(300, 'z') + "\n");
  ASSERT_EQ(RUCountLinesInFile(Path("long.txt").c_str(), &n), 1);
  EXPECT_EQ(n, 2);  // a line longer than 265 characters counts twice
  EXPECT_EQ(RUCountLinesInFile(Path("missing").c_str(), &n), 0);
}

TEST_F(InfoTest, WalkingTheSheets) {
  CTalvoInfo info;
  EXPECT_EQ(info.RISetToFirst(), 0);
  EXPECT_EQ(info.RISetToPrevious(), 0);
  info.RINewInfoSheet("one", 1);
  info.RINewInfoSheet("two", 2);
  info.RINewInfoSheet("three", 3);
  unsigned id = 0;
  info.RISetInfoMessage(3);
  EXPECT_EQ(info.RISetToNext(), 0);  // last sheet
  info.RIGetInfoMessage(&id);
  EXPECT_EQ(id, 3u);
  EXPECT_EQ(info.RISetToPrevious(), 1);
  info.RIGetInfoMessage(&id);
  EXPECT_EQ(id, 2u);
  info.RISetToFirst();
  EXPECT_EQ(info.RISetToPrevious(), 0);
  info.RISetInfoMessage(77);  // no sheet: previous is the last one
  EXPECT_EQ(info.RISetToNext(), 0);
  EXPECT_EQ(info.RISetToPrevious(), 1);
  info.RIGetInfoMessage(&id);
  EXPECT_EQ(id, 3u);

  // A repeated id: the walk goes by position, both ways, and ends.
  CTalvoInfo twice;
  for (const auto& [text, sheetId] : {std::pair{"a", 10u}, {"b", 11u}, {"c", 10u}, {"d", 12u}})
    twice.RINewInfoSheet(text, sheetId);
  using Walked = std::vector<std::pair<unsigned, std::string>>;
  EXPECT_EQ(Sheets(twice), (Walked{{10, "a"}, {11, "b"}, {10, "c"}, {12, "d"}}));
  Walked back;
  for (int more = 1; more; more = twice.RISetToPrevious()) {
    twice.RIGetInfoMessage(&id);
    std::string text;
    twice.RIGetInfoText(text);
    back.emplace_back(id, text);
  }
  EXPECT_EQ(back, (Walked{{12, "d"}, {10, "c"}, {11, "b"}, {10, "a"}}));
  twice.RISetInfoMessage(10);  // chosen by id: the first sheet of that id
  std::string first;
  twice.RIGetInfoText(first);
  EXPECT_EQ(first, "a");

  char text[261];
  info.RISetInfoMessage(77);
  EXPECT_EQ(info.RIGetInfoText(text), 0);
  EXPECT_STREQ(text, "An error has been detected for which there is no message");
  EXPECT_EQ(info.RISetInfoText("x"), 0);
  EXPECT_EQ(info.RIFetchStringForID(77), nullptr);
  info.RISetInfoMessage(2);
  EXPECT_EQ(info.RISetInfoText("deux"), 1);
  EXPECT_STREQ(info.RIFetchStringForID(2), "deux");
}

TEST_F(InfoTest, CommentAndLogName) {
  CTalvoInfo info;
  char text[261];
  EXPECT_EQ(info.RIGetComment(text), 0);  // none yet
  EXPECT_EQ(info.RIGetLogFileName(text), 0);
  info.RISetComment("in room 3");
  info.RICatComment("item 7");
  info.RIGetComment(text);
  EXPECT_STREQ(text, "in room 3\r\n         item 7");
  info.RISetComment(std::string(400, 'c').c_str());
  info.RIGetComment(text);
  EXPECT_EQ(std::string(text).size(), 258u);
  info.RISetComment("");
  EXPECT_EQ(info.RIGetComment(text), 0);
}

TEST_F(InfoTest, ConfigForLanguageSwitchesLoggingOff) {
  WriteAll(Path("fr.ifs"), "[iid][2]10[itx][7]Bonjour\r\n");
  CTalvoInfo info;
  info.RISetLogFileName(Path("log").c_str());
  info.RISetInfoType(8);
  EXPECT_EQ(info.RIConfigForLanguage(Path("missing.ifs").c_str()), 0);
  ASSERT_EQ(info.RIConfigForLanguage(Path("fr.ifs").c_str()), 1);
  char text[261];
  EXPECT_EQ(info.RIGetLogFileName(text), 0);
  int type = -1;
  info.RIGetInfoType(&type);
  EXPECT_EQ(type, 0);
}

std::vector<std::string> g_shown;
void Headless(const char* caption, const char* text) { g_shown = {caption, text}; }

TEST_F(InfoTest, DisplayGoesThroughTheGuiHooks) {
  RUGuiHooks hooks{};
  hooks.showMessage = Headless;
  RUSetGuiHooks(&hooks);
  CTalvoInfo info;
  info.RINewInfoSheet("Window not found", 1017);
  info.RISetInfoMessage(1017);
  EXPECT_EQ(info.RIDisplayInfo(), 1);
  EXPECT_EQ(g_shown, (std::vector<std::string>{"TALVO Message", "Window not found"}));
  info.RISetInfoMessage(4);
  info.RIDisplayInfo();
  EXPECT_EQ(g_shown[1], "An error has been detected for which there is no message");
  RUSetGuiHooks(nullptr);
}

TEST_F(InfoTest, StringTable) {
  char out[64] = "x";
  EXPECT_EQ(RULoadString(1, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(RULoadStringInitialise(Path("missing.ifs").c_str()), 0);
  WriteAll(Path("RStrings.ifs"), "[iid][1]1[itx][11]Hello world\r\n");
  ASSERT_EQ(RULoadStringInitialise(Path("RStrings.ifs").c_str()), 1);
  EXPECT_EQ(RULoadString(1, out, 5), 1);
  EXPECT_STREQ(out, "Hell");
  EXPECT_EQ(RULoadString(2, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(RULoadStringTerminate(), 1);
  EXPECT_EQ(RULoadStringTerminate(), 1);
  EXPECT_EQ(RULoadString(1, out, sizeof out), 0);
}

}  // namespace

namespace {

// The sheets an install ships (copied into the build tree's bin) name every core failure: each
// named error id, the shell's results and the renderer's table.
TEST(ShippedSheets, CoverTheCoreFailureIds) {
  CTalvoInfo info;
  ASSERT_EQ(info.RILoadInfoSheets(TALVO_BINARY_DIR "/bin/Talvo.ifs"), 1);
  std::vector<int> ids = {
    corekit::kErrRoomLoad, corekit::kErrRoomSave, corekit::kErrItemLoad, corekit::kErrItemSave,
    corekit::kErrTagReading, corekit::kErrTagNoLengthEnd, corekit::kErrTagBadLength, corekit::kErrTagNoLength,
    corekit::kErrTagUnknown, corekit::kErrWorldLoad, corekit::kErrWorldSave, corekit::kErrSettingsKeyWrite,
    corekit::kErrSettingsValueWrite, corekit::kErrSettingsValue, corekit::kErrSettingsNotText,
    corekit::kErrSettingsKeyRead, corekit::kErrRowWithoutWord, corekit::kErrUnknownWord,
    corekit::kErrMissingArgument, corekit::kErrUnknownMotion, corekit::kErrDriverLoad,
    corekit::kErrDriverOrdinal, corekit::kErrShellFailed, corekit::kErrShellAccessDenied,
    corekit::kErrShellAssociationIncomplete, corekit::kErrShellNotFound, corekit::kErrShellNoAssociation,
    corekit::kErrShellOutOfMemory, corekit::kErrShellPathNotFound, corekit::kErrSystemCall,
    corekit::kErrRendererNone, corekit::kErrRendererFirst, corekit::kErrRendererUnknown,
    corekit::kErrIconFileOpen, corekit::kErrIconFileHeader, corekit::kErrIconDirectoryShort,
    corekit::kErrIconImageMemory, corekit::kErrIconImageSeek, corekit::kErrIconImageRead,
    corekit::kErrIconImageShort, corekit::kErrIconImageValues, corekit::kErrIconPaletteMemory,
    corekit::kErrIconCompressed, corekit::kErrIconDepth, corekit::kErrPixelMemory1Bit,
    corekit::kErrPixelMemory4Bit, corekit::kErrPixelMemory8Bit, corekit::kErrProgramLoad,
    corekit::kErrGroupImageValues, corekit::kErrGroupNoMatch, corekit::kErrGroupNotFound,
    corekit::kErrGroupNotLoaded, corekit::kErrGroupImageNotFound, corekit::kErrGroupImageNotLoaded,
    corekit::kErrGroupImageMemory, corekit::kErrProgramOpen, corekit::kErrNoOldHeader,
    corekit::kErrNewHeaderRead, corekit::kErrNewHeaderNotNe, corekit::kErrNoResourceTable,
    corekit::kErrOldImageSeek, corekit::kErrOldImageMemory, corekit::kErrOldImageShort,
    corekit::kErrNoImageMatches, corekit::kErrBitmapMake, corekit::kErrNoIconSource,
    corekit::kErrEnumerationOpen, corekit::kErrEmptyFileName, corekit::kErrEnumerationNotOpen,
    corekit::kErrNoIconGroup, corekit::kErrOldProgramOpen, corekit::kErrTextureUnknownType,
    corekit::kErrTextureNotReadable,
  };
  for (int id = 100; id <= 111; ++id) ids.push_back(id);
  for (int id = corekit::kErrRendererFirst; id <= corekit::kErrRendererUnknown; ++id) ids.push_back(id);
  for (int id : ids) {
    const char* text = info.RIFetchStringForID(static_cast<unsigned>(id));
    EXPECT_TRUE(text && *text) << id;
  }
  ASSERT_EQ(RULoadStringInitialise(TALVO_BINARY_DIR "/bin/RStrings.ifs"), 1);
  char caption[261];
  EXPECT_EQ(RULoadString(5, caption, sizeof caption), 1);
  EXPECT_STREQ(caption, "TALVO Message");
  RULoadStringTerminate();
}

}  // namespace
