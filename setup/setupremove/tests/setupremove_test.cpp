/*
 * Tests the uninstaller as a user meets it: RunSetupRemove runs on a list in a scratch install,
 * with scripted clicks and answers in place of a person. A dialog test writes the files and the
 * list, queues with runs.Then what to do once the dialog is open, queues the answers to the
 * message boxes in the order they come up, and only then starts the run. Afterwards it checks the
 * boxes shown and what is on disk. Answers and boxes go by position, so a new box in the program
 * shifts the indexes here.
 */
#include "linkbox/linkbox.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/installdirs.h"
#include "platform/ui/harness.h"
#include "setupremove/setupremove.h"
#include "setupscratch.h"
#include "shippedworlds/shippedworlds.h"
#include "wizardstate/installplace.h"

namespace fs = std::filesystem;
using platform::ui::Driver;
using platform::ui::IDNO;
using platform::ui::IDYES;
using setupremove::IDC_PACKAGES;
using setupremove::IDC_UNINSTALL;
using setupremove::IDC_VERIFY;

namespace {

// A scratch install with its own channel and a dialog that runs without a screen. Inst() names a
// path in that install and List() its install list; Run gives Inst() as the registered folder, so
// a list in another folder is refused.
class SetupRemove : public SetupScratch {
 protected:
  void SetUp() override {
    platform::ui::OffscreenApplication();
    SetupScratch::SetUp();
    channel = "setupremove_test_" + std::to_string(::getpid());
    RUSetRegSharedMemory(channel.c_str());
  }
  void Put(const std::string& name, const std::string& text = "x") const {
    fs::create_directories(fs::path(Inst(name)).parent_path());
    std::ofstream(Inst(name)) << text;
  }
  void WriteList(const std::string& text) const { std::ofstream(List()) << text; }
  static std::string Package(const std::string& key, const std::string& title) { return PackageLine(key, title); }
  static std::string Entry(const std::string& tag, const std::string& value, const std::string& owner) {
    return EntryLine(tag, value, owner);
  }
  int Run(const std::vector<std::string>& args) { return setupremove::RunSetupRemove(args, Inst()); }
  int RunOnList() { return Run({"setupremove", "-f", List()}); }

