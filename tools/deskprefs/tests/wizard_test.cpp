// The first-run set-up and the wizard's pages.
#include <filesystem>

#include "actions.h"
#include "envkit/driverlist.h"
#include "envkit/inputbindings.h"
#include "envkit/saversettings.h"
#include "envkit/shortcuts.h"
#include "fixture.h"
#include "installlist/installlist.h"
#include "talvoversion.h"
#include "wizardpages.h"

namespace deskprefs::test {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

// Drives the wizard through scripted clicks and then looks at the traces it leaves: shortcuts, the
// saver, stored values and the install list. Opening the wizard performs the first-run set-up, so
// a test that needs earlier values stores them before Open(). The pages differ in when a choice
// takes effect: the world is stored even if the wizard is cancelled, while the start link and the
// saver box are checked after Finish. The restart sheet applies the whole record, which the plain
// wizard does not.
class WizardTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    testsupport::WriteAll(Bin(SS_SAVER_FILE), "saver");
  }
  void TearDown() override { std::remove(Bin(SS_SAVER_FILE).c_str()); }
  std::string StartupLink() const {
    char link[RU_MAX_PATH + 1] = "";
    RSGetShortcutFile(nullptr, link);
    return link;
  }
  std::vector<tagInstallEntry> Entries() const {
    CRInstallList list;
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. Entries
    // flagged deleted are not filtered out here.
    EXPECT_TRUE(list.ILLoad(*install / "RINSLIST.RDR"));
    return list.Entries();
  }
};

TEST_F(WizardTest, TheFirstRunSetsUpTheUserAlsoWhenCancelledOnOptions) {
  ScriptedRuns runs;
  // The script has to be queued before Run(), which opens the sheet itself and returns when it has
  // ended.
  runs.Then([](Driver& d) {
    d.Click(ID_WIZNEXT);
    d.Click(IDCANCEL);
  });
  // Cancelling is not a failure: the result is still 0, and what the first run set up stays.
  EXPECT_EQ(deskprefs::Run({"SetupWizard"}), 0);

  EXPECT_TRUE(RSIsShortcutInStartMenu(nullptr));
  EXPECT_TRUE(RSIsScreensaverInstalled());
  char file[RU_MAX_PATH + 1];
  EXPECT_TRUE(RSFindRGXEntry("OpenGL", file));
  EXPECT_TRUE(RSFindRGXEntry("DirectX", file));
  unsigned build = 0;
  ASSERT_TRUE(RUGetRegBuildNumber(&build));
  EXPECT_EQ(build, unsigned{TALVO_BUILD_NUMBER}) << "the build number the project names";
  for (const auto& [name, value] : {std::pair{"MainTimer", "50"}, {"TravelDistance", "25"}, {"Resolution", "0"}})
    EXPECT_EQ(Stored(name), value) << name;
  int drag = 0;
  EXPECT_TRUE(RSGetMouseConfigCmd("KeyMseDrag", &drag));
  EXPECT_EQ(drag, 1);
  // Looked up under a second key; that the value exists is enough, whatever it holds.
  EXPECT_NE(Stored("UseWorld", "Software\\Nimbrel\\Screensaver\\Settings"), "missing");

  // Everything the list names is there; links, the saver and the menu folder among them.
  int files = 0, folders = 0, keys = 0;
  // Files and folders are checked on disk, while registry keys are just counted.
  for (const tagInstallEntry& e : Entries()) {
    if (e.tag == "[FIL]") {
      EXPECT_TRUE(fs::is_regular_file(e.value)) << e.value;
      ++files;
    } else if (e.tag == "[DIR]") {
      EXPECT_TRUE(fs::is_directory(e.value)) << e.value;
      ++folders;
    } else if (e.tag == "[REG]") {
      ++keys;
    }
  }
  // The set-up link, three menu links (the desktop among them), the Talvo menu and its folder
  // entry, the saver.
  EXPECT_EQ(files, 7);
  EXPECT_EQ(folders, 1);
  // The same five keys that RecordUserKeys() puts on the list.
  EXPECT_EQ(keys, 5);
  char command[RU_MAX_PATH + 1];
  EXPECT_TRUE(RUGetRegText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TALVO",
                           "UnInstallString", command));
  // Starting automatically is left to the user: the first run makes menu links but no startup
  // link.
  EXPECT_FALSE(fs::exists(StartupLink()));
}

