// installdefaults as the installs run it: root's for the machine's own install (the Debian package's
// postinst), a user's for an install of the user's own (the install rules that scripts/talvo.sh runs,
// the installer kit's settings step); and scripts/talvo.sh, which asks it whether a folder may take
// an install.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "accessacl.h"
#include "fileowners.h"
#include "lockedstore.h"
#include "platform/sys/desktop.h"
#include "platform/sys/folderway.h"
#include "platform/sys/settings.h"
#include "scratchfolder.h"
#include "throwawayuser.h"
#include "watchinguser.h"

namespace fs = std::filesystem;
using platform::sys::SettingsRoot;
using platform::sys::SettingsStatus;

namespace {

constexpr const char* kMachineKey = "SOFTWARE\\talvo3d\\TALVO\\CurrentVersion";
constexpr int kNotStarted = 127;

// Runs the build's installdefaults on the store as the user (-1: as this process), with that user's
// own number for a group and no other; its exit status, kNotStarted where it could not be started.
// What it says on stderr goes to said, when given.
int RunInstallDefaults(const fs::path& store, uid_t as = uid_t(-1), const fs::path& said = {}) {
  std::string program = std::string(TALVO_BINARY_DIR) + "/bin/installdefaults";
  std::string setting = "TALVO_MACHINE_SETTINGS=" + store.string();
  char* argv[] = {program.data(), nullptr};
  char* envp[] = {setting.data(), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    const int err = said.empty() ? -1 : open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err >= 0) dup2(err, STDERR_FILENO);
    const gid_t group = static_cast<gid_t>(as);
    if (as != uid_t(-1) && (setgroups(0, nullptr) != 0 || setresgid(group, group, group) != 0 ||
                            setresuid(as, as, as) != 0))
      _exit(kNotStarted);
    execve(program.c_str(), argv, envp);
    _exit(kNotStarted);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InstallDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // An install folder in a home others may enter, as a new account's home is by default.
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    setenv("TALVO_MACHINE_SETTINGS", store.c_str(), 1);
  }
  systest::ScratchFolder folder{"talvo_installdefaults"};
  const fs::path store = folder.path() / "machine-settings.db";
};

// The store an install makes: the machine's, made by root, is read by every user of the machine; a
// user's own install's is that user's alone, like the user's own settings (it was 0644, which let
// any user hold its writers up).
TEST_F(InstallDefaults, APerUserInstallsStoreIsItsOwnersAlone) {
  const mode_t mask = umask(022);
  const bool root = geteuid() == 0;
  const struct {
    const char* whose;
    uid_t as;
    mode_t mode;
  } cases[] = {{"this process's", uid_t(-1), root ? mode_t{0644} : mode_t{0600}}, {"a user's", 4245, 0600}};
  for (const auto& c : cases) {
    if (c.as != uid_t(-1) && !root) continue;  // only root can be another user
    SCOPED_TRACE(c.whose);
    fs::remove(store);
    if (c.as != uid_t(-1)) {
      ASSERT_EQ(chown(folder.path().c_str(), c.as, c.as), 0);
    }
    const int status = RunInstallDefaults(store, c.as);
    if (status == kNotStarted) GTEST_SKIP() << "the build's installdefaults cannot be run as another user here";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(systest::ModeOf(store.string()).bits, c.mode);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"machine-settings.db"});
    ASSERT_EQ(chown(folder.path().c_str(), geteuid(), getegid()), 0);
  }
  umask(mask);
}

// Any user who may read the machine's store can hold read locks on every byte SQLite locks it by
// (a few lines of any language, no write right). root's installdefaults, beside them, once gave up
// after a few seconds ("is locked by another program"), so that postinst left the defaults out.
TEST_F(InstallDefaults, RootsRunWritesTheDefaultsBesideAReadersLocks) {
  ASSERT_EQ(platform::sys::WriteSettingText(SettingsRoot::LocalMachine, kMachineKey, "Home", "/opt/talvo3d/"),
            SettingsStatus::Ok);
  ASSERT_EQ(chmod(store.c_str(), 0644), 0);
  const uid_t reader = geteuid() == 0 ? systest::kNobody : uid_t(-1);  // else another process that only reads
  const systest::LockedStore locks(store.string(), systest::LockedStore::Hold::ReadLocks, reader);
  if (!locks.Holding()) GTEST_SKIP() << "another user cannot open " << store << " (TMPDIR is closed to others)";
  EXPECT_EQ(RunInstallDefaults(store), 0);
  std::string library;
  EXPECT_EQ(platform::sys::ReadSettingText(SettingsRoot::LocalMachine, kMachineKey, "GLibrary", library),
            SettingsStatus::Ok);
  EXPECT_EQ(library, "OpenGL");
}