  std::string channel;
  platform::ui::TestSeams seams;
  platform::ui::ScriptedRuns runs;
};

TEST(SetupRemoveArgs, TheListComesFromItsOwnArgument) {
  using setupremove::ListPathFromArgs;
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> path;
  };
  // The first and fourth program paths hold "-f" inside "my-files", which shows that args[0] is
  // not searched. The next to last case has a good pair after an unknown option and the last a
  // second list; both are refused, as the option must be all there is.
  const Case cases[] = {
      {{"/home/u/my-files/setupremove", "-f", "/i/RINSLIST.RDR"}, "/i/RINSLIST.RDR"},
      {{"setupremove", "-f", "a b/RINSLIST.RDR"}, "a b/RINSLIST.RDR"},
      {{"setupremove", "-f/i/RINSLIST.RDR"}, "/i/RINSLIST.RDR"},
      {{"/home/u/my-files/setupremove"}, std::nullopt},
      {{"setupremove", "x-fy"}, std::nullopt},
      {{"setupremove", "-f"}, std::nullopt},
      {{"-f/not/from/the/program"}, std::nullopt},
      {{"setupremove", "-x", "-f", "/i/RINSLIST.RDR"}, std::nullopt},
      {{"setupremove", "-f", "/i/RINSLIST.RDR", "/j/RINSLIST.RDR"}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ListPathFromArgs(c.args), c.path) << c.args.back();
}

TEST_F(SetupRemove, AMissingOptionOrListOrAnotherInstallsListIsNamed) {
  // A command line it does not take is its usage on stderr, not a box.
  EXPECT_EQ(Run({"setupremove", "x-fy"}), 2);
  EXPECT_EQ(Run({"setupremove", "-f"}), 2);
  EXPECT_TRUE(seams.prompter.shown.empty());
  EXPECT_EQ(Run({"/home/u/my-files/setupremove"}), 1);
  EXPECT_EQ(RunOnList(), 1);  // no list there
  fs::create_directories(root / "other");
  std::ofstream(root / "other/RINSLIST.RDR") << Package("A", "Pack A");
  // A list is there, but its folder is not the registered one, so it is refused before it is
  // loaded.
  EXPECT_EQ(Run({"setupremove", "-f" + (root / "other/RINSLIST.RDR").string()}), 1);
  // The two usage errors above add no box; these three are the missing option, the unreadable list
  // and the foreign list, in that order.
  ASSERT_EQ(seams.prompter.shown.size(), 3u);
  EXPECT_NE(seams.prompter.shown[0].text.find("-f"), std::string::npos);
  EXPECT_NE(seams.prompter.shown[1].text.find(List()), std::string::npos);
  EXPECT_NE(seams.prompter.shown[2].text.find("other/RINSLIST.RDR"), std::string::npos);
  EXPECT_TRUE(fs::exists(root / "other/RINSLIST.RDR"));
}

// SUB is contained in A through its [NAM] entry, so it can be verified but not removed while A is
// there. Its missing file bin/gone is what the second check must name.
TEST_F(SetupRemove, VerifyAndAContainedPackageIsRefused) {
  Put("bin/a");
  WriteList(Package("A", "Pack A") + Package("SUB", "Contained") + Entry("[NAM]", "SUB", "A") +
            Entry("[FIL]", Inst("bin/a"), "A") + Entry("[FIL]", Inst("bin/gone"), "SUB"));
  runs.Then([](Driver& d) {
    EXPECT_EQ(d.Count(IDC_PACKAGES), 2);
    EXPECT_FALSE(d.Enabled(IDC_UNINSTALL));
    d.Select(IDC_PACKAGES, 0);
    d.Click(IDC_VERIFY);
    d.Select(IDC_PACKAGES, 1);
    d.Click(IDC_VERIFY);
    d.Click(IDC_UNINSTALL);
    d.Click(platform::ui::IDCANCEL);
  });
  // Four boxes come up for three answers: two checks, the question before removal and the refusal,
  // whose result the program does not read.
  seams.prompter.Answer(platform::ui::IDOK).Answer(platform::ui::IDOK).Answer(IDYES);
  EXPECT_EQ(RunOnList(), 0);
  ASSERT_EQ(seams.prompter.shown.size(), 4u);
  EXPECT_EQ(seams.prompter.shown[0].text, "OK.  All package components are present.");
  EXPECT_NE(seams.prompter.shown[1].text.find("<" + Inst("bin/gone") + ">"), std::string::npos);
  EXPECT_EQ(seams.prompter.shown[3].title, "Cannot UnInstall");
  EXPECT_EQ(seams.prompter.shown[3].text, "This package cannot be UnInstalled before:\n       <A>");
  EXPECT_TRUE(fs::exists(Inst("bin/a")));
}

TEST_F(SetupRemove, ARunningDesktopRefusesRemoval) {
  Put("bin/a");
  WriteList(Package("A", "Pack A") + Entry("[FIL]", Inst("bin/a"), "A"));
  // A fake desktop: another process holds the channel as master with its id set.
  int ready[2], hold[2];
  // ready tells the parent that the fake desktop is set up, hold keeps that process alive. Both
  // must exist before the fork, so that each side has its ends.
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t desktop = fork();
  if (desktop == 0) {
    close(ready[0]);
    // Needed for the end of the test: while the child held a write end itself, closing the
    // parent's would not end the child's read.
    close(hold[1]);
    char name[SM_TEXT_SIZE];
    SMDefaultMappingName(name);
    bool ok = SMOpen(name) >= 1 && SMReserveMaster() && SMSetRunningWindow(getpid());
    // A failed step sends '0', so the parent fails on the byte instead of going on without a
    // desktop.
    char c = ok ? '1' : '0';
    (void)!write(ready[1], &c, 1);
    (void)!read(hold[0], &c, 1);  // until the test ends
    SMClose();
    _exit(0);
  }
  close(ready[1]);
  close(hold[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  EXPECT_TRUE(setupremove::DesktopRunning());
  runs.Then([](Driver& d) {
    d.Select(IDC_PACKAGES, 0);
    d.Click(IDC_UNINSTALL);
    d.Click(platform::ui::IDCANCEL);
  });
  seams.prompter.Answer(IDYES);
  EXPECT_EQ(RunOnList(), 0);
  // Closing the last write end ends the child's read; it then closes the channel and exits. The
  // wait makes sure of that before the final probe expects no desktop.
  close(hold[1]);
  waitpid(desktop, nullptr, 0);
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown[1].text,
            "Please shutdown Talvo. You cannot un-install\nthis package while Talvo is running.");
  EXPECT_TRUE(fs::exists(Inst("bin/a")));
  EXPECT_FALSE(setupremove::DesktopRunning());
}

// Two packages go in turn, the pack first, so the first removal must leave the dialog open with
// one row and the second must close it. base.dll and the settings key belong to BASEWARE, which is
// no listed package, so they go only when no package is left.
TEST_F(SetupRemove, RemovingTheWholeProductLeavesOnlyTheUsersFiles) {
  Put("bin/talvo");
  Put("bin/pack.dat");
  // Not in the list, though its folder is: the file stays and keeps worlds from being removed.
  Put("worlds/mine.rwq", "the user's own world");
  Put("base.dll");
  Put("temp/TalvoUpg.txt", "");
  const std::string user = "HKEY_CURRENT_USER\\Software\\talvo3d\\Talvo\\Settings";
  ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, "Software\\talvo3d\\Talvo\\Settings", "X", "1"), 1);
  WriteList(Package("FREEWARE", "Talvo 3D Desktop") + Package("P", "A pack") +
            Entry("[DIR]", Inst("bin"), "FREEWARE") + Entry("[FIL]", Inst("bin/talvo"), "FREEWARE") +
            Entry("[FIL]", Inst("bin/pack.dat"), "P") + Entry("[DIR]", Inst("worlds"), "FREEWARE") +
            Entry("[FIL]", Inst("base.dll"), "BASEWARE") + Entry("[REG]", user, "BASEWARE") +
            Entry("[FIL]", "/etc/hostname", "FREEWARE"));
  bool closed = false;
  runs.Then([&](Driver& d) {
    d.Select(IDC_PACKAGES, 1);  // the pack first
    d.Click(IDC_UNINSTALL);
    EXPECT_EQ(d.Count(IDC_PACKAGES), 1);
    d.Select(IDC_PACKAGES, 0);
    d.Click(IDC_UNINSTALL);
    closed = !d.IsOpen();
  });
  seams.prompter.Answer(IDYES).Answer(IDYES).Answer(IDYES).Answer(platform::ui::IDOK);
  EXPECT_EQ(RunOnList(), 0);
  EXPECT_TRUE(closed);
  ASSERT_EQ(seams.prompter.shown.size(), 4u);
  EXPECT_EQ(seams.prompter.shown[0].text, "You are about to remove:\n\" A pack \"\nAre you sure you want to continue?");
  EXPECT_EQ(seams.prompter.shown[2].title, "UnInstall Whole Product");
  const std::string& last = seams.prompter.shown[3].text;
  EXPECT_EQ(last.find("reboot"), std::string::npos);
  EXPECT_NE(last.find("/etc/hostname"), std::string::npos) << "names what stayed";

