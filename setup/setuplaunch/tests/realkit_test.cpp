// The installer kit as the kit target makes it (TALVO_KIT names its folder), run again over an
// install: over its own earlier one, over one the install rules made without it, as
// scripts/talvo.sh makes it, and over what the uninstaller left of one; the uninstaller over the
// kit's install; the kit where the temporary folder cannot take its copy of the archive. The kit's
// files are linked into the test's own kit folder, since the installer writes its wizard-state file
// beside them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "accessacl.h"
#include "fileowners.h"
#include "installerscratch.h"
#include "platform/sys/desktop.h"
#include "platform/sys/folderway.h"
#include "setuplaunch/setuplaunch.h"
#include "setupsteps/wizard.h"
#include "setupremove/setupremove.h"
#include "support/spawnprogram.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

constexpr const char* kWorld = "worlds/TALVO480/desktop480.rwq";
constexpr const char* kEarlierProcessFolder =
    "In a folder named as an earlier version's programs named their own, without the mark that would show they made it";

// The installed desktop in target started as the user starts it (with the install's own machine
// settings, on Qt's off-screen platform), until it shows its first frame; then it is ended as a
// logout ends it. Whether it showed one.
bool StartInstalledDesktop(const std::string& target) {
  constexpr int kReportFd = 3;
  constexpr int kPatienceMs = 120000;  // a bound for a start that hangs, not a measure of one
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TALVO_MACHINE_SETTINGS=", 23) != 0) env.emplace_back(*e);
  env.insert(env.end(), {"SDL_AUDIODRIVER=dummy", "TALVO_FIRST_FRAME_FD=" + std::to_string(kReportFd)});
  const std::string program = target + "bin/talvo";
  const pid_t pid = dktest::SpawnProgram(program, {program, "--window", "320x240"}, std::move(env),
                                         [&](posix_spawn_file_actions_t& actions) {
                                           posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
                                         });
  ::close(report[1]);
  bool shown = false;
  if (pid > 0) {
    pollfd first{report[0], POLLIN, 0};
    char line[64];
    shown = ::poll(&first, 1, kPatienceMs) == 1 && ::read(report[0], line, sizeof line) > 0;
    ::kill(pid, shown ? SIGTERM : SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(report[0]);
  return shown;
}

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

  // The whole installation with every page accepted as proposed, but for the folder when one is
  // given: it is typed on the destination page.
  int Install(const std::string& folder = "") {
    auto walk = [](int pages, int last, const std::string& folder) {
      return [pages, last, folder](Driver& d) {
        for (int page = 1; page < pages; ++page) ASSERT_TRUE(d.Click(ID_WIZNEXT)) << page;
        if (!folder.empty()) ASSERT_TRUE(d.Type(setup::IDC_TARGET_FOLDER, folder));
        d.Click(last);
      };
    };
    runs.Then(walk(3, ID_WIZNEXT, folder)).Then(walk(3, ID_WIZFINISH, ""));
    setup::LaunchOptions options;
    options.kitFolder = Kit();
    return setup::RunSetupLaunch(options, Log());
  }
  // The whole product removed by the uninstaller of the install in target, every question answered
  // Yes; the closing box's text.
  std::string Uninstall(const std::string& target) {
    seams.prompter.shown.clear();
    runs.Then([](Driver& d) {
      ASSERT_EQ(d.Count(setupremove::IDC_PACKAGES), 1);
      d.Select(setupremove::IDC_PACKAGES, 0);
      d.Click(setupremove::IDC_UNINSTALL);
    });
    seams.prompter.Answer(IDYES).Answer(IDYES).Answer(IDOK);
    EXPECT_EQ(setupremove::RunSetupRemove({"setupremove", "-f", target + "RINSLIST.RDR"}, target), 0);
    EXPECT_EQ(seams.prompter.shown.size(), 3u);
    return seams.prompter.shown.empty() ? std::string() : seams.prompter.shown.back().text;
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

// A user whose umask lets their group write (002, as where each user has a group of their own)
// installs with the kit into a folder still to be made in a folder of theirs in a setgid team folder
// (2755, its group the team's). The install's folders once came out with the team's group and the
// setgid bit handed down. Every folder the kit makes is the user's alone to write in, in the user's
// own group, without the setgid bit.
TEST_F(RealKit, EveryFolderTheKitMakesIsTheUsersAloneWhateverTheUmask) {
  const std::optional<gid_t> team = systest::SecondGroup();
  if (!team) GTEST_SKIP() << "needs a group besides the user's own";
  const fs::path mine = root / "mine";
  fs::create_directory(mine);
  ASSERT_EQ(chown(mine.c_str(), geteuid(), *team), 0);
  ASSERT_EQ(chmod(mine.c_str(), 02755), 0);
  const std::string target = (mine / "talvo").string() + "/";
  const mode_t mask = ::umask(002);
  const int installed = Install(target);
  ::umask(mask);
  ASSERT_EQ(installed, 0);
  ASSERT_EQ(setup::RegisteredInstall(), target);
  ASSERT_TRUE(fs::is_regular_file(target + "bin/storepanel"));
  std::vector<fs::path> folders = {target};
  for (const auto& entry : fs::recursive_directory_iterator(target))
    if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path());
  for (const fs::path& folder : folders) {
    const systest::FileMode mode = systest::ModeOf(folder.string());
    EXPECT_EQ(mode.bits & (S_ISGID | 022), 0u) << folder << " is " << std::oct << mode.bits;
    EXPECT_EQ(mode.group, getegid()) << folder;
  }
}

// The same into a folder of the user's that only they may write in but whose default ACL gives a
// team rwx in what is made in it, as a team's shared folder has it: a default ACL takes the place
// of the umask, so that a file made with 0666 lets the team write it (the install list, by which the
// uninstaller removes files). Every file and folder the kit makes is the user's alone to write in.
TEST_F(RealKit, EveryFileTheKitMakesIsTheUsersAloneWhereTheFolderAboveGivesATeamADefaultAcl) {
  const std::optional<gid_t> team = systest::SecondGroup();
  if (!team) GTEST_SKIP() << "needs a group besides the user's own";
  const fs::path mine = root / "mine";
  fs::create_directory(mine);
  ASSERT_EQ(chmod(mine.c_str(), 0755), 0);
  if (!systest::GiveTeamDefaultAcl(mine.string(), *team)) GTEST_SKIP() << "the scratch folder keeps no ACLs";
  const std::string target = (mine / "talvo").string() + "/";
  const mode_t mask = ::umask(000);
  const int installed = Install(target);
  ::umask(mask);
  ASSERT_EQ(installed, 0);
  ASSERT_TRUE(fs::is_regular_file(target + "RINSLIST.RDR"));
  std::vector<std::string> open;
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    const std::string path = entry.path().string();
    const std::string problem = entry.is_symlink()     ? ""
                                : entry.is_directory() ? platform::sys::OthersMayChangeFolder(path)
                                                       : platform::sys::OthersMayChangeFile(path);
    if (!problem.empty()) open.push_back(problem);
  }
  EXPECT_TRUE(open.empty()) << open.size() << " may be changed by others:\n" << testing::PrintToString(open);
}

// The kit's install used and then removed whole by the uninstaller: the install folder keeps only
// what the user changed or made there, the closing box names just that, each file in plain words
// (at the top of the install folder and in folders the install list does not name too), and the
// user's settings hold no uninstall entry for it.
TEST_F(RealKit, TheUninstallerLeavesOnlyWhatTheUserMade) {
  ASSERT_EQ(Install(), 0);
  const std::string target = DefaultFolder();
  ASSERT_EQ(setup::RegisteredInstall(), target);
  // What using the product made: the error log, a world the user saved with the copy its save kept
  // and its picture, a world of the user's own, and files of theirs.
  Write(platform::sys::ShellFolderPath(platform::sys::ShellFolder::Logs) + "/TalvoErr.txt", "XM10: Logging system loaded.\n");
  const std::string shipped = Read(target + kWorld);
  Write(target + kWorld + "~", shipped);
  Write(target + kWorld, shipped + "[NAM][5]Saved\r\n");
  Write(target + "worlds/TALVO480/desktop480.bmp", "BM");
  Write(target + "worlds/mine.rwq", "the user's own world");
  const std::vector<std::string> users = {"worlds/mine.rwq", "notes.txt", "logs/mylog.txt", "savers/mysaver.txt",
                                          "mine/own.txt", "notes/todo.txt"};
  for (const std::string& file : users)
    if (!fs::exists(target + file)) Write(target + file, "the user's " + file);

  const std::string closing = Uninstall(target);
  EXPECT_EQ(closing.find("[DIR]"), std::string::npos) << closing;
  EXPECT_EQ(closing.find("[FIL]"), std::string::npos) << closing;
  EXPECT_NE(closing.find("\nYour saved world (changed since it was installed): " + target + kWorld + "\n"), std::string::npos)
      << closing;
  for (const char* beside : {"worlds/TALVO480/desktop480.rwq~", "worlds/TALVO480/desktop480.bmp"})
    EXPECT_NE(closing.find("\nKept with your saved world: " + target + beside + "\n"), std::string::npos) << closing;
  for (const std::string& file : users)
    EXPECT_NE((closing + "\n").find("\nYour file: " + target + file + "\n"), std::string::npos) << closing;

  EXPECT_EQ(Listing(target),
            (std::vector<std::string>{"logs", "logs/mylog.txt", "mine", "mine/own.txt", "notes", "notes.txt",
                                      "notes/todo.txt", "savers", "savers/mysaver.txt", "worlds", "worlds/TALVO480",
                                      "worlds/TALVO480/desktop480.bmp", "worlds/TALVO480/desktop480.rwq",
                                      "worlds/TALVO480/desktop480.rwq~", "worlds/kept.sha256", "worlds/mine.rwq"}));
  EXPECT_FALSE(RUIsRegKeyReadable((std::string("HKEY_CURRENT_USER\\") + setup::kUninstallKey).c_str()));
  EXPECT_EQ(setup::RegisteredInstall(), "");
}

// The kit installs into a folder of the user's that holds files of theirs (a work folder, the
// home): the destination page says what is there and that it stays; the desktop's first start
// there and the uninstaller take only what the product made (in the temp folder the programs' own
// files, the folder a program made for itself known by what it put in it, never by its name), and
// the closing box names in plain words every file of the user's that stays and the folder itself,
// saying of a file in a folder of the temp folder named as an earlier version's program named its
// own that it may be that.
TEST_F(RealKit, TheUninstallerLeavesTheUsersFilesWhereTheKitInstalled) {
  struct Case {
    std::string folder;
    std::vector<std::string> users;  // the user's files there
    std::vector<std::string> temp;   // what the temp folder holds at the end
  };
  const Case cases[] = {{"home/work/",
                         {"temp/sub/data.csv", "temp/thesis.txt", "temp/p2024-12/ledger.txt", "notes.txt", "mine/own.txt",
                          "notes/todo.txt", "logs/mylog.txt", "savers/mysaver.txt"},
                         {"p2024-12", "p2024-12/ledger.txt", "sub", "sub/data.csv", "thesis.txt"}},
                        {"home/", {"temp/taxes.txt", "temp/p2024-12/ledger.txt"}, {"p2024-12", "p2024-12/ledger.txt", "taxes.txt"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string target = (root / c.folder).string();
    for (const std::string& file : c.users) Write(target + file, "the user's " + file);
    seams.prompter.shown.clear();
    ASSERT_EQ(Install(target), 0);
    ASSERT_EQ(setup::RegisteredInstall(), target);
    EXPECT_TRUE(Boxed("The folder " + target + " holds files that are not Talvo's:")) << ::testing::PrintToString(Said());
    EXPECT_TRUE(Boxed("\n    temp/\n")) << ::testing::PrintToString(Said());
    // The desktop's first start sweeps the temp folder of what programs that ended left there.
    ASSERT_TRUE(StartInstalledDesktop(target));
    for (const std::string& file : c.users)
      EXPECT_EQ(Read(target + file), "the user's " + file) << "the desktop's first start took " << file;
    // What the programs make in the temp folder as they run.
    for (const char* made : {"Rt0000.tmp", "World120000.rud", "Normaliz.txt", "DeskCheck.txt"})
      Write(target + "temp/" + made, "made");

    const std::string closing = Uninstall(target);
    for (const std::string& file : c.users) {
      EXPECT_EQ(Read(target + file), "the user's " + file);
      // A folder of temp named as the programs of 1.0.6 and earlier named theirs may be one they
      // left, or the user's: the box says which it may be.
      const std::string what = file.starts_with("temp/p2024-12/") ? kEarlierProcessFolder : "Your file";
      EXPECT_NE((closing + "\n").find("\n" + what + ": " + target + file + "\n"), std::string::npos) << closing;
    }
    EXPECT_EQ(closing.find("[DIR]"), std::string::npos) << closing;
    EXPECT_EQ(closing.find("[FIL]"), std::string::npos) << closing;
    EXPECT_NE((closing + "\n").find("\nThe install folder stays: " + target + "\n"), std::string::npos) << closing;
    EXPECT_EQ(Listing(target + "temp"), c.temp);
    for (const char* gone : {"bin", "worlds", "media", "README.TXT", "RINSLIST.RDR"})
      EXPECT_FALSE(fs::exists(fs::symlink_status(target + gone))) << gone;
    EXPECT_EQ(setup::RegisteredInstall(), "");
  }
  for (const std::string& file : cases[0].users)
    EXPECT_EQ(Read(root / "home/work" / file), "the user's " + file) << "uninstalling from the home took " << file;
}

// What stands at a world's "~" name and at its picture's as the uninstaller finds them: the copy a
// save kept there (the desktop's autosave as a logout ends it) and the picture it wrote go with the
// world as shipped, and nothing else does: it stays, and the closing box names it as the user's.
// The user keeps their saved world and puts the shipped one back with `cp -b`, which makes their
// save "<world>~", and copies a photo over the picture; or puts the shipped one back over their
// save with `cp`, leaving the save's copy and picture as they were; or keeps a world of theirs at
// the copy's name and a photo at the picture's by hand, never having saved.
TEST_F(RealKit, TheUninstallerTakesOnlyTheCopyASaveKeptBesideAWorld) {
  struct Case {
    const char* folder;
    bool saved;           // the installed desktop saved the world first
    const char* command;  // then run in the world's folder; SHIPPED is a copy of the shipped world
    bool stays;           // what stands at "<world>~" then stays
    bool pictureStays;    // and what stands at the world's picture's name
  };
  const Case cases[] = {
      {"cpb/", true, "cp -b SHIPPED desktop480.rwq && cp ../../../photo.bmp desktop480.bmp", true, true},
      {"cp/", true, "cp SHIPPED desktop480.rwq", false, false},
      {"hand/", false, "cp ../../../mine.rwq desktop480.rwq~ && cp ../../../photo.bmp desktop480.bmp", true, true}};
  Write(root / "mine.rwq", "the user's own world");
  Write(root / "photo.bmp", "the user's photo");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string target = (root / c.folder).string();
    fs::create_directories(target);
    ASSERT_EQ(Install(target), 0);
    const std::string world = target + kWorld, copy = world + "~", folder = fs::path(world).parent_path().string();
    const std::string picture = fs::path(world).replace_extension(".bmp").string();
    const std::string shipped = Read(world);
    Write(root / "SHIPPED", shipped);
    if (c.saved) {
      RUSetRegAutosave(1);
      ASSERT_TRUE(StartInstalledDesktop(target));
      RUSetRegAutosave(0);
      ASSERT_TRUE(fs::is_regular_file(copy)) << "the desktop's save kept no copy of the world";
      ASSERT_TRUE(fs::is_regular_file(picture)) << "the desktop's save wrote no picture of the world";
    }
    std::string command = c.command;
    if (const std::size_t at = command.find("SHIPPED"); at != std::string::npos)
      command.replace(at, std::strlen("SHIPPED"), (root / "SHIPPED").string());
    ASSERT_EQ(std::system(("cd '" + folder + "' && " + command).c_str()), 0) << command;
    ASSERT_TRUE(Read(world) == shipped);
    const std::string before = Read(copy);

    const std::string closing = Uninstall(target);
    EXPECT_FALSE(fs::exists(world)) << "the world as shipped stayed";
    const std::string named = "\nYour file, not the copy a save kept of the world beside it: " + copy + "\n";
    if (c.stays) {
      EXPECT_TRUE(fs::is_regular_file(copy) && Read(copy) == before) << "the user's " << copy << " is gone";
      EXPECT_NE((closing + "\n").find(named), std::string::npos) << closing;
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(copy))) << "the copy the save kept stayed";
      EXPECT_EQ(closing.find(copy), std::string::npos) << closing;
    }
    const std::string pictureNamed = "\nYour file, not the picture a save made of the world beside it: " + picture + "\n";
    if (c.pictureStays) {
      EXPECT_TRUE(fs::is_regular_file(picture) && Read(picture) == "the user's photo") << "the user's " << picture << " is gone";
      EXPECT_NE((closing + "\n").find(pictureNamed), std::string::npos) << closing;
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(picture))) << "the picture the save wrote stayed";
      EXPECT_EQ(closing.find(picture), std::string::npos) << closing;
    }
    EXPECT_EQ(closing.find("You need to delete by hand"), std::string::npos) << closing;
  }
}

