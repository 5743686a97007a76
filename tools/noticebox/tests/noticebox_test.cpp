// noticebox: its message file, the count of ticks after which it closes itself, and the files it
// deletes or keeps.
#include <gtest/gtest.h>

#include "common/about.h"
#include "fakemaster.h"
#include "noticebox.h"
#include "platform/ui/harness.h"

using namespace platform::ui;
using namespace testsupport;
using noticebox::Notice;
using noticebox::NoticeRead;

namespace {

// Each row is written byte for byte to a file and read back, so the line endings in the table are
// the ones the reader meets.
TEST(NoticeFileTest, LinesGiveTheTicksAndTheText) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::string content;
    NoticeRead read;
    int ticks;
    std::string text;
  };
  // In the 20000-character row the headline is cut to 16384 characters and the rest of that line
  // is skipped, so "Body" is still read as the message. The row with an empty headline shows that
  // an empty line counts as present, unlike the missing second line of "one line".
  const Case cases[] = {
      {"three lines", "[TIM][2]12\r\nAVI Recording\r\nAVI recording has come to an end", NoticeRead::Ok, 12,
       "AVI Recording\n\nAVI recording has come to an end"},
      {"line feeds", "[TIM][2]-1\nHead\nBody\n", NoticeRead::Ok, -1, "Head\n\nBody"},
      {"no [TIM]", "hello\r\nHead\r\nBody", NoticeRead::Ok, -1, "Head\n\nBody"},
      {"two lines", "[TIM][1]4\r\nOnly the headline\r\n", NoticeRead::Ok, 4, "Only the headline"},
      {"empty headline", "[TIM][1]0\r\n\r\nBody", NoticeRead::Ok, 0, "\n\nBody"},
      {"long line", "[TIM][1]1\r\n" + std::string(300, 'h') + "\r\nBody", NoticeRead::Ok, 1,
       std::string(300, 'h') + "\n\nBody"},
      {"a line past any text", "[TIM][1]1\r\n" + std::string(20000, 'h') + "\r\nBody", NoticeRead::Ok, 1,
       std::string(16384, 'h') + "\n\nBody"},
      {"one line", "[TIM][1]4\r\n", NoticeRead::SecondLineMissing, 0, ""},
      {"empty", "", NoticeRead::FirstLineMissing, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder / "notice.tmp";
    WriteAll(path, c.content);
    Notice notice;
    ASSERT_EQ(noticebox::ReadNoticeFile(path, notice), c.read);
    // After a failed read only the result is compared; the ticks and text in those rows are
    // fillers.
    if (c.read != NoticeRead::Ok) continue;
    EXPECT_EQ(notice.ticks, c.ticks);
    EXPECT_EQ(notice.text, c.text);
  }
  Notice notice;
  EXPECT_EQ(noticebox::ReadNoticeFile(folder / "none.tmp", notice), NoticeRead::CannotOpen);
  EXPECT_EQ(noticebox::ReadNoticeFile("", notice), NoticeRead::CannotOpen);
}

class NoticeboxTest : public ::testing::Test {
 protected:
  void SetUp() override { OffscreenApplication(); }
  TempFolder folder;
  TestSeams seams;
  ScriptedRuns runs;
  // Must stay declared after folder, since members are initialised in order and this one is built
  // from it.
  std::string path = folder / "Rt0003.tmp";
};

TEST_F(NoticeboxTest, TheNoticeClosesOnTheTickAfterItsCount) {
  for (int count : {0, 4}) {
    SCOPED_TRACE(count);
    WriteAll(path, "[TIM][1]" + std::to_string(count) + "\r\nHead\r\nBody");
    // Starting at -1 makes the checks for 1 fail if the script never ran.
    int openAfterCount = -1, text = -1;
    runs.Then([&](Driver& d) {
      text = d.Text(1002) == "Head\n\nBody";
      // With a count of 0 this loop does nothing and the single tick below closes the notice; with
      // 4 it brings the count down to zero and the notice must still be open.
      for (int i = 0; i < count; ++i) d.Tick(noticebox::kTickTimer);
      // Lets a close posted by a tick take effect first, so a notice that closed too early is not
      // taken for an open one.
      d.Settle();
      openAfterCount = d.IsOpen();
      d.Tick(noticebox::kTickTimer);  // tick count + 1 closes it
    });
    noticebox::Run({path});
    EXPECT_EQ(text, 1);
    EXPECT_EQ(openAfterCount, 1);
    EXPECT_TRUE(runs.LeftOpen().empty());
    EXPECT_FALSE(Exists(path)) << "read and deleted";
  }
}