  // No bin, temp, list or lock is left, only the user's world and the folder that holds it.
  EXPECT_EQ(Listing(Inst()), (std::vector<std::string>{"worlds", "worlds/mine.rwq"}));
  EXPECT_FALSE(RUIsRegKeyReadable(user.c_str()));
  EXPECT_TRUE(fs::exists("/etc/hostname"));
}

// An install in the user's own data folder, where the programs' own folders lie as well: the whole
// product takes what its programs made there beside the list, and leaves what the user made or
// changed (a link of theirs in the temp folder too), naming each file of the user's that stays and
// the install folder. Another install's uninstall entry stays.
TEST_F(SetupRemove, TheWholeProductTakesWhatItsProgramsMadeBesideTheList) {
  const fs::path folder = root / "data/talvo3d";
  const auto put = [&](const std::string& name, const std::string& text = "x") { Write(folder / name, text); };
  for (const char* name : {"bin/talvo", "machine-settings.db", "machine-settings.db-wal", "machine-settings.db-shm",
                           "machine-settings.db-journal", ".machine-settings.db.lock", "temp/TalvoUpg.txt",
                           "logs/TalvoErr.txt", "wallpaper/_user_TALVO3D.bmp"})
    put(name);
  put("machine-settings.db.bak", "the user's copy");
  fs::create_directories(folder / "savers");
  fs::create_symlink(folder / "bin/talvo", folder / "savers/Nimbrel");  // the user's saver, as set up
  fs::create_directories(folder / "Recent");
  fs::create_directories(root / "elsewhere");
  // The link itself keeps temp from being empty, and what it leads to must not be touched.
  fs::create_symlink(root / "elsewhere", folder / "temp/link");
  std::ofstream(root / "elsewhere/kept") << "not the install's";
  put("RINSLIST.RDR", Package("FREEWARE", "Talvo 3D Desktop") +
                          Entry("[DIR]", (folder / "bin").string(), "FREEWARE") +
                          Entry("[FIL]", (folder / "bin/talvo").string(), "FREEWARE") +
                          Entry("[FIL]", (folder / "machine-settings.db").string(), "FREEWARE") +
                          Entry("[FIL]", (folder / "savers/Nimbrel").string(), "FREEWARE"));
  ASSERT_TRUE(RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "Home", (folder.string() + "/").c_str()));
  // The folder a program made for itself in the temp folder, with a request file in it, left by its
  // process, which has ended.
  const pid_t program = ::fork();
  if (program == 0) {
    char request[RU_MAX_PATH + 1];
    ::_exit(RSGetProcessTempName(request) ? 0 : 1);
  }
  int status = -1;
  // The child must have ended before the uninstall, which then finds the folder of a process that
  // no longer runs.
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  ASSERT_EQ(status, 0);
  const std::string entry = std::string("HKEY_CURRENT_USER\\") + setup::kUninstallKey;
  // The entry names the fixture's install, not this one, so ForgetUninstallEntry must leave it.
  ASSERT_TRUE(RUSetRegText(HKEY_CURRENT_USER, setup::kUninstallKey, "InstallLocation", Inst().c_str()));
  runs.Then([](Driver& d) {
    d.Select(IDC_PACKAGES, 0);
    d.Click(IDC_UNINSTALL);
  });
  seams.prompter.Answer(IDYES).Answer(IDYES).Answer(platform::ui::IDOK);
  EXPECT_EQ(setupremove::RunSetupRemove({"setupremove", "-f", (folder / "RINSLIST.RDR").string()}, folder.string()), 0);

  EXPECT_EQ(Listing(folder.string()), (std::vector<std::string>{"machine-settings.db.bak", "temp", "temp/link", "wallpaper",
                                                                "wallpaper/_user_TALVO3D.bmp"}));
  EXPECT_TRUE(fs::exists(root / "elsewhere/kept"));
  ASSERT_EQ(seams.prompter.shown.size(), 3u);
  const std::string& closing = seams.prompter.shown[2].text;
  const std::string at = folder.string() + "/";
  // Each line is looked for with its line break, so a longer path that only starts the same does
  // not match; the break added to closing serves its last line.
  for (const std::string& line : {"Your file: " + at + "machine-settings.db.bak", "Your file: " + at + "temp/link",
                                  "Your file: " + at + "wallpaper/_user_TALVO3D.bmp", "The install folder stays: " + at})
    EXPECT_NE((closing + "\n").find(line + "\n"), std::string::npos) << line << "\n" << closing;
  EXPECT_EQ(closing.find("savers"), std::string::npos) << closing;
  EXPECT_TRUE(RUIsRegKeyReadable(entry.c_str())) << "another install's entry was taken";
}

