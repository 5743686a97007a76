// The command words, the pages each shows, and the program's run.
#include "fixture.h"
#include "generalpages.h"
#include "runpage.h"
#include "wizardpages.h"

namespace deskprefs::test {
namespace {

using namespace platform::ui;

// Checks how command words become a run mode and what sheet that mode builds. The table test
// passes arguments through ModeWord and ModeOf into a CRSWizard, whose page captions Tabs reads in
// index order. The other tests drive an opened sheet's buttons, and a whole Run that a queued
// script ends.
std::vector<std::string> Tabs(const CRSWizard& sheet) {
  std::vector<std::string> tabs;
  for (int i = 0; i < sheet.PageCount(); ++i) tabs.push_back(sheet.Page(i)->Caption());
  return tabs;
}

using ModesTest = SetupTest;

TEST_F(ModesTest, EachWordShowsItsPagesUnderItsTitle) {
  const std::vector<std::string> sheetTabs = {"Start / stop", "Worlds", "Options", "Graphics", "Speed",
                                              "Account", "Internet", "README", "Logs", "Plugins"};
  // Leaves out only the first caption, "Start / stop", so ten tabs become nine and each later
  // page's index drops by one.
  std::vector<std::string> noRun(sheetTabs.begin() + 1, sheetTabs.end());
  const struct {
    std::vector<std::string> args;
    std::string title;
    bool wizard;
    std::vector<std::string> tabs;
  } cases[] = {
      {{}, "Talvo Setup", false, sheetTabs},
      {{"SetupProperty"}, "Talvo Setup", false, sheetTabs},
      {{"lumbrixview"}, "Talvo Setup", false, sheetTabs},
      {{"SetupPropNoRun"}, "Talvo Setup", false, noRun},
      {{"SetupWizard"}, "Talvo Setup Wizard", true, {"README", "Options", "You are ready"}},
      {{"SetupReboot"}, "Talvo Setup", true, {"README", "Options", "Log Out and Log In"}},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> word = ModeWord(c.args);
    // Stops the test before *word is read from an empty optional; back() on an empty argument list
    // would be undefined, hence the check.
    ASSERT_TRUE(word) << (c.args.empty() ? "" : c.args.back());
    const RunMode mode = ModeOf(*word);
    EXPECT_EQ(mode.title, c.title);
    CRSWizard sheet(mode);
    EXPECT_EQ(sheet.IsWizard(), c.wizard) << c.title;
    EXPECT_EQ(Tabs(sheet), c.tabs) << (c.args.empty() ? "" : c.args.back());
  }
  // Both words give the same title and tabs above, so menuBase is what tells their modes apart.
  EXPECT_TRUE(ModeOf("lumbrixview").menuBase);
  EXPECT_FALSE(ModeOf("SetupProperty").menuBase);
  // Words are compared exactly; an option or a second word is no command line of the program's.
  const std::vector<std::vector<std::string>> refused = {
      {"setupwizard"}, {"-x", "SetupReboot"}, {"SetupReboot", "-x"}, {"SetupWizard", "SetupWizard"}, {"--help"}};
  for (const auto& args : refused) EXPECT_EQ(ModeWord(args), std::nullopt) << args.front();
}

TEST_F(ModesTest, WizardButtonsFollowThePages) {
  Driver& d = Open("SetupWizard");
  EXPECT_TRUE(d.Enabled(ID_WIZNEXT));
  EXPECT_FALSE(d.Enabled(ID_WIZBACK));
  ASSERT_TRUE(d.Click(ID_WIZNEXT));
  EXPECT_TRUE(d.Enabled(ID_WIZBACK));
  // The second Next goes from Options to "You are ready", the last of three pages, where Finish
  // shows.
  ASSERT_TRUE(d.Click(ID_WIZNEXT));
  EXPECT_TRUE(d.Shown(ID_WIZFINISH));
  EXPECT_TRUE(d.Enabled(ID_WIZFINISH));
}

TEST_F(ModesTest, RunEndsOnCancelAndDeletesItsTemporaryFiles) {
  ScriptedRuns runs;
  std::string seen;
  // Queued before Run is called, because the script's Cancel is what lets Run return.
  runs.Then([&](Driver& d) {
    seen = d.Title();
    // The file must exist first, or its absence after Run would prove nothing.
    testsupport::WriteAll(home / "browsed.tmp", "x");
    TemporaryFiles().FNAddFileName((home / "browsed.tmp").c_str());
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(deskprefs::Run({"SetupPropNoRun"}), 0);
  EXPECT_EQ(seen, "Talvo Setup");
  EXPECT_FALSE(testsupport::Exists(home / "browsed.tmp"));
  EXPECT_TRUE(runs.LeftOpen().empty());
}

}  // namespace
}  // namespace deskprefs::test
