#include "setuplaunch/setuplaunch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "buildline.h"
#include "installerscratch.h"
#include "killedunpack.h"
#include "installlist/installlist.h"
#include "unpack/archivewriter.h"
#include "unpack/installerwindows.h"
#include "unpack/unpackjournal.h"
#include "unpack/unpacker.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

// The files of a small product, as its install rules would lay them out.
const std::vector<std::pair<std::string, std::string>> kProduct = {
    {"bin/deskprefs", "#!/bin/sh\nexit 0\n"},
    {"bin/talvo", std::string("\x7f" "ELF\2\1\1", 7) + std::string(3000, 'x')},
    {"worlds/TALVO480/desktop480.rwq", "[WLD][4]hall\n"},
    {"media/default.bmp", std::string(70000, 'b')},
    {"bin/installdefaults", InstallDefaultsProgram()},
};

class SetupLaunch : public InstallerScratch {
 protected:
  void SetUp() override {
    InstallerScratch::SetUp();
    for (const auto& [path, bytes] : kProduct) Write(root / "product" / path, bytes);
    Write(root / "product/temp/RINSLIST.RDR",
          PackageLine("FREEWARE", "Talvo 3D Desktop") + EntryLine("[FIL]", "bin\\talvo", "FREEWARE"));
    std::string why;
    ASSERT_TRUE(setup::WriteArchive((root / "product").string(), Kit("setuplaunch.eia"), &why)) << why;
    Write(Kit("ISUTalvo.TYP"), "TALVOWARE\n");
    Write(Kit("setuplaunch.cfg"), "[APP][12]Install test\n");
  }

  int Launch(setup::UnpackStep unpack = {}) {
    setup::LaunchOptions options;
    options.kitFolder = Kit();
    options.unpack = std::move(unpack);
    return setup::RunSetupLaunch(options, Log());
  }
  bool Logged(const std::string& line) const {
    return std::find(Log().Lines().begin(), Log().Lines().end(), line) != Log().Lines().end();
  }
  static ScriptedRuns::Script Walk(int pages, int last = ID_WIZFINISH) {
    return [pages, last](Driver& d) {
      for (int page = 1; page < pages; ++page) ASSERT_TRUE(d.Click(ID_WIZNEXT)) << page;
      d.Click(last);
    };
  }
  // The install wizard to its destination page, accepting the folder it proposes.
  ScriptedRuns::Script InstallWizard() { return Walk(3, ID_WIZNEXT); }
  ScriptedRuns::Script ConfirmWizard() { return Walk(3); }
};

TEST_F(SetupLaunch, AScriptedFullInstall) {
  runs.Then(InstallWizard()).Then(ConfirmWizard());
  EXPECT_EQ(Launch(), 0);
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_TRUE(runs.Unscripted().empty());
  const std::string target = DefaultFolder();

  // The files of the product, and the pack's list merged into the install list.
  for (const auto& [path, bytes] : kProduct) EXPECT_EQ(Read(target + path), bytes) << path;
  EXPECT_FALSE(fs::exists(target + "temp/RINSLIST.RDR"));
  CRInstallList list;
  ASSERT_EQ(list.ILLoad(target + "RINSLIST.RDR"), 1);
  ASSERT_EQ(list.Packages().size(), 1u);
  EXPECT_EQ(list.Packages()[0].key, "FREEWARE");
  EXPECT_NE(Read(target + "temp/TalvoUpg.txt").find("Installed the full Talvo product."), std::string::npos);

  // Registered for this user, in the user's settings and the installation's own.
  EXPECT_EQ(setup::RegisteredInstall(), target);
  EXPECT_EQ(MachineText(target, RU_REG_MACHINE_KEY, "Home"), target);
  EXPECT_EQ(UserText(setup::kUninstallKey, "DisplayName"), "Talvo 3D Desktop");
  EXPECT_EQ(MachineText(target, setup::kUninstallKey, "Publisher"), "Fennick Limited");
  EXPECT_EQ(MachineText(target, RU_REG_MACHINE_KEY, "GLibrary"), "OpenGL");  // the install's defaults

  ASSERT_EQ(Started().size(), 1u);
  EXPECT_EQ(Started()[0].program, target + "bin/deskprefs");
  EXPECT_EQ(Started()[0].args, std::vector<std::string>{"SetupWizard"});

  EXPECT_TRUE(Logged("Setuplaunch setup started with empty command line. Using default:"));
  EXPECT_TRUE(Logged("Natural termination."));
  // Only the closing box.
  ASSERT_EQ(seams.prompter.shown.size(), 2u);  // the create question, then the closing box
  EXPECT_EQ(seams.prompter.shown[1].title, "Setup action log");
}