// Beside an installed world, the whole product takes what a save of it left unfinished, known by
// the mark the save made it with, as the package's removal takes it; anything else at those names
// (the user's own "<world>.wsv", what a keep of the world's copy cut short left, which no save
// marks) stays, and the closing box says what it is, as the package's removal does.
TEST_F(SetupRemove, WhatASaveLeftUnfinishedGoesAndAnythingElseThereIsSaid) {
  const std::string world = "worlds/TALVO480/desktop480.rwq";
  Put(world, "the installed world");
  // The record holds the digest of the world as it lies there, so the world counts as unchanged
  // and the package's removal takes it.
  Put("worlds/shipped.sha256", setup::FileDigest(Inst(world)) + "  TALVO480/desktop480.rwq\n");
  // A save killed as it wrote its new file, marked with the name it was made as.
  const std::string killed = "desktop480.rwq.Ab12Cd.wsv";
  Put("worlds/TALVO480/" + killed, "half a wor");
  const std::string at = Inst("worlds/TALVO480/" + killed);
  // The mark's value must be the file's own name, without a closing null. The scratch folder's
  // file system has to support user attributes, or the test stops here.
  ASSERT_EQ(::setxattr(at.c_str(), "user.talvo3d.made-as", killed.data(), killed.size(), 0), 0);
  const std::string keep = "worlds/TALVO480/.desktop480.rwq~.talvo-keep.Cd34Ef";
  const std::vector<std::string> stay = {Inst(world + ".wsv"), Inst(keep)};
  Put(world + ".wsv", "the user's notes");
  Put(keep, "the installed world");
  for (const auto& entry : fs::directory_iterator(Inst("worlds/TALVO480")))
    fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::seconds(10));
  WriteList(Package("FREEWARE", "Talvo 3D Desktop") + Entry("[DIR]", Inst("worlds"), "FREEWARE") +
            Entry("[DIR]", Inst("worlds/TALVO480"), "FREEWARE") + Entry("[FIL]", Inst(world), "FREEWARE") +
            Entry("[FIL]", Inst("worlds/shipped.sha256"), "FREEWARE"));
  runs.Then([](Driver& d) {
    d.Select(IDC_PACKAGES, 0);
    d.Click(IDC_UNINSTALL);
  });
  seams.prompter.Answer(IDYES).Answer(IDYES).Answer(platform::ui::IDOK);
  EXPECT_EQ(RunOnList(), 0);
  EXPECT_FALSE(fs::exists(Inst(world)));
  EXPECT_FALSE(fs::exists(Inst("worlds/TALVO480/" + killed)));
  ASSERT_EQ(seams.prompter.shown.size(), 3u);
  const std::string closing = seams.prompter.shown[2].text + "\n";
  // Each path gets the one reason and is not named again as a file of the user's, since what the
  // list kept is already among the names NameUsersFiles skips.
  for (const std::string& path : stay) {
    EXPECT_TRUE(fs::exists(path)) << path;
    const std::string said = "Not known as what a save of the world beside it left unfinished, so left as it is: ";
    EXPECT_NE(closing.find(said + path + "\n"), std::string::npos) << closing;
    EXPECT_EQ(closing.find("Your file: " + path), std::string::npos) << closing;
  }
}