// The world the uninstaller kept, since the user changed it, takes the kit again without a
// question: the uninstaller's record knows it as Talvo's own, and the install keeps it and puts the
// shipped one beside it, as an upgrade of the install does. Files of the user's beside it are asked
// about, the first 40 named, then how many more; the kept world never.
TEST_F(RealKit, TheUninstallersKeptWorldTakesTheKitAgain) {
  ASSERT_EQ(Install(), 0);
  const std::string target = DefaultFolder();
  const std::string shipped = Read(target + kWorld);
  const std::string saved = shipped + "[NAM][5]Saved\r\n";
  Write(target + kWorld, saved);
  Write(target + kWorld + "~", shipped);
  const std::string closing = Uninstall(target);
  ASSERT_TRUE(Read(target + kWorld) == saved) << "the uninstaller took the saved world";
  EXPECT_NE(closing.find("\nKept for Talvo's next install here, the record of your saved worlds: " + target +
                         "worlds/kept.sha256\n"),
            std::string::npos)
      << closing;

  seams.prompter.shown.clear();
  ASSERT_EQ(Install(), 0);
  EXPECT_TRUE(Said().empty()) << Said()[0];
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_TRUE(runs.Unscripted().empty()) << "the install wizard came back";
  EXPECT_EQ(setup::RegisteredInstall(), target);
  EXPECT_TRUE(Read(target + kWorld) == saved) << "the saved world was replaced";
  EXPECT_TRUE(Read(target + kWorld + ".new") == shipped) << "no shipped world beside the saved one";
  EXPECT_TRUE(fs::is_regular_file(target + "bin/talvo"));
  EXPECT_FALSE(fs::exists(target + "worlds/kept.sha256")) << "the record outlived the install it was kept for";

  Uninstall(target);
  for (int n = 1; n <= 41; ++n) Write(target + "note" + (n < 10 ? "0" : "") + std::to_string(n) + ".txt", "the user's");
  Write(target + "worlds/mine.rwq", "the user's own world");
  seams.prompter.shown.clear();
  ASSERT_EQ(Install(), 0);
  ASSERT_EQ(Said().size(), 1u) << ::testing::PrintToString(Said());
  EXPECT_NE(Said()[0].find("The folder " + target + " holds files that are not Talvo's:\n    note01.txt\n"), std::string::npos)
      << Said()[0];
  EXPECT_NE(Said()[0].find("\n    note40.txt\n    ... and 2 more\n"), std::string::npos) << Said()[0];
  EXPECT_EQ(Said()[0].find("TALVO480"), std::string::npos) << Said()[0];
  EXPECT_TRUE(Read(target + kWorld) == saved) << "the saved world was replaced";
}