// The installer says the product's version as the project names it, wherever it writes one: the
// action log, each time stamp of the upgrade log, and the uninstall entry. They said 1.0.4 (and
// "1.4", "400") of a 1.0.5 product.
TEST_F(SetupLaunch, TheInstallerNamesTheProductsVersion) {
  runs.Then(InstallWizard()).Then(ConfirmWizard());
  ASSERT_EQ(Launch(), 0);
  const std::string target = DefaultFolder();
  EXPECT_TRUE(Logged("Setup version: " + VersionNumbers('-')));
  std::istringstream upgrades(Read(target + "temp/TalvoUpg.txt"));
  int stamps = 0;
  for (std::string line; std::getline(upgrades, line);) {
    if (line.rfind("Build:", 0) != 0) continue;
    ++stamps;
    EXPECT_EQ(line.substr(0, line.find_last_not_of('\r') + 1), BuildLine());
  }
  EXPECT_GT(stamps, 0);
  const std::string version = TALVO_VERSION;
  EXPECT_EQ(UserText(setup::kUninstallKey, "DisplayVersion"), version);
  EXPECT_EQ(UserText(setup::kUninstallKey, "ProductID"), "TALVO-3D-DESKTOP-" + version + "-" TALVO_BUILD_TEXT);
}

TEST_F(SetupLaunch, ADamagedArchiveStopsBeforeAnything) {
  std::string bytes = Read(Kit("setuplaunch.eia"));
  bytes[bytes.size() / 3] ^= 0x20;
  Write(Kit("setuplaunch.eia"), bytes);
  EXPECT_EQ(Launch(), 1);
  EXPECT_TRUE(runs.Unscripted().empty());  // no wizard
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown[0].text.rfind("Checksum failure.", 0), 0u);
  EXPECT_EQ(seams.prompter.shown[1].title, "Setup action log");
  EXPECT_TRUE(Logged("Stopping because of archive checksum error."));
  EXPECT_FALSE(fs::exists(DefaultFolder()));
  EXPECT_FALSE(fs::exists(Kit("ISUTalvo.DAT")));
  EXPECT_TRUE(Started().empty());
}

// A kit in a folder the user cannot write: the wizard-state file, which the installer keeps beside
// the kit, cannot be written (here a folder stands at its name, which stops root too). The box says
// so, names the file and the way on, and nothing is installed.
TEST_F(SetupLaunch, AKitWhoseStateFileCannotBeWrittenSaysSoAndWhatToDo) {
  fs::create_directory(Kit("ISUTalvo.DAT"));
  EXPECT_EQ(Launch(), 0);
  EXPECT_TRUE(runs.Unscripted().empty());  // no wizard
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  const std::string& said = seams.prompter.shown[0].text;
  EXPECT_NE(said.find(Kit("ISUTalvo.DAT")), std::string::npos) << said;
  EXPECT_NE(said.find("copy the installation kit into a folder you may write"), std::string::npos) << said;
  EXPECT_EQ(said.find("disk space"), std::string::npos) << said;
  EXPECT_TRUE(Logged("Cannot write the wizard-state file: " + Kit("ISUTalvo.DAT")));
  EXPECT_FALSE(fs::exists(DefaultFolder()));
  EXPECT_TRUE(Started().empty());
}

