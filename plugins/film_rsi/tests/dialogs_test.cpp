// The film plug-in's dialogs, opened through the host's operations 7 and 20 and driven off screen
// by control id.
#include <QCoreApplication>

#include "filmtest.h"
#include "platform/ui/harness.h"

namespace filmtest {
namespace {

namespace ui = platform::ui;

// Copies of the control ids in filmdialogs.cpp, whose enum is local to that file; the numbers must
// agree.
enum { kFile = 1000, kName = 1001, kBrowse = 1002, kList = 1004 };
enum { kAdd = 1005, kEdit = 1006, kDelete = 1007 };

// Before any test of this program makes the application: each test runs in a process of its own
// under CTest, so this one sees none.
TEST_F(FilmTest, WithoutAnApplicationNoDialogShows) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "an application exists in this process";
  // No script is queued, so the calls must return by themselves: both Run functions leave before
  // they build a dialog.
  EXPECT_EQ(plugin_.PU_RSIDisplayChannelSetup(), 0);
  EXPECT_EQ(plugin_.PU_RSIDisplayCommandSetup(), 0);
}

// Opens the dialogs through the plug-in's operations. The operation returns only once the dialog
// has ended, so a script that drives it is queued beforehand. File requests and message boxes go
// to seams_, which supplies the answers and records what was asked and shown.
class FilmDialogs : public FilmTest {
 protected:
  void SetUp() override {
    // Without an application CanShowDialogs refuses, and the queued scripts would not run.
    ui::OffscreenApplication();
    FilmTest::SetUp();
  }
  // Runs the channel dialog with a script; the operation's answer.
  int RunSetup(ui::ScriptedRuns::Script script) {
    runs_.Then(std::move(script));
    const int result = plugin_.PU_RSIDisplayChannelSetup();
    // A script still queued means that no dialog ran. The answer alone would not tell, since 0
    // stands for a cancelled dialog as well as one that was not shown.
    EXPECT_EQ(runs_.Left(), 0u);
    EXPECT_TRUE(runs_.LeftOpen().empty());
    return result;
  }
  static std::vector<std::string> Rows(ui::Driver& d) {
    std::vector<std::string> rows;
    for (int i = 0; i < d.Count(kList); ++i) rows.push_back(d.ItemText(kList, i));
    return rows;
  }
  std::vector<std::string> Said() const {
    std::vector<std::string> said;
    for (const auto& shown : seams_.prompter.shown) said.push_back(shown.title + ": " + shown.text);
    return said;
  }

