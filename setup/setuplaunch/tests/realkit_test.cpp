// The installer kit as the kit target makes it (TALVO_KIT names its folder), run again over an
// install: over its own earlier one, and over one the install rules made without it, as
// scripts/talvo.sh makes it. The kit's files are linked into the test's own kit folder, since the
// installer writes its wizard-state file beside them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "accessacl.h"
#include "fileowners.h"
#include "installerscratch.h"
#include "platform/sys/desktop.h"
#include "setuplaunch/setuplaunch.h"
#include "setupsteps/wizard.h"
#include "setupremove/setupremove.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

constexpr const char* kWorld = "worlds/TALVO480/desktop480.rwq";

class RealKit : public InstallerScratch {
 protected:
  void SetUp() override {
    InstallerScratch::SetUp();
    const char* kit = std::getenv("TALVO_KIT");
    ASSERT_NE(kit, nullptr) << "TALVO_KIT names no kit";
    for (const auto& entry : fs::directory_iterator(kit)) {
      std::error_code linked;
      fs::create_hard_link(entry.path(), Kit(entry.path().filename().string()), linked);
      if (linked) fs::copy_file(entry.path(), Kit(entry.path().filename().string()));
    }
  }

  // The whole installation with every page accepted as proposed.
  int Install() {
    auto walk = [](int pages, int last) {
      return [pages, last](Driver& d) {
        for (int page = 1; page < pages; ++page) ASSERT_TRUE(d.Click(ID_WIZNEXT)) << page;
        d.Click(last);
      };
    };
    runs.Then(walk(3, ID_WIZNEXT)).Then(walk(3, ID_WIZFINISH));
    setup::LaunchOptions options;
    options.kitFolder = Kit();
    return setup::RunSetupLaunch(options, Log());
  }
  // What the user sees and may act on; the closing box is shown in every run.
  std::vector<std::string> Said() const {
    std::vector<std::string> said = BoxTexts();
    if (!said.empty() && seams.prompter.shown.back().title == "Setup action log") said.pop_back();
    return said;
  }
  // A value of the install's machine-wide settings, set as its owner would.
  static void SetMachine(const std::string& folder, const char* name, const char* value) {
    setup::ScopedMachineStore store(folder);
    ASSERT_TRUE(RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, name, value));
  }
  static std::string Machine(const std::string& folder, const char* name) {
    return MachineText(folder, RU_REG_MACHINE_KEY, name);
  }
};

// Running the kit again keeps what the owner set in the install's machine-wide settings: the
// render library they chose, and a value of their own.
TEST_F(RealKit, RunningTheKitAgainKeepsTheMachinesSettings) {
  ASSERT_EQ(Install(), 0);  // the folder made when asked
  const std::string target = DefaultFolder();
  ASSERT_EQ(setup::RegisteredInstall(), target);
  EXPECT_EQ(Machine(target, "GLibrary"), "OpenGL");  // the install's default
  SetMachine(target, "GLibrary", "Software");
  SetMachine(target, "OwnersNote", "set by the owner");

  seams.prompter.shown.clear();
  ASSERT_EQ(Install(), 0);
  EXPECT_TRUE(Said().empty()) << Said()[0];
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_TRUE(runs.Unscripted().empty());
  EXPECT_EQ(Machine(target, "GLibrary"), "Software");
  EXPECT_EQ(Machine(target, "OwnersNote"), "set by the owner");
  EXPECT_EQ(Machine(target, "Home"), target);
}

// An install the install rules made (scripts/talvo.sh's own) in the folder the kit proposes: the kit
// takes it over at the first try, as it upgrades its own, keeping the world the user saved (the
// shipped one lands beside it), the machine's settings and the user's own files there.
TEST_F(RealKit, TheKitTakesOverAnInstallTheInstallRulesMade) {
  const std::string target = DefaultFolder();
  const int made = std::system((TALVO_CMAKE " -DBUILD=" TALVO_BINARY_DIR " -DPREFIX='" + target + "' -DMANIFEST='" +
                                (root / "installed.txt").string() + "' -DWORK='" + (root / "script").string() +
                                "' -P " TALVO_SOURCE_DIR "/setup/installinto.cmake >'" +
                                (root / "install.log").string() + "' 2>&1")
                                   .c_str());
  ASSERT_EQ(made, 0) << Read(root / "install.log");
  fs::create_directory(target + "temp");
  ASSERT_TRUE(fs::is_regular_file(target + "README.TXT"));
  const std::string shipped = Read(target + kWorld);
  Write(target + kWorld, shipped + "[NAM][5]Saved\r\n");
  Write(target + "worlds/mine.rwq", "the user's own world");
  SetMachine(target, "GLibrary", "Software");

  EXPECT_EQ(Install(), 0);
  EXPECT_TRUE(Said().empty()) << Said()[0];
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_TRUE(runs.Unscripted().empty()) << "the install wizard came back";
  EXPECT_EQ(setup::RegisteredInstall(), target);
  EXPECT_TRUE(Read(target + kWorld) == shipped + "[NAM][5]Saved\r\n") << "the saved world was replaced";
  EXPECT_TRUE(Read(target + kWorld + ".new") == shipped) << "no shipped world beside the saved one";
  EXPECT_EQ(Read(target + "worlds/mine.rwq"), "the user's own world");
  EXPECT_EQ(Machine(target, "GLibrary"), "Software");
  EXPECT_TRUE(fs::is_regular_file(target + "RINSLIST.RDR"));
  ASSERT_EQ(Started().size(), 1u);
  EXPECT_EQ(Started()[0].program, target + "bin/deskprefs");
}