// The temporary folder /tmp read-only to this process and the programs it starts (a mount
// namespace of its own), but for the test's scratch folder where it lies below it. Mounting needs
// root (CI runs as root): where the kernel refuses, Why() says so and the test skips. Undone when
// the object goes.
class ReadOnlyTmp {
 public:
  explicit ReadOnlyTmp(const fs::path& scratch) {
    if (::geteuid() != 0) {
      why_ = "mounting needs root";
      return;
    }
    const std::string at = scratch.string();
    tmp_ = Did(::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0,
               "no mount namespace") &&
           Did(::mount(kTmp, kTmp, nullptr, MS_BIND, nullptr) == 0, "bind /tmp");
    if (!tmp_ || !Did(::mount(nullptr, kTmp, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0, "/tmp read-only") ||
        at.rfind(std::string(kTmp) + "/", 0) != 0)
      return;
    if (Did(::mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0, "bind the scratch folder")) scratch_ = at;
    if (!scratch_.empty())
      Did(::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0, "the scratch folder writable");
  }
  ~ReadOnlyTmp() {
    if (!scratch_.empty()) ::umount2(scratch_.c_str(), MNT_DETACH);
    if (tmp_) ::umount2(kTmp, MNT_DETACH);
  }
  ReadOnlyTmp(const ReadOnlyTmp&) = delete;
  ReadOnlyTmp& operator=(const ReadOnlyTmp&) = delete;
  const std::string& Why() const { return why_; }

 private:
  // ok; else the step and the system's word become the reason.
  bool Did(bool ok, const char* step) {
    if (!ok) why_ = std::string(step) + ": " + std::strerror(errno);
    return ok;
  }
  static constexpr const char* kTmp = "/tmp";
  bool tmp_ = false;
  std::string scratch_;
  std::string why_;
};

// Setup checks the archive through a copy of its own in the temporary folder: where that folder
// cannot take it (here /tmp, read-only), the box says so and names the folder; the archive is whole.
TEST_F(RealKit, ATemporaryFolderThatCannotTakeTheArchivesCopyIsNamed) {
  // The user's temporary folder is /tmp, as where TMPDIR is not set.
  struct NoTmpdir {
    std::optional<std::string> was;
    NoTmpdir() {
      if (const char* set = std::getenv("TMPDIR")) was = set;
      ::unsetenv("TMPDIR");
    }
    ~NoTmpdir() {
      if (was) ::setenv("TMPDIR", was->c_str(), 1);
    }
  } noTmpdir;
  {
    const ReadOnlyTmp readOnly(root);
    if (!readOnly.Why().empty()) GTEST_SKIP() << readOnly.Why();
    ASSERT_NE(::access("/tmp", W_OK), 0);
    setup::LaunchOptions options;
    options.kitFolder = Kit();
    EXPECT_EQ(setup::RunSetupLaunch(options, Log()), 1);
  }
  ASSERT_EQ(Said().size(), 1u) << ::testing::PrintToString(Said());
  EXPECT_EQ(Said()[0].find("corrupted"), std::string::npos) << Said()[0];
  EXPECT_NE(Said()[0].find("the temporary folder /tmp: Read-only file system."), std::string::npos) << Said()[0];
  EXPECT_TRUE(Started().empty());
}

}  // namespace