  ui::TestSeams seams_;
  ui::ScriptedRuns runs_;
};

TEST_F(FilmDialogs, AddingAFilmAgainRenamesItsChannelAndOkWritesTheFile) {
  // Slot 1 is left unused between two films, so that the first free slot lies in the middle of the
  // list.
  Channels("0\n/f/a.avi\nA\n-1\n\n\n2\n/f/b.avi\nB\n");
  // Answers the single Browse click in the script below.
  seams_.files.Answer("/films/new.avi");
  EXPECT_EQ(RunSetup([&](ui::Driver& d) {
              EXPECT_EQ(d.Title(), "AVI plugin configuration for TALVO");
              EXPECT_EQ(Rows(d), (std::vector<std::string>{"A", "B"}));
              d.Type(kFile, "/f/a.avi");
              d.Type(kName, "Renamed");
              d.Click(kAdd);
              EXPECT_EQ(Rows(d), (std::vector<std::string>{"Renamed", "B"}));
              d.Click(kBrowse);  // a new film goes to the first free slot
              EXPECT_EQ(d.Text(kFile), "/films/new.avi");
              d.Type(kName, "");
              d.Click(kAdd);  // refused: no name
              d.Type(kName, "New");
              d.Click(kAdd);
              EXPECT_EQ(Rows(d), (std::vector<std::string>{"Renamed", "New", "B"}));
              // Row 2 is slot 2 only since slot 1 was filled; before that the same film stood in
              // row 1.
              d.DoubleClick(kList, 2);
              EXPECT_EQ(d.Text(kFile), "/f/b.avi");
              EXPECT_EQ(d.Text(kName), "B");
              d.Click(ui::IDOK);
            }),
            1);
  ASSERT_EQ(seams_.files.asked.size(), 1u);
  EXPECT_EQ(seams_.files.asked[0].title, "Select an AVI file");
  EXPECT_EQ(seams_.files.asked[0].filters.at(0).patterns, "*.avi");
  EXPECT_EQ(Said(), (std::vector<std::string>{
                        "Add/Update AVI channel: You need both an AVI filename and a name."}));
  std::string expected = "0\n/f/a.avi\nRenamed\n1\n/films/new.avi\nNew\n2\n/f/b.avi\nB\n";
  // The seven slots left over are written as unused ones, which brings the file to ten.
  for (int k = 3; k < 10; ++k) expected += "-1\n\n\n";
  EXPECT_EQ(ReadFile(channelFile_), expected);
  int id = -1;
  char name[RSI_TEXT_SIZE];
  // This operation reads the channel file again, so the name comes from what OK wrote.
  ASSERT_EQ(plugin_.PU_RSIGetFirstChannel(&id, name), 1);
  EXPECT_STREQ(name, "Renamed");
}

TEST_F(FilmDialogs, AFullListTakesNoNewFilm) {
  std::string text;
  // All ten channels share the name C, so the update of slot 9 below can only be matched by its
  // path.
  for (int k = 0; k < 10; ++k)
    text += std::to_string(k) + "\n/f/" + std::to_string(k) + ".avi\nC\n";
  Channels(text);
  EXPECT_EQ(RunSetup([&](ui::Driver& d) {
              EXPECT_EQ(d.Count(kList), 10);
              d.Type(kFile, "/f/eleven.avi");
              d.Type(kName, "Eleven");
              d.Click(kAdd);
              EXPECT_EQ(d.Count(kList), 10);
              d.Type(kFile, "/f/9.avi");  // a film already listed is still renamed
              d.Click(kAdd);
              // The refused add left the name field as typed, so slot 9 takes the name Eleven.
              EXPECT_EQ(d.ItemText(kList, 9), "Eleven");
              d.Click(ui::IDCANCEL);
            }),
            0);
  EXPECT_EQ(Said(), (std::vector<std::string>{
                        "Add new AVI channel: Channel list is full. Please delete\na channel "
                        "before attempting to add new channel."}));
  // The rename reached only the dialog's entries, and Cancel drops them.
  EXPECT_EQ(ReadFile(channelFile_), text);
}

TEST_F(FilmDialogs, DeleteThenCancelLeavesTheChannelsAsTheyWere) {
  const std::string text = "0\n" + Film("a.avi", testfilms::Kind::Pal8, 16, 16, 2) + "\nA\n";
  Channels(text);
  D3DRMIMAGE image{};
  // Brings the channel into the live table; the answer 1 means that a path changed. GetFrame then
  // opens the film, which the dialog could disturb.
  ASSERT_EQ(plugin_.PU_RSIRefreshConfig(), 1);
  ASSERT_EQ(plugin_.PU_RSIGetFrame(0, &image), 1);
  EXPECT_EQ(RunSetup([&](ui::Driver& d) {
              // The list starts without a selection, so Edit and Delete each show a message and
              // change nothing.
              d.Click(kEdit);  // nothing selected yet
              d.Click(kDelete);
              d.Select(kList, 0);
              d.Click(kDelete);
              EXPECT_EQ(d.Count(kList), 0);
              d.Click(ui::IDCANCEL);
            }),
            0);
  EXPECT_EQ(Said(), (std::vector<std::string>{
                        "Edit AVI channel: You need to select a channel from the list.",
                        "Delete AVI channel: You need to select a channel from the list."}));
  EXPECT_EQ(ReadFile(channelFile_), text);
  EXPECT_EQ(plugin_.PU_RSIIsFrameAvailable(0), 1);  // the live table too
  // Advance answers 0 for a closed film and does not open one. The 1 therefore shows that the film
  // stayed open through the FullRead at the start of the dialog, which keeps films with unchanged
  // paths.
  EXPECT_EQ(plugin_.PU_RSIAdvanceByOneFrame(0), 1);  // and its film still plays
  int id = -1;
  char name[RSI_TEXT_SIZE];
  ASSERT_EQ(plugin_.PU_RSIGetFirstChannel(&id, name), 1);
  EXPECT_STREQ(name, "A");
}

TEST_F(FilmDialogs, OkThatCannotWriteSaysSoAndStaysOpen) {
  Channels("0\n/f/a.avi\nA\n");
  EXPECT_EQ(RunSetup([&](ui::Driver& d) {
              d.Type(kFile, "/f/b.avi");
              d.Type(kName, "B");
              d.Click(kAdd);
              // Makes Write fail, so OnOK returns before it reads the table back or ends the
              // dialog.
              fs::remove_all(root_ / "install" / "plugins");  // the folder is gone
              d.Click(ui::IDOK);
              EXPECT_TRUE(d.IsOpen());
              EXPECT_EQ(d.Count(kList), 2);  // nothing the user did is lost
              fs::create_directories(root_ / "install" / "plugins");
              // Write formats every channel from the dialog's own entries and needs nothing from
              // the old file, so the same list can be saved on a second try.
              d.Click(ui::IDOK);
            }),
            1);
  // Only the first OK shows a message.
  ASSERT_EQ(seams_.prompter.shown.size(), 1u);
  EXPECT_NE(seams_.prompter.shown[0].text.find("could not be saved"), std::string::npos);
  // The 24 characters cover slot 0 and the id and path of slot 1: 2 + 9 + 2 + 2 + 9.
  EXPECT_EQ(ReadFile(channelFile_).substr(0, 24), "0\n/f/a.avi\nA\n1\n/f/b.avi\n");
}

TEST_F(FilmDialogs, TheCommandListOnlyCloses) {
  // Queued directly, because RunSetup would open the channel dialog instead.
  runs_.Then([](ui::Driver& d) {
    EXPECT_EQ(d.Title(), "AVI Plugin - Streamed Media Commands");
    d.Click(ui::IDCANCEL);
  });
  // 0 is the expected answer after Close, since the operation gives 1 only for a dialog that ended
  // with IDOK.
  EXPECT_EQ(plugin_.PU_RSIDisplayCommandSetup(), 0);
  EXPECT_EQ(runs_.Left(), 0u);
}

}  // namespace
}  // namespace filmtest