TEST_F(NoticeboxTest, WithoutACountTheNoticeStaysUntilClosed) {
  WriteAll(path, "no count here\r\nHead\r\nBody");
  bool open = false;
  runs.Then([&](Driver& d) {
    for (int i = 0; i < 50; ++i) d.Tick(noticebox::kTickTimer);
    d.Settle();
    open = d.IsOpen();
    d.Click(IDOK);
  });
  noticebox::Run({path});
  EXPECT_TRUE(open);
  EXPECT_TRUE(runs.LeftOpen().empty());
  EXPECT_FALSE(Exists(path));
}

TEST_F(NoticeboxTest, AFileThatCannotBeReadIsToldAndKept) {
  struct Case {
    const char* content;  // nullptr: no file
    const char* title;
  };
  const Case cases[] = {
      {nullptr, "Mesg - cannot open mesg file"},
      {"", "Mesg - first line missing"},
      {"[TIM][1]4\r\n", "Mesg - second line missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The previous row's file is kept by the program, so it has to go before the row that expects
    // none or writes its own.
    std::remove(path.c_str());
    if (c.content) WriteAll(path, c.content);
    // The prompter gathers messages over all rows, so each row checks that exactly one was added.
    size_t shown = seams.prompter.shown.size();
    noticebox::Run({path});
    ASSERT_EQ(seams.prompter.shown.size(), shown + 1);
    EXPECT_EQ(seams.prompter.shown.back().title, c.title);
    EXPECT_EQ(seams.prompter.shown.back().text, path);
    EXPECT_EQ(Exists(path), c.content != nullptr);
  }
  // No script was queued, so a notice window opened for an unreadable file would be listed here.
  EXPECT_TRUE(runs.Unscripted().empty());
  noticebox::Run({});
  EXPECT_EQ(seams.prompter.shown.size(), 3u) << "no argument: nothing to say";
}

// The start's notice of a world whose path is longer than 260 characters (a copy of the default
// world deep in folders, whose files the engine could name only cut), as the desktop writes it:
// the window shows the whole path and the cause after it.
TEST_F(NoticeboxTest, AWorldsLongPathIsShownWholeWithTheCause) {
  const std::string cause =
      "the files it names in its own folder would have paths longer than the 260 characters TALVO takes ([XFL] "
      "\"?TALVORWQDIR?\\totem.rsf\")";
  for (const size_t length : {269u, 341u}) {
    SCOPED_TRACE(length);
    // The fixed parts take 8 and 15 characters, so a length of 269 needs 246 letters in between
    // and 341 needs 318. The world is only text in the notice; no such file is made.
    const std::string folder = "/home/u/" + std::string(length - 8 - 15, 'd');
    const std::string world = folder + "/desktop480.rwq";
    ASSERT_EQ(world.size(), length);
    const std::string headline = "The world could not be loaded. It was left as it was. TALVO's default world "
                                 "/opt/talvo/worlds/TALVO480/desktop480.rwq opened in its place.";
    WriteAll(path, "[TIM][2]-1\r\n" + headline + "\r\n" + world + ": " + cause);
    std::string shown;
    runs.Then([&](Driver& d) {
      shown = d.Text(1002);
      d.Click(IDOK);
    });
    noticebox::Run({path});
    EXPECT_EQ(shown, headline + "\n\n" + world + ": " + cause);
  }
}

TEST_F(NoticeboxTest, AboutAndHelp) {
  WriteAll(path, "[TIM][2]-1\r\nHead\r\nBody");
  std::string about;
  // The first script drives the notice and the second the about box that its first click opens.
  // The about box must be closed before the clicks on Help and OK can follow.
  runs.Then([](Driver& d) {
        d.Click(ID_APP_ABOUT);
        d.Click(ID_HELP);
        d.Click(IDOK);
      })
      .Then([&](Driver& d) {
        about = d.Text(common::AboutBox::kVersionField);
        d.Click(IDOK);
      });
  noticebox::Run({path});
  EXPECT_EQ(about, common::kVersionText);
  // Help opens the install's help pages (a build has them).
  ASSERT_EQ(seams.launcher.opened.size(), 1u);
  // Compares only the end of the path, as the folder before it depends on the build.
  EXPECT_NE(seams.launcher.opened[0].find("/bin/help/index.html"), std::string::npos);
}

}  // namespace