// An install without its temp folder: the record of what was removed and what stayed still goes
// to temp/TalvoUpg.txt.
TEST_F(SetupRemove, WithoutATempFolderTheLogStillTellsWhatStayed) {
  Put("bin/pack.dat");
  fs::remove_all(Inst("temp"));
  // FREEWARE stays installed, so this is a removal that leaves something: its notes go to the log,
  // not to a closing box.
  WriteList(Package("FREEWARE", "Talvo 3D Desktop") + Package("P", "A pack") +
            Entry("[FIL]", Inst("bin/pack.dat"), "P") + Entry("[FIL]", "/etc/hostname", "P"));
  runs.Then([](Driver& d) {
    d.Select(IDC_PACKAGES, 1);
    d.Click(IDC_UNINSTALL);
  });
  seams.prompter.Answer(IDYES);
  EXPECT_EQ(RunOnList(), 0);
  EXPECT_FALSE(fs::exists(Inst("bin/pack.dat")));
  std::ifstream log(Inst("temp/TalvoUpg.txt"));
  std::stringstream s;
  s << log.rdbuf();
  // The first text comes from the notes that RemovePackage logs, the second from the end of
  // UnInstall; both must reach the newly made temp folder.
  EXPECT_NE(s.str().find("/etc/hostname"), std::string::npos) << s.str();
  EXPECT_NE(s.str().find("COMMENT: UnInstalling Component package: <A pack>"), std::string::npos);
}

// Each question can stop the removal by itself. The double-click selects the row and goes on to
// both questions; as it ends before Fill, the row is still selected for the next click, which
// needs only its first No. Three boxes in all show that nothing further was asked.
TEST_F(SetupRemove, NoIsNoRemoval) {
  Put("bin/a");
  WriteList(Package("FREEWARE", "Talvo") + Entry("[FIL]", Inst("bin/a"), "FREEWARE"));
  runs.Then([](Driver& d) {
    d.DoubleClick(IDC_PACKAGES, 0);  // Yes to the first question, No to the whole product
    d.Click(IDC_UNINSTALL);          // No at once
    d.Click(platform::ui::IDCANCEL);
  });
  seams.prompter.Answer(IDYES).Answer(IDNO).Answer(IDNO);
  EXPECT_EQ(RunOnList(), 0);
  EXPECT_EQ(seams.prompter.shown.size(), 3u);
  EXPECT_TRUE(fs::exists(Inst("bin/a")));
}

}  // namespace