// Installing the saver puts it into the user's xscreensaver list when there is one; without one
// the user is shown the line to add, and no list is made.
TEST_F(WizardTest, TheSaverJoinsXscreensaversListOrTheLineToAddIsShown) {
  char line[2 * RU_MAX_PATH + 1];
  ASSERT_TRUE(RSGetXScreensaverLine(line));
  const fs::path list = home / ".xscreensaver";
  for (const bool hasList : {false, true}) {
    SCOPED_TRACE(hasList ? "with ~/.xscreensaver" : "without");
    // Each round starts with no saver, no list and no earlier boxes, so the second cannot pass on
    // what the first left.
    RSUnInstallScreensaver();
    std::remove(list.c_str());
    seams.prompter.shown.clear();
    // A programs entry in the file's own form: each line ends in a backslash to continue the
    // value, and the blank line closes it. The new line has to be joined to this existing value.
    if (hasList) testsupport::WriteAll(list, "timeout: 0:10:00\nprograms:\t\t\\\n  maze -root  \\n\\\n\n");
    deskprefs::InstallScreensaver();
    ASSERT_TRUE(RSIsScreensaverInstalled());
    if (hasList) {
      EXPECT_EQ(Boxes(), std::vector<std::string>{});
      EXPECT_NE(testsupport::ReadAll(list).find(line), std::string::npos);
    } else {
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_NE(Boxes()[0].find(line), std::string::npos) << Boxes()[0];
      EXPECT_FALSE(fs::exists(list));
    }
  }
  RSUnInstallScreensaver();
  std::remove(list.c_str());
}

TEST_F(WizardTest, ARerunKeepsTheUsersValues) {
  Store("MainTimer", "120");
  Store("TravelDistance", "60");
  Driver& d = Open("SetupWizard");
  (void)d;
  EXPECT_EQ(Stored("MainTimer"), "120");
  EXPECT_EQ(Stored("TravelDistance"), "60");
  // Not stored beforehand, so it gets the first-run default while the two values above are kept.
  EXPECT_EQ(Stored("Resolution"), "0");
}

TEST_F(WizardTest, TheFirstRunRunsOnceAndOnlyInTheWizard) {
  Driver& d = Open("SetupWizard");
  ASSERT_TRUE(RSIsShortcutInStartMenu(nullptr));
  // The missing link serves as a marker: if turning the pages ran the set-up again, it would be
  // back.
  RSDeleteShortcutFromStartMenu(nullptr);
  d.Click(ID_WIZNEXT);
  d.Click(ID_WIZBACK);
  EXPECT_FALSE(RSIsShortcutInStartMenu(nullptr));

  // A fresh state, so that a record of the wizard's earlier run cannot be what holds the set-up
  // back in the settings sheet.
  State() = RunState{};
  Open("SetupProperty", 7);  // README in the settings sheet
  EXPECT_EQ(sheet->ActivePage()->Caption(), "README");
  EXPECT_FALSE(RSIsShortcutInStartMenu(nullptr));
}

TEST_F(WizardTest, TheWorldChoiceIsWrittenAtOnceAndKeptAcrossPages) {
  Driver& d = Open("SetupWizard");
  d.Click(ID_WIZNEXT);
  EXPECT_TRUE(d.Checked(CRSWizGen::kDesktopWorld));
  d.Click(CRSWizGen::kDemoWorld);
  // Going forward and back shows the page again, which must then reflect the new choice and not
  // its default.
  d.Click(ID_WIZNEXT);
  d.Click(ID_WIZBACK);
  EXPECT_TRUE(d.Checked(CRSWizGen::kDemoWorld));
  EXPECT_FALSE(d.Checked(CRSWizGen::kDesktopWorld));
  // Cancel instead of Finish, to show that the choice was stored before the wizard ended.
  d.Click(IDCANCEL);
  EXPECT_EQ(Stored("Desktop"), *install / "worlds/the_star_gallery_480/the_star_gallery_480.rwq");
}