// An install of a user's own whose folder a team may add names to (3775, its group another user's),
// and another user's files beside its store: a member's journal made to be rolled back was rolled
// into the owner's store by root's installdefaults, setting the machine's "Home" to the member's
// folder (from whose bin the owner's desktop then starts its helpers); a member's lock file held
// every writer's turn ("is locked by another program"), root's included. installdefaults now writes
// nothing there and says at once who may add names to the folder; in a folder closed to others, it
// names the member's file it found beside the store and leaves it there.
TEST_F(InstallDefaults, FilesAnotherUserPutBesideTheStoreAreNeverUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs users of the system of their own, which only root can make";
  const systest::ThrowawayUser owner((folder.path() / "owner").string()), member((folder.path() / "member").string());
  ASSERT_TRUE(owner.Made() && member.Made()) << "useradd could not make the test's users";
  const systest::ScratchFolder aside("talvo_installdefaults_aside");  // outside the install folder
  const std::string lock = (folder.path() / ".machine-settings.db.lock").string();
  const std::string team = " is not used: other users may add names to the folder " + folder.path().string() +
                           ": the members of the group " + member.Name() + " (by its mode)";
  enum class Planted { Journal, HeldLock, IdleLock };
  const struct {
    const char* what;
    Planted planted;
    bool teamFolder;  // else closed to others, the member's file left from before
    uid_t as;
    std::string said;
  } cases[] = {
      {"a journal made to set Home", Planted::Journal, true, 0, team},
      {"a lock file all may open, held", Planted::HeldLock, true, 0, team},
      {"a lock file only its member may open", Planted::IdleLock, true, owner.Uid(), team},
      {"a journal left from before", Planted::Journal, false, 0,
       " is not used: " + store.string() + "-journal stands beside it and belongs to another user, " + member.Name()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
    ASSERT_EQ(chown(folder.path().c_str(), owner.Uid(), owner.Gid()), 0);
    ASSERT_EQ(RunInstallDefaults(store, owner.Uid()), 0);
    ASSERT_EQ(platform::sys::WriteSettingText(SettingsRoot::LocalMachine, kMachineKey, "Home", "/opt/owners/"),
              SettingsStatus::Ok);
    ASSERT_EQ(chown(folder.path().c_str(), owner.Uid(), member.Gid()), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 03775), 0);
    std::string planted = lock;
    if (c.planted == Planted::Journal) {
      // The member's own copy of a store, with the member's folder for Home, to be rolled into the owner's.
      const fs::path image = aside.path() / "image.db";
      fs::copy_file(store, image);
      setenv("TALVO_MACHINE_SETTINGS", image.c_str(), 1);
      ASSERT_EQ(platform::sys::WriteSettingText(SettingsRoot::LocalMachine, kMachineKey, "Home", "/home/member/"),
                SettingsStatus::Ok);
      setenv("TALVO_MACHINE_SETTINGS", store.c_str(), 1);
      ASSERT_TRUE(systest::PlantJournal(store.string(), image.string()));
      fs::remove(image);
      planted = store.string() + "-journal";
    } else {
      std::ofstream(lock) << "";
      ASSERT_EQ(chmod(lock.c_str(), c.planted == Planted::HeldLock ? 0666 : 0600), 0);
    }
    ASSERT_EQ(chown(planted.c_str(), member.Uid(), member.Gid()), 0);
    if (!c.teamFolder) {
      ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    }
    const int held = c.planted == Planted::HeldLock ? open(lock.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    ASSERT_TRUE(c.planted != Planted::HeldLock || flock(held, LOCK_SH) == 0);
    const std::string before = FileBytes(store);
    const fs::path said = aside.path() / "said.txt";
    EXPECT_EQ(RunInstallDefaults(store, c.as, said), 1);
    if (held >= 0) close(held);
    const std::string told = FileBytes(said);
    EXPECT_NE(told.find("the settings store " + store.string() + c.said), std::string::npos) << told;
    EXPECT_TRUE(FileBytes(store) == before) << "the store was changed";
    EXPECT_TRUE(fs::exists(planted));
  }
}

// The lines of text, each without its newline.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// scripts/talvo.sh as a user runs it, from a copy in scratch whose dependency and build steps are
// stood in for by steps that find nothing to do: it installs the build into prefix under the umask
// given, as the user given (else as this process), with no display (so that it ends by rendering the
// default world into a file) and an environment of its own.
struct ScriptRun {
  bool ended = false;  // it ended by itself, with status
  int status = -1;
  std::string said;    // what it wrote on stdout and stderr
  // What it said but for the lines of the files the install copied, for messages.
  std::string Told() const {
    std::string told;
    for (const std::string& line : LinesOf(said))
      if (line.compare(0, 3, "-- ") != 0) told += line + "\n";
    return told;
  }
};
ScriptRun RunTalvoScript(const fs::path& scratch, const fs::path& prefix, mode_t mask,
                         const systest::ThrowawayUser* as = nullptr, const fs::path& home = {}) {
  const fs::path scripts = scratch / "top" / "scripts";
  if (!fs::exists(scripts / "talvo.sh")) {
    fs::create_directories(scripts);
    fs::copy_file(fs::path(TALVO_SOURCE_DIR) / "scripts" / "talvo.sh", scripts / "talvo.sh");
    for (const char* step : {"deps.sh", "build.sh"}) {
      std::ofstream(scripts / step) << "#!/bin/sh\nexit 0\n";
      fs::permissions(scripts / step, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    }
  }
  const fs::path said = scratch / "said.txt";
  const std::string user = as ? "setpriv --reuid=" + std::to_string(as->Uid()) + " --regid=" +
                                    std::to_string(as->Gid()) + " --clear-groups -- "
                              : "";
  char octal[8];
  std::snprintf(octal, sizeof octal, "%03o", static_cast<unsigned>(mask));
  const std::string command = "cd '" + scratch.string() + "' && umask " + octal + " && exec " + user +
                              "env -i PATH=/usr/bin:/bin HOME='" + (home.empty() ? scratch : home).string() +
                              "' SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true TALVO_HOME='" + prefix.string() +
                              "' TALVO_BUILD_DIR='" TALVO_BINARY_DIR "' bash '" + (scripts / "talvo.sh").string() +
                              "' </dev/null >'" + said.string() + "' 2>&1";
  ScriptRun run;
  const int status = std::system(command.c_str());
  run.ended = WIFEXITED(status);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.said = FileBytes(said);
  return run;
}

// scripts/talvo.sh once installed into a folder a team may add names to (3775, its group not the
// user's own) without a word: a member could then put a program of theirs in place of Talvo's, which
// the user's menu entry starts. It refuses the folder before it installs anything, naming who may
// add names there.
TEST(TalvoScript, AnInstallFolderATeamMayAddNamesToIsRefused) {
  const std::optional<gid_t> team = systest::SecondGroup();
  if (!team) GTEST_SKIP() << "needs a group besides the user's own";
  const systest::ScratchFolder scratch("talvo_talvoscript");
  const fs::path prefix = scratch.path() / "team";
  fs::create_directory(prefix);
  ASSERT_EQ(chown(prefix.c_str(), geteuid(), *team), 0);
  ASSERT_EQ(chmod(prefix.c_str(), 03775), 0);
  const ScriptRun run = RunTalvoScript(scratch.path(), prefix, 022);
  EXPECT_TRUE(run.ended && run.status != 0) << run.Told();
  EXPECT_NE(run.said.find("Talvo cannot be installed in " + prefix.string() + ": other users may add names to the folder " +
                          prefix.string() + ": the members of the group " + platform::sys::GroupNameOrNumber(*team) +
                          " (by its mode)."),
            std::string::npos)
      << run.Told();
  EXPECT_TRUE(fs::is_empty(prefix));
}

// Whether user may make a new file in folder (as a program in place of one of Talvo's).
bool MayAddName(const systest::ThrowawayUser& user, const fs::path& folder) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(user.Gid(), user.Gid(), user.Gid()) != 0 ||
        setresuid(user.Uid(), user.Uid(), user.Uid()) != 0)
      _exit(2);
    const int made = open((folder / "planted").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    _exit(made >= 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A user whose umask lets their group write (002, as where each user has a group of their own)
// installs with scripts/talvo.sh into a folder of theirs in a setgid team folder (2755, its group the
// team's), or into a folder still to be made there. The install's folders once came out 2775 in the
// team's group, so that a team mate could put a program of theirs in place of bin/storepanel, which
// the user's desktop starts; into the folder still to be made, the install stopped halfway, 30
// programs copied, at a CMake error. Every folder of the install is the user's alone to write in, and
// one the script makes is in the user's own group without the setgid bit. The install says nothing of
// the desktop's search path either, nor of the library path CMake sets in each program (once 56
// lines at the first install), which the user could not act on.
TEST(TalvoScript, EveryFolderOfTheInstallIsTheUsersAloneToWriteInWhateverTheUmask) {
  const systest::ScratchFolder scratch("talvo_talvoscript");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  std::optional<systest::ThrowawayUser> mate;
  if (geteuid() == 0) mate.emplace((scratch.path() / "mate").string());
  ASSERT_TRUE(!mate || mate->Made()) << "useradd could not make the test's user";
  const std::optional<gid_t> team = mate ? std::optional<gid_t>(mate->Gid()) : systest::SecondGroup();
  if (!team) GTEST_SKIP() << "needs a group besides the user's own";
  const fs::path mine = scratch.path() / "mine";
  fs::create_directory(mine);
  ASSERT_EQ(chown(mine.c_str(), geteuid(), *team), 0);
  ASSERT_EQ(chmod(mine.c_str(), 02755), 0);
  const struct {
    const char* what;
    fs::path prefix;
    bool made;  // the script makes the install folder
  } cases[] = {{"a folder of the user's", mine, false}, {"a folder still to be made", mine / "talvo", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptRun run = RunTalvoScript(scratch.path(), c.prefix, 002);
    EXPECT_TRUE(run.ended && run.status == 0) << run.Told();
    EXPECT_EQ(run.said.find("is not in the search path"), std::string::npos) << run.Told();
    EXPECT_EQ(run.said.find("Set runtime path"), std::string::npos) << run.said;
    ASSERT_TRUE(fs::is_regular_file(c.prefix / "bin" / "storepanel")) << run.Told();
    std::vector<fs::path> folders = {c.prefix};
    for (const auto& entry : fs::recursive_directory_iterator(c.prefix))
      if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path());
    for (const fs::path& folder : folders) {
      if (folder == mine) continue;  // the user's own
      const systest::FileMode mode = systest::ModeOf(folder.string());
      EXPECT_EQ(mode.bits & 022, 0u) << folder << " is " << std::oct << mode.bits;
      if (!c.made) continue;
      EXPECT_EQ(mode.bits & S_ISGID, 0u) << folder << " is " << std::oct << mode.bits;
      EXPECT_EQ(mode.group, getegid()) << folder;
    }
    if (mate) {
      EXPECT_FALSE(MayAddName(*mate, c.prefix / "bin"));
    }
    for (const auto& entry : fs::directory_iterator(mine)) fs::remove_all(entry.path());
  }
}

// A user installs with scripts/talvo.sh into a folder of theirs that only they may write in, but
// whose default ACL gives a team rwx in what is made in it (setfacl -d -m g:team:rwx), as a team's
// shared folder has it, under the umasks users have. A default ACL takes the place of the umask:
// the files the install's tools made as 0666 let the team write them (the shipped worlds and the
// list by which a shipped world is trusted, the MIME database), and under umask 000 the install
// ended in an error. Every file and folder of the install is the user's alone to write in, and the
// install ends well.
TEST(TalvoScript, EveryFileOfTheInstallIsTheUsersAloneWhereTheFolderAboveGivesATeamADefaultAcl) {
  const systest::ScratchFolder scratch("talvo_talvoscript");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const std::optional<gid_t> team = systest::SecondGroup();
  if (!team) GTEST_SKIP() << "needs a group besides the user's own";
  const fs::path mine = scratch.path() / "mine";
  fs::create_directory(mine);
  if (!systest::GiveTeamDefaultAcl(mine.string(), *team)) GTEST_SKIP() << "the scratch folder keeps no ACLs";
  ASSERT_EQ(platform::sys::OthersMayChangeFolder(mine.string()), "");
  const struct {
    mode_t umask;
    fs::path prefix;
  } cases[] = {{002, mine}, {022, mine / "talvo"}, {000, mine}};
  for (const auto& c : cases) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%03o", static_cast<unsigned>(c.umask));
    SCOPED_TRACE(std::string("umask ") + octal + " into " + c.prefix.string());
    const ScriptRun run = RunTalvoScript(scratch.path(), c.prefix, c.umask);
    EXPECT_TRUE(run.ended && run.status == 0) << run.Told();
    ASSERT_TRUE(fs::is_regular_file(c.prefix / "worlds" / "shipped.sha256")) << run.Told();
    std::vector<std::string> open;
    size_t judged = 0;
    for (const auto& entry : fs::recursive_directory_iterator(c.prefix)) {
      const std::string path = entry.path().string();
      const std::string problem = entry.is_symlink()     ? ""
                                  : entry.is_directory() ? platform::sys::OthersMayChangeFolder(path)
                                                         : platform::sys::OthersMayChangeFile(path);
      ++judged;
      if (!problem.empty()) open.push_back(problem);
    }
    EXPECT_GT(judged, 100u);
    EXPECT_TRUE(open.empty()) << open.size() << " of " << judged << " may be changed by others:\n" << testing::PrintToString(open);
    for (const auto& entry : fs::directory_iterator(mine)) fs::remove_all(entry.path());
  }
}

// A user runs scripts/talvo.sh under umask 000 while another local user watches their home (open to
// others, as a new account's is), as any user may. It once made the log's folder
// ~/.local/state/talvo3d 0777 and the log 0666, in which the other user could put a link in the
// log's place to a file of the user's, which the next install wrote over. Nothing the script makes
// there, the install or its log, is open to the other user's writes or names at any moment.
TEST(TalvoScript, AnotherUserWatchingTheInstallUnderUmask000ManagesNothing) {
  const systest::ScratchFolder scratch("talvo_talvoscript");
  const fs::path home = scratch.path() / "home";
  fs::create_directory(home);
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(home.c_str(), 0755), 0);
  systest::WatchingUser other(home);
  if (!other.Ready()) GTEST_SKIP() << "no other user can watch " << home << " here (not root, or TMPDIR is closed)";
  const ScriptRun run = RunTalvoScript(scratch.path(), home / ".local" / "share" / "talvo3d", 000, nullptr, home);
  const std::vector<std::string> managed = other.Managed();
  EXPECT_TRUE(run.ended && run.status == 0) << run.Told();
  EXPECT_TRUE(fs::is_regular_file(home / ".local" / "state" / "talvo3d" / "install.log")) << run.Told();
  EXPECT_TRUE(managed.empty()) << "the other user " << testing::PrintToString(managed);
}

// An earlier talvo.sh, run under umask 000, left the log's folder open to every user (0777); another
// user put a link there in the log's place to a file of the user's, and the next talvo.sh wrote its
// log into that file. The script refuses the folder, saying who may add names to it, before it
// installs anything, and the file stays as it was.
TEST(TalvoScript, ALogFolderOthersMayAddNamesToIsRefused) {
  const systest::ScratchFolder scratch("talvo_talvoscript");
  const fs::path home = scratch.path() / "home", state = home / ".local" / "state" / "talvo3d";
  const fs::path precious = home / "precious.txt", prefix = home / ".local" / "share" / "talvo3d";
  fs::create_directories(state);
  ASSERT_EQ(chmod(state.c_str(), 0777), 0);
  std::ofstream(precious) << "the user's own\n";
  fs::create_symlink(precious, state / "install.log");
  // The link is the other user's where this test may make it so.
  systest::GiveLinkToAnotherUser((state / "install.log").string());
  const ScriptRun run = RunTalvoScript(scratch.path(), prefix, 022, nullptr, home);
  EXPECT_TRUE(run.ended && run.status != 0) << run.Told();
  EXPECT_NE(run.said.find("The install's log cannot be kept in " + state.string() +
                          ": other users may add names to the folder " + state.string() + ": "),
            std::string::npos)
      << run.Told();
  EXPECT_NE(run.said.find("every user (by its mode)"), std::string::npos) << run.Told();
  EXPECT_EQ(FileBytes(precious), "the user's own\n");
  EXPECT_FALSE(fs::exists(prefix / "bin")) << run.Told();
}

// A user who changed the default world runs scripts/talvo.sh again. It once printed some 150 of
// CMake's lines, one for each file it copied, among which the one line that matters, that the world
// was kept and where the shipped one went instead, was lost, and now and then cut in two by them.
// That line is said whole, CMake's lines are not said at all but go to a log the script names.
TEST(TalvoScript, InstallingAgainSaysWhatItKeptInWholeLinesAndLogsCMakesLines) {
  const systest::ScratchFolder scratch("talvo_talvoscript");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const fs::path prefix = scratch.path() / "talvo";
  const fs::path world = prefix / "worlds" / "TALVO480" / "desktop480.rwq";
  const fs::path log = scratch.path() / ".local" / "state" / "talvo3d" / "install.log";
  const ScriptRun first = RunTalvoScript(scratch.path(), prefix, 022);
  ASSERT_TRUE(first.ended && first.status == 0) << first.said;
  std::ofstream(world, std::ios::app) << "; changed by the user\n";

  const ScriptRun again = RunTalvoScript(scratch.path(), prefix, 022);
  EXPECT_TRUE(again.ended && again.status == 0) << again.said;
  const std::vector<std::string> said = LinesOf(again.said);
  const std::string kept = "-- Kept " + world.string() + ", changed since it was installed; the shipped one is beside it: " +
                           world.string() + ".new";
  EXPECT_NE(std::find(said.begin(), said.end(), kept), said.end()) << again.said;
  EXPECT_NE(std::find(said.begin(), said.end(), "Talvo is installed in " + prefix.string() +
                                                    " (the files installed are listed in " + log.string() + ")"),
            said.end())
      << again.said;
  const auto copied = std::count_if(said.begin(), said.end(), [](const std::string& line) {
    return line.rfind("-- Installing: ", 0) == 0 || line.rfind("-- Up-to-date: ", 0) == 0;
  });
  EXPECT_EQ(copied, 0) << "lines of the files CMake copied, in:\n" << again.Told();
  const std::vector<std::string> logged = LinesOf(FileBytes(log));
  const std::string talvo = (prefix / "bin" / "talvo").string();
  EXPECT_TRUE(std::find(logged.begin(), logged.end(), "-- Installing: " + talvo) != logged.end() ||
              std::find(logged.begin(), logged.end(), "-- Up-to-date: " + talvo) != logged.end());
  EXPECT_NE(std::find(logged.begin(), logged.end(), kept), logged.end());
}

// The owner's own group (named after them, no member listed) is another user's primary group as
// well, so that user may write wherever the group may: scripts/talvo.sh once took a 0775 folder of
// the owner's for the install. It refuses the folder, naming the group, and installs nothing.
TEST(TalvoScript, AGroupThatIsAnotherUsersPrimaryGroupTooIsNoGroupOfOne) {
  if (geteuid() != 0) GTEST_SKIP() << "needs users of the system of their own, which only root can make";
  const systest::ScratchFolder scratch("talvo_talvoscript");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const fs::path home = scratch.path() / "home", prefix = scratch.path() / "owners";
  const systest::ThrowawayUser owner(home.string());
  ASSERT_TRUE(owner.Made()) << "useradd could not make the test's user";
  const systest::ThrowawayUser sharer((scratch.path() / "sharer").string(), owner.Gid());
  ASSERT_TRUE(sharer.Made()) << "useradd could not make the test's user";
  for (const fs::path& folder : {home, prefix}) {
    fs::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), owner.Uid(), owner.Gid()), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0775), 0);
  }
  const ScriptRun run = RunTalvoScript(scratch.path(), prefix, 002, &owner, home);
  EXPECT_TRUE(run.ended && run.status != 0) << run.Told();
  EXPECT_NE(run.said.find("Talvo cannot be installed in " + prefix.string() + ": other users may add names to the folder " +
                          prefix.string() + ": the members of the group " + owner.Name() + " (by its mode)."),
            std::string::npos)
      << run.Told();
  EXPECT_TRUE(fs::is_empty(prefix));
}

}  // namespace