// A cancelled unpacking brings the install wizard back at its destination page.
TEST_F(SetupLaunch, CancelWhileUnpackingComesBackToTheDestinationPage) {
  std::string secondPage;
  int unpacks = 0;
  struct QuietUi : setup::UnpackUi {
    void Log(const std::string&) override {}
    void Box(setup::InstallerBox) override {}
    void Say(const std::string&) override {}
    void Pump() override {}
    bool Advance(const std::string&) override { return true; }
  };
  runs.Then(InstallWizard())
      .Then([&](Driver& d) {
        secondPage = d.AsSheet()->ActivePage()->Caption();
        d.Click(ID_WIZNEXT);
      })
      .Then(ConfirmWizard());
  EXPECT_EQ(Launch([&](FILE* archive, const std::string& target) {
              if (++unpacks == 1) return false;  // as after Cancel
              QuietUi ui;
              return setup::UnpackOpen(archive, target, ui);
            }),
            0);
  EXPECT_EQ(unpacks, 2);
  EXPECT_EQ(secondPage, "Choose destination folder");
  EXPECT_EQ(Read(DefaultFolder() + "bin/deskprefs"), kProduct[0].second);
  EXPECT_EQ(Started().size(), 1u);
}

// Quitting the install wizard: the cancelled box, nothing installed, nothing started.
TEST_F(SetupLaunch, QuittingTheInstallWizard) {
  runs.Then([](Driver& d) { d.Click(IDCANCEL); });
  EXPECT_EQ(Launch(), 0);
  EXPECT_TRUE(Logged("Leaving install wizard. Quitting..."));
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown[0].text.rfind("Installation cancelled.", 0), 0u);
  EXPECT_FALSE(fs::exists(DefaultFolder()));
  EXPECT_TRUE(Started().empty());
}

// An upgrade killed midway (SIGKILL to the unpacker) left the registered install a mix of old and
// new files. The next start of the installer puts the old ones back before anything else and
// says so, whatever the user does next.
TEST_F(SetupLaunch, TheNextStartPutsBackAnUpgradeKilledMidway) {
  runs.Then(InstallWizard()).Then(ConfirmWizard());
  ASSERT_EQ(Launch(), 0);
  const std::string target = DefaultFolder();
  Write(root / "upgrade/bin/talvo", "new program");
  Write(root / "upgrade/bin/added", "added");
  const std::string archive = (root / "upgrade.eia").string();
  std::string why;
  ASSERT_TRUE(setup::WriteArchive((root / "upgrade").string(), archive, &why)) << why;
  // Killed on its end record (the fourth), with every file of the upgrade in place.
  ASSERT_TRUE(unpacktest::UnpackKilledAt(archive, target, target, 4));
  ASSERT_EQ(Read(target + "bin/talvo"), "new program");  // the mix the kill left

  seams.prompter.shown.clear();
  runs.Then([](Driver& d) { d.Click(IDCANCEL); });
  EXPECT_EQ(Launch(), 0);
  const std::string said = "An earlier installation into " + target +
                           " was interrupted before it ended. The files it had already changed were put back.";
  EXPECT_TRUE(Logged(said));
  ASSERT_FALSE(seams.prompter.shown.empty());
  EXPECT_EQ(seams.prompter.shown[0].text, said);
  EXPECT_EQ(Read(target + "bin/talvo"), kProduct[1].second);
  EXPECT_FALSE(fs::exists(target + "bin/added"));
}

// A folder under the journal's name in the registered install was once taken for a repair that
// failed, with nothing named and no way on. The installer's start now names it and says what to do.
TEST_F(SetupLaunch, WhatIsNoJournalInTheInstallIsNamedWithTheWayOn) {
  runs.Then(InstallWizard()).Then(ConfirmWizard());
  ASSERT_EQ(Launch(), 0);
  const std::string journal = setup::JournalPath(DefaultFolder());
  fs::create_directories(journal + "/inside");

  seams.prompter.shown.clear();
  runs.Then([](Driver& d) { d.Click(IDCANCEL); });
  EXPECT_EQ(Launch(), 0);
  const std::string said = "Setup cannot tell whether an earlier installation into " + DefaultFolder() +
                           " was interrupted: " + journal +
                           " is not the journal that an installation keeps there. Move it out of the folder or "
                           "delete it, then try again.";
  EXPECT_TRUE(Logged(said));
  ASSERT_FALSE(seams.prompter.shown.empty());
  EXPECT_EQ(seams.prompter.shown[0].text, said);
  EXPECT_TRUE(fs::is_directory(journal + "/inside"));
}

}  // namespace