TEST_F(WizardTest, YouAreReadyAppliesTheLinkAndTheSaverBox) {
  Driver& d = Open("SetupWizard");
  d.Click(ID_WIZNEXT);
  EXPECT_FALSE(d.Checked(CRSWizGen::kStartAutomatically));
  EXPECT_TRUE(d.Checked(CRSWizGen::kScreensaver));  // installed by the first run
  d.Click(CRSWizGen::kStartAutomatically);
  d.Click(CRSWizGen::kScreensaver);
  // Store and record disagree on purpose: 75 must survive Finish, and a 20 afterwards would mean
  // that the whole record had been applied.
  Store("MainTimer", "75");
  Record().mainTimer = 20;  // not a choice of these pages: Finish leaves it
  d.Click(ID_WIZNEXT);
  d.Click(ID_WIZFINISH);
  EXPECT_EQ(sheet->Result(), ID_WIZFINISH);
  EXPECT_TRUE(fs::exists(StartupLink()));
  EXPECT_FALSE(RSIsScreensaverInstalled());
  EXPECT_EQ(Stored("MainTimer"), "75");
  // The list must follow both boxes: the link just made gains an entry, and the saver just removed
  // loses the one from the first run.
  bool linkListed = false, saverListed = false;
  for (const tagInstallEntry& e : Entries()) {
    linkListed |= e.value == StartupLink();
    saverListed |= e.value == SaverFile();
  }
  EXPECT_TRUE(linkListed);
  EXPECT_FALSE(saverListed);
}

TEST_F(WizardTest, RestartAppliesEverythingAndAsksToLogOutAndIn) {
  Driver& d = Open("SetupReboot");
  EXPECT_TRUE(d.Click(ID_WIZNEXT));
  EXPECT_FALSE(d.Checked(CRSWizGen::kStartAutomatically));
  EXPECT_TRUE(d.Click(CRSWizGen::kStartAutomatically));
  // The click is already in the record here; the link itself is checked after Finish.
  EXPECT_TRUE(Record().startAutomatically.value_or(false));
  Record().mainTimer = 20;
  d.Click(ID_WIZNEXT);
  EXPECT_EQ(sheet->ActivePage()->Caption(), "Log Out and Log In");
  d.Click(ID_WIZFINISH);
  EXPECT_TRUE(fs::exists(StartupLink()));
  // The counterpart to the wizard's Finish, which leaves a timer set in the record unapplied.
  EXPECT_EQ(Stored("MainTimer"), "20");
  // The saver was installed with no xscreensaver list of the user's: its line is shown first.
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_TRUE(Boxes()[0].starts_with("Talvo Screen Saver: ")) << Boxes()[0];
  EXPECT_EQ(Boxes()[1], std::string("Talvo Setup: ") + CRSReboot::kLogOutText);
}

TEST_F(WizardTest, ReadmeOpensTheFileAsADocument) {
  // README is page 6 in this sheet and page 7 in SetupProperty.
  Driver& d = Open("SetupPropNoRun", 6);
  EXPECT_EQ(sheet->ActivePage()->Caption(), "README");
  // There is no README yet, so this click gives the first box and opens nothing.
  d.Click(CRSReadme::kReadme);
  // The content is a script, so that running the file instead of opening it as a document would be
  // a real difference.
  testsupport::WriteAll(*install / "README.TXT", "#!/bin/sh\ntouch ran\n");
  d.Click(CRSReadme::kReadme);
  // Without a program for text files here, the box says where the README lies.
  seams.launcher.succeed = false;
  d.Click(CRSReadme::kReadme);
  std::remove((*install / "README.TXT").c_str());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Talvo Setup: Cannot open the README file for reading.",
                                               "Talvo Setup: No program on this desktop opens text files. The file "
                                               "is:\n" + (*install / "README.TXT")}));
  // Two openings from three clicks: the one without a file never reached the launcher, and the one
  // that failed is still noted.
  EXPECT_EQ(seams.launcher.opened, (std::vector<std::string>(2, *install / "README.TXT")));
  EXPECT_TRUE(seams.launcher.started.empty());
}

}  // namespace
}  // namespace deskprefs::test