// A destination that other users may add names to, or that lies on a way they may change, once took
// the install without a word: one of them could then put a program of theirs in place of Talvo's,
// which the user's menu entry starts. The destination page refuses it, saying who may add names there
// and by what, and nothing is installed.
TEST_F(RealKit, ADestinationOthersMayAddNamesToIsRefusedSayingWhoMay) {
  const std::optional<gid_t> team = systest::SecondGroup();
  if (!team) GTEST_SKIP() << "needs a group besides the user's own";
  const fs::path places = root / "places";
  const struct {
    const char* what;
    fs::path folder;
    std::function<bool(const fs::path& folder)> open;  // false where this system cannot open it so
    std::string said;
  } cases[] = {
      {"a team's folder", places / "team",
       [&](const fs::path& folder) {
         return chown(folder.c_str(), geteuid(), *team) == 0 && chmod(folder.c_str(), 03775) == 0;
       },
       "other users may add names to the folder " + (places / "team").string() + ": the members of the group " +
           platform::sys::GroupNameOrNumber(*team) + " (by its mode)"},
      {"a folder its ACL lets another user write in", places / "shared",
       [](const fs::path& folder) {
         return systest::GiveAcl(folder, systest::AclNaming(systest::kNobody, {7, 7, 5, 7, 5}));
       },
       "other users may add names to the folder " + (places / "shared").string() + ": the user " +
           platform::sys::UserNameOrNumber(systest::kNobody) + " (by its ACL)"},
      {"a folder every user may add names to, its sticky bit notwithstanding", places / "sticky",
       [](const fs::path& folder) { return chmod(folder.c_str(), 01777) == 0; },
       "other users may add names to the folder " + (places / "sticky").string() + ": every user (by its mode)"},
      {"a folder in one that every user may write in", places / "open" / "talvo",
       [](const fs::path& folder) { return chmod(folder.parent_path().c_str(), 0777) == 0; },
       "the folder " + (places / "open").string() + ", on the way to " + (places / "open" / "talvo").string() +
           ", lets other users rename or replace what it holds: every user (by its mode)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(c.folder);
    if (!c.open(c.folder)) continue;  // a file system without ACLs
    seams.prompter.shown.clear();
    bool refused = false;
    runs.Then([&](Driver& d) {
      ASSERT_TRUE(d.Click(ID_WIZNEXT));
      ASSERT_TRUE(d.Click(ID_WIZNEXT));
      ASSERT_EQ(d.AsSheet()->ActivePage()->Caption(), "Choose destination folder");
      d.Type(setup::IDC_TARGET_FOLDER, c.folder.string() + "/");
      d.Click(ID_WIZNEXT);
      refused = d.IsOpen();
      if (d.IsOpen()) d.Click(IDCANCEL);
    });
    setup::LaunchOptions options;
    options.kitFolder = Kit();
    setup::RunSetupLaunch(options, Log());
    EXPECT_TRUE(refused);
    ASSERT_FALSE(seams.prompter.shown.empty());
    EXPECT_EQ(seams.prompter.shown[0].text.find("Talvo cannot be installed in " + c.folder.string() + "/: " + c.said +
                                                ".\n\nWhoever may add names there"),
              0u)
        << seams.prompter.shown[0].text;
    EXPECT_TRUE(fs::is_empty(c.folder));
  }
}

// The kit's install used and then removed whole by the uninstaller: the install folder keeps only
// what the user changed or made there, the closing box names just that, and the user's settings hold
// no uninstall entry for it.
TEST_F(RealKit, TheUninstallerLeavesOnlyWhatTheUserMade) {
  ASSERT_EQ(Install(), 0);
  const std::string target = DefaultFolder();
  ASSERT_EQ(setup::RegisteredInstall(), target);
  // What using the product made: the error log, a world the user saved with the copy its save kept
  // and its picture, and a world of the user's own.
  Write(platform::sys::ShellFolderPath(platform::sys::ShellFolder::Logs) + "/TalvoErr.txt", "XM10: Logging system loaded.\n");
  const std::string shipped = Read(target + kWorld);
  Write(target + kWorld + "~", shipped);
  Write(target + kWorld, shipped + "[NAM][5]Saved\r\n");
  Write(target + "worlds/TALVO480/desktop480.bmp", "BM");
  Write(target + "worlds/mine.rwq", "the user's own world");

  seams.prompter.shown.clear();
  runs.Then([](Driver& d) {
    ASSERT_EQ(d.Count(setupremove::IDC_PACKAGES), 1);
    d.Select(setupremove::IDC_PACKAGES, 0);
    d.Click(setupremove::IDC_UNINSTALL);
  });
  seams.prompter.Answer(IDYES).Answer(IDYES).Answer(IDOK);
  ASSERT_EQ(setupremove::RunSetupRemove({"setupremove", "-f", target + "RINSLIST.RDR"}, target), 0);
  ASSERT_EQ(seams.prompter.shown.size(), 3u);
  const std::string& closing = seams.prompter.shown[2].text;
  EXPECT_EQ(closing.find("savers"), std::string::npos) << closing;
  EXPECT_NE(closing.find(kWorld), std::string::npos) << closing;

  EXPECT_EQ(Listing(target), (std::vector<std::string>{"worlds", "worlds/TALVO480", "worlds/TALVO480/desktop480.bmp",
                                                       "worlds/TALVO480/desktop480.rwq",
                                                       "worlds/TALVO480/desktop480.rwq~", "worlds/mine.rwq"}));
  EXPECT_FALSE(RUIsRegKeyReadable((std::string("HKEY_CURRENT_USER\\") + setup::kUninstallKey).c_str()));
  EXPECT_EQ(setup::RegisteredInstall(), "");
}

}  // namespace
