// pickpanel against a fake engine on a real channel, the file browser driven off screen with a
// home of the test's own: the target decides title, filter and start; a choice comes back as the
// one item block of the request file; Cancel and unreadable requests leave the file alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>

#include "common/browse.h"
#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "pickpanel.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"

using namespace platform::ui;
using namespace testsupport;

namespace {

// Removes doubled and trailing slashes, so that expected folders compare equal to the browser's
// text.
std::string Clean(const std::string& path) { return QDir::cleanPath(QString::fromStdString(path)).toStdString(); }

// Moves on by one character after each hit, so overlapping hits count too: "aa" is in "aaa" twice.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Gives each test its own request folder, home and fake engine. Browser runs are scripted in
// advance, because pickpanel::Run returns only when the browser has been closed.
class PickpanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    ASSERT_TRUE(master.Ready());
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // On Linux QDir::homePath follows HOME, so the browser's last fallback lands in the test's own
    // folder.
    setenv("HOME", home.Path().c_str(), 1);
    request = folder / "Rt0001.tmp";
  }
  void TearDown() override { setenv("HOME", savedHome.c_str(), 1); }

  // Writes a fresh request file and announces it to the engine. A failed ASSERT in here leaves
  // only Post, not the calling test.
  void Post(const std::string& target, const std::string& word = "OPENDIALOG") {
    std::filesystem::remove(request);
    CItemProp item;
    item.IPInitialise();
    std::snprintf(item.target, sizeof item.target, "%s", target.c_str());
    ASSERT_TRUE(FFSaveItemProp(request.c_str(), &item));
    ASSERT_TRUE(master.Post(request, word));
  }

  // Where an empty or unusable target starts the browser.
  std::string Fallback() const {
    // Makes the same choice as StartOn, worlds folder first and home second, so the tests hold
    // whether or not the machine has a worlds folder.
    char worlds[RU_MAX_PATH + 1] = "";
    if (RSGetWorldDir(worlds) && QFileInfo(worlds).isDir()) return Clean(worlds);
    return Clean(home.Path());
  }

  TempFolder folder, home;
  FakeMaster master;
  TestSeams seams;
  ScriptedRuns runs;
  std::string request, savedHome;
};

// Covers both known endings, one of them in upper case, and the general case. An empty target and
// one in a missing folder must both start at Fallback().
TEST_F(PickpanelTest, TheTargetChoosesTitleFilterAndFolder) {
  struct Case {
    std::string target, title, filter, shown;
  };
  const std::string world = "Load your Talvo world from a file";
  const std::string any = "Select a file or program to open or run";
  const Case cases[] = {
      {folder / "InputRecording1.rkp", "Select a recording file for playback", "Talvo playback files (*.rkp)",
       Clean(folder.Path())},
      {folder / "World1.RWQ", world, "Talvo World Files (*.rwq)", Clean(folder.Path())},
      {folder / "*.*", any, "All Files (*.*)", Clean(folder.Path())},
      {"", any, "All Files (*.*)", Fallback()},
      {folder / "gone/World1.rwq", world, "Talvo World Files (*.rwq)", Fallback()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Post(c.target);
    // Read after Post, so the comparison below sees only what Run did to the file.
    const std::string before = ReadAll(request);
    runs.Then([&](Driver& d) {
      EXPECT_EQ(d.Title(), c.title);
      ASSERT_EQ(d.Count(CRBrowse::kFilter), 1);
      EXPECT_EQ(d.ItemText(CRBrowse::kFilter, 0), c.filter);
      EXPECT_EQ(d.Text(CRBrowse::kFolder), c.shown);
      d.Click(IDCANCEL);
    });
    pickpanel::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
    EXPECT_EQ(ReadAll(request), before) << "Cancel leaves the request file as it was";
  }
  // No script left over means that every case really opened the browser.
  EXPECT_EQ(runs.Left(), 0u);
}

TEST_F(PickpanelTest, AChoiceComesBackAsTheOneItemBlock) {
  WriteAll(folder / "castle.rwq", "");
  // World1.rwq is not created: its folder is enough for the browser to start there.
  Post(folder / "World1.rwq");
  runs.Then([](Driver& d) {
    d.Type(CRBrowse::kFileName, "castle.rwq");
    d.Click(IDOK);
  });
  pickpanel::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVEFINISH");
  const std::string answer = ReadAll(request);
  // One block shows that the answer replaced the request and was not added behind it.
  EXPECT_EQ(Count(answer, "[ITEM]"), 1u);
  CItemProp back;
  back.IPInitialise();
  ASSERT_TRUE(FFLoadItemProp(request.c_str(), &back));
  EXPECT_EQ(std::string(back.target), folder / "castle.rwq");
  EXPECT_TRUE(std::filesystem::is_empty(home.Path())) << "nothing left behind at home";
}

// Two scripts are needed: AskForPath reports the bad name and opens a new browser, which the
// second script cancels.
TEST_F(PickpanelTest, ANameWithALineBreakIsRefused) {
  WriteAll(folder / "bad\nname.rwq", "");
  Post(folder / "World1.rwq");
  runs.Then([](Driver& d) {
    // Finds the file by the part before the line break, so the test does not depend on how the
    // list shows the break.
    for (int i = 0; i < d.Count(CRBrowse::kFileList); ++i)
      if (d.ItemText(CRBrowse::kFileList, i).find("bad") != std::string::npos) d.Select(CRBrowse::kFileList, i);
    d.Click(IDOK);
  });
  runs.Then([](Driver& d) { d.Click(IDCANCEL); });
  pickpanel::Run({request});
  EXPECT_EQ(runs.Left(), 0u) << "the browser opens again";
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
}

// No script is queued, so a browser opened by mistake would turn up in Unscripted().
TEST_F(PickpanelTest, AnUnreadableRequestIsCancelledWithoutABrowser) {
  WriteAll(request, "[ITEM]\r\n[TGT][4]clip\r\n");
  ASSERT_TRUE(master.Post(request, "OPENDIALOG"));
  pickpanel::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_TRUE(runs.Unscripted().empty());
  EXPECT_EQ(ReadAll(request), "[ITEM]\r\n[TGT][4]clip\r\n");
}

}  // namespace
