#include "envkit/installdirs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../corekit/tests/desktopenv.h"
#include "../../corekit/tests/scratch.h"
#include "corekit/pathtokens.h"
#include "corekit/registry.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop.h"
#include "platform/sys/folders.h"
#include "installhome.h"
#include "scratchfolder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The install folder is the same for every test of a process, as the library keeps the first one
// it reads; each test gets it fresh and empty.
class EnvTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    DesktopEnv::Get();  // the user's own folders (the wallpaper's) are the tests' desktop's
    home = InstallFolder();
    fs::create_directories(home / "temp");
    fs::permissions(home / "temp", fs::perms::owner_all);
    homeText = home.string() + "/";
    setenv("TALVO_PROGRAMS_DIR", Path("programs").c_str(), 1);
  }
  void TearDown() override {
    RMUSetMenuBase("");
    platform::sys::SetLocalTimeSource(nullptr);
    systest::EmptyScratchFolder(home);
    ScratchTest::TearDown();
  }
  void Install() { ASSERT_EQ(RSSetTALVOHome(homeText.c_str()), 1); }
  std::string Temp(const std::string& name = "") const { return (home / "temp").string() + (name.empty() ? "" : "/" + name); }
  static std::string Get(int (*fn)(char*)) {
    char out[261] = "untouched";
    return fn(out) ? out : "0:" + std::string(out);
  }
  fs::path home;
  std::string homeText;
};

// Runs first in this program: no install folder has been read yet.
TEST_F(EnvTest, WithoutARegisteredHomeTheRunningInstallationIsUsed) {
  // A build tree runs in place: its bin holds these libraries.
  const std::string running = platform::sys::InstallFolder() + "/";
  EXPECT_TRUE(fs::exists(running + "bin"));
  EXPECT_EQ(Get(RSGetTALVOHome), running);
  EXPECT_EQ(Get(RSGetBinDir), running + "bin");
}

TEST_F(EnvTest, FoldersAndStandardFiles) {
  Install();
  EXPECT_EQ(Get(RSGetTALVOHome), homeText);
  EXPECT_EQ(Get(RSGetBinDir), homeText + "bin");
  EXPECT_EQ(Get(RSGetMediaDir), homeText + "media");
  EXPECT_EQ(Get(RSGetPluginDir), homeText + "plugins");
  EXPECT_EQ(Get(RSGetWorldDir), homeText + "worlds");
  EXPECT_EQ(Get(RSGetTempDir), homeText + "temp");
  EXPECT_EQ(Get(RSGetTALVOHelpFile), homeText + "bin/help/index.html");
  EXPECT_EQ(Get(RSGetFileTypeFile), homeText + "worlds/TALVO.rft");
  EXPECT_EQ(Get(RSGetLoadStringFile), homeText + "bin/RStrings.ifs");
  EXPECT_EQ(Get(RSGetProgramFilesDir), Path("programs"));

  // The folder read first stays for the life of the process; the store has the new one.
  ASSERT_EQ(RSSetTALVOHome("/elsewhere/"), 1);
  EXPECT_EQ(Get(RSGetTALVOHome), homeText);
  char stored[261];
  ASSERT_EQ(RUGetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "Home", stored), 1);
  EXPECT_STREQ(stored, "/elsewhere/");

  EXPECT_EQ(Get(RSGetUserDesktop), "0:untouched");
  RSSetUserDesktop("/home/u/desk.rwq");
  EXPECT_EQ(Get(RSGetUserDesktop), "/home/u/desk.rwq");
}

// An install folder whose temp this user cannot have: a temp folder of the user's own.
TEST_F(EnvTest, TempStaysPerUserWhenTheInstallCannotHoldIt) {
  Install();
  fs::remove_all(home / "temp");
  EXPECT_EQ(Get(RSGetTempDir), homeText + "temp");  // missing, but it can be made
  std::ofstream(home / "temp") << "not a folder";
  setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
  EXPECT_EQ(Get(RSGetTempDir), Path("cache") + "/talvo3d/temp");
  unsetenv("XDG_CACHE_HOME");
  fs::remove(home / "temp");
  fs::create_directories(home / "temp");
}

TEST_F(EnvTest, MenuBaseIsTheInstallFolderButTempStaysOnDisk) {
  Install();
  Get(RSGetTALVOHome);
  RMUSetMenuBase("/media/cdrom/");
  EXPECT_EQ(Get(RSGetBinDir), "/media/cdrom/bin");
  // Nothing registered for the presentation player: a fixed folder under the programs folder.
  EXPECT_EQ(Get(RSGetTempDir), Path("programs") + "/talvo3d/Talvo/temp");
  RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MENU_KEY, "Home", "/home/u/lumbrix/");
  EXPECT_EQ(Get(RSGetTempDir), "/home/u/lumbrix/temp");
  EXPECT_EQ(Get(RSGetUserWallPaperFileName),
            "/home/u/lumbrix/temp/_" + platform::sys::UserName() + "_TALVO3D.bmp");
  RMUSetMenuBase("");
  EXPECT_EQ(Get(RSGetTempDir), homeText + "temp");
  // Outside a menu base the picture is the user's own, in their data folder: a system-wide install
  // cannot be written.
  EXPECT_EQ(Get(RSGetUserWallPaperFileName), platform::sys::ShellFolderPath(platform::sys::ShellFolder::Wallpaper) +
                                                 "/_" + platform::sys::UserName() + "_TALVO3D.bmp");
}

TEST_F(EnvTest, TempNamesTakeTheFirstFreeNumber) {
  Install();
  std::ofstream(Temp("Rt0000.tmp"));
  std::ofstream(Temp("Rt0002.tmp"));
  EXPECT_EQ(Get(RSGetTempName), Temp("Rt0001.tmp"));
  EXPECT_EQ(Get(RSGetTempName), Temp("Rt0003.tmp"));
  EXPECT_TRUE(fs::exists(Temp("Rt0003.tmp")));  // the name is taken at once

  // A link planted under the next name is passed over, and what it points at stays untouched.
  std::ofstream(Path("victim")) << "keep";
  fs::create_symlink(Path("victim"), Temp("Rt0004.tmp"));
  EXPECT_EQ(Get(RSGetTempName), Temp("Rt0005.tmp"));
  std::ifstream in(Path("victim"));
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "keep");
  EXPECT_EQ(fs::status(Temp("Rt0005.tmp")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(EnvTest, TempFolderOthersCanChangeIsRefused) {
  Install();
  fs::permissions(Temp(), fs::perms::all);
  EXPECT_EQ(Get(RSGetTempName), "0:untouched");
  EXPECT_EQ(Get(RSGetRUDName), "0:untouched");
  chmod(Temp().c_str(), 01777);  // sticky: others cannot remove what is ours
  EXPECT_EQ(Get(RSGetTempName), Temp("Rt0000.tmp"));
  // A missing temp folder is made, private to the user.
  fs::remove_all(Temp());
  EXPECT_EQ(Get(RSGetTempName), Temp("Rt0000.tmp"));
  EXPECT_EQ(fs::status(Temp()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(EnvTest, EightProgramsAtOnceGetDistinctTempNames) {
  Install();
  constexpr int kPrograms = 8, kEach = 5;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t children[kPrograms];
  for (int p = 0; p < kPrograms; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      close(fds[0]);
      for (int i = 0; i < kEach; ++i) {
        char name[261] = "";
        RSGetTempName(name);
        char line[262];
        int n = std::snprintf(line, sizeof line, "%s\n", name);
        if (write(fds[1], line, n) != n) _exit(1);
      }
      _exit(0);
    }
  }
  close(fds[1]);
  std::string all;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) all.append(buf, n);
  close(fds[0]);
  for (pid_t c : children) waitpid(c, nullptr, 0);
  std::set<std::string> names;
  size_t count = 0;
  for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string name = all.substr(start, end - start);
    EXPECT_FALSE(name.empty());
    names.insert(name);
    ++count;
  }
  EXPECT_EQ(count, size_t{kPrograms * kEach});
  EXPECT_EQ(names.size(), size_t{kPrograms * kEach});
}

TEST_F(EnvTest, UndoNameFromTheClock) {
  Install();
  platform::sys::SetLocalTimeSource([](std::tm& t) {
    t = {};
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    return true;
  });
  EXPECT_EQ(Get(RSGetRUDName), Temp("World030405.rud"));
  EXPECT_EQ(Get(RSGetRUDName), "0:untouched");  // same second: no second try
}

// The process's own folder: request and undo names inside it, undo names unique within a second,
// and a sweep that removes the folders of processes that no longer run, nothing else: a process's
// folder is known by what the process put in it as it made it, never by its name.
TEST_F(EnvTest, ProcessFolderHoldsUniqueNamesAndOutlivesNoProcess) {
  Install();
  platform::sys::SetLocalTimeSource([](std::tm& t) {
    t = {};
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    return true;
  });
  const std::string folder = Get(RSGetProcessTempDir);
  ASSERT_EQ(fs::path(folder).parent_path(), fs::path(Temp()));
  EXPECT_EQ(fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_EQ(Get(RSGetProcessTempName), folder + "/Rt0000.tmp");
  EXPECT_EQ(Get(RSGetProcessTempName), folder + "/Rt0001.tmp");
  const std::string first = Get(RSGetProcessRUDName), second = Get(RSGetProcessRUDName);
  EXPECT_EQ(first.rfind(folder + "/World030405-", 0), 0u) << first;
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(first) && fs::exists(second));

  // The folder of a process that made it and ended without cleaning up, with what it holds.
  int made[2];
  ASSERT_EQ(pipe(made), 0);
  const pid_t child = fork();
  if (child == 0) {
    char own[261] = "";
    const bool ok = RSGetProcessTempDir(own) && RSGetProcessTempName(own);
    (void)!write(made[1], own, ok ? std::strlen(own) : 0);
    _exit(0);
  }
  close(made[1]);
  char request[261] = "";
  ASSERT_GT(read(made[0], request, sizeof request - 1), 0);
  close(made[0]);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string ended = fs::path(request).parent_path().string();
  fs::create_directories(ended + "/sub");
  std::ofstream(ended + "/sub/World1.rud") << "x";
  // What the user keeps there under names of that form (a ledger in a folder named for its month, a
  // folder of our process id with another start time, a copy of the ended process's folder), a
  // look-alike name, a file, and a link to a folder elsewhere. Our own folder runs.
  const std::string users[] = {Temp("p2024-12"), Temp("p" + std::to_string(getpid()) + "-1"), Temp("p999999999-1")};
  for (const std::string& kept : users) {
    fs::create_directories(kept);
    std::ofstream(kept + "/ledger.txt") << "the user's";
  }
  fs::copy(ended, Temp("p999999999-1"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directories(Temp("p12x-3"));
  std::ofstream(Temp("p1-2")) << "file";
  fs::create_directories(Path("elsewhere"));
  std::ofstream(Path("elsewhere/keep")) << "keep";
  fs::create_directory_symlink(Path("elsewhere"), Temp("p" + std::to_string(getpid()) + "-2"));
  EXPECT_EQ(RSRemoveDeadProcessTempDirs(), 1);
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(folder + "/Rt0000.tmp"));
  for (const std::string& kept : users) EXPECT_TRUE(fs::exists(kept + "/ledger.txt")) << kept;
  EXPECT_TRUE(fs::exists(Temp("p12x-3")));
  EXPECT_TRUE(fs::exists(Temp("p1-2")));
  EXPECT_TRUE(fs::exists(Path("elsewhere/keep")));

  EXPECT_EQ(RSDeleteProcessRUDFiles(), 1);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(folder + "/Rt0001.tmp"));
}

// The removal of an install's temp folder says what a program's own folder that it leaves is: once,
// for the folder, as its program still runs; a folder whose program ended it takes.
TEST_F(EnvTest, TheRemovalNamesARunningProgramsFolderOnce) {
  Install();
  const std::string ours = Get(RSGetProcessTempDir);
  std::ofstream(ours + "/Rt0000.tmp") << "a request";
  const std::string name = fs::path(ours).filename().string();
  EXPECT_EQ(RSKeptProgramFolderWhat(Temp(), name), "a running program's folder");
  fs::create_directories(Temp("notes"));
  EXPECT_EQ(RSKeptProgramFolderWhat(Temp(), "notes"), "");
  EXPECT_EQ(RSKeptProgramFolderWhat(Temp(), "missing"), "");
  const std::string installworlds = std::string(TALVO_BINARY_DIR) + "/bin/installworlds";
  FILE* said = popen(("'" + installworlds + "' temp '" + Temp() + "'").c_str(), "r");
  ASSERT_NE(said, nullptr);
  std::vector<std::string> lines;
  for (char line[1024]; std::fgets(line, sizeof line, said);) lines.emplace_back(line);
  ASSERT_EQ(pclose(said), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"-- Kept " + Temp("notes") + ", which Talvo's programs did not make\n",
                                             "-- Kept " + ours + ", a running program's folder\n"}));
  EXPECT_TRUE(fs::exists(ours + "/Rt0000.tmp"));
}

// The clean-ups at start take only what the engine made and left: plain files of this user's under
// the engine's own names, exactly so. A file of the user's that only looks alike, a link, a folder
// and another user's file stay.
TEST_F(EnvTest, CleanUpDeletesOnlyItsOwnFiles) {
  Install();
  const struct {
    const char* name;
    bool deleted;
  } files[] = {
      {"Rt0001.tmp", true},        {"Rt9998.tmp", true},         {"ravi.dat", true},
      {"World120000.rud", true},   {"Rt notes.tmp", false},      {"rt0002.TMP", false},
      {"Rt00001.tmp", false},      {"Rt0001.tmp.rwq", false},    {"Other.tmp", false},
      {"World tour.rud", false},   {"World12000.rud", false},    {"World.txt", false},
  };
  for (const auto& f : files) std::ofstream(Temp(f.name)) << "x";
  std::ofstream(Path("outside.tmp")) << "keep";
  fs::create_symlink(Path("outside.tmp"), Temp("Rt0009.tmp"));
  fs::create_directories(Temp("Rt0100.tmp"));
  const bool twoUsers = geteuid() == 0;
  if (twoUsers) {
    std::ofstream(Temp("Rt0003.tmp")) << "another user's";
    ASSERT_EQ(chown(Temp("Rt0003.tmp").c_str(), 65534, 65534), 0);
  }

  EXPECT_EQ(RSDeleteAllTempFiles(), 1);
  EXPECT_EQ(RSDeleteAllRUDFiles(), 1);
  for (const auto& f : files) EXPECT_EQ(fs::exists(Temp(f.name)), !f.deleted) << f.name;
  EXPECT_TRUE(fs::is_symlink(Temp("Rt0009.tmp")));
  EXPECT_TRUE(fs::exists(Path("outside.tmp")));
  EXPECT_TRUE(fs::is_directory(Temp("Rt0100.tmp")));
  if (twoUsers) EXPECT_TRUE(fs::exists(Temp("Rt0003.tmp")));
  for (const char* left : {"Rt0009.tmp", "Rt0100.tmp", "Rt0003.tmp"}) fs::remove(Temp(left));
  EXPECT_EQ(RSDeleteAllTempFiles(), 0) << "no name of its own left";
  EXPECT_EQ(RSDeleteAllRUDFiles(), 0);

  for (const char* f : {"a.rsf", "b.RVC", "keep.rvcx"}) std::ofstream(Temp(f)) << "x";
  EXPECT_EQ(RSDeleteAllLumbrixTempFiles(), 1);
  EXPECT_FALSE(fs::exists(Temp("a.rsf")));
  EXPECT_FALSE(fs::exists(Temp("b.RVC")));
  EXPECT_TRUE(fs::exists(Temp("keep.rvcx")));
  std::ofstream(Temp("c.rsf"));
  EXPECT_EQ(RSDeleteAllLumbrixTempFiles(), 0);  // the result follows the statement files only
  EXPECT_FALSE(fs::exists(Temp("c.rsf")));
}

// A program run in a sandbox of its own (a pid namespace, its own /proc): this test program started
// anew there by unshare, in a role the environment names. "hold": as every engine start does, it
// takes its process folder (sweeping the folders of ended processes first), puts a request file in
// it, reports the folder on fd 3 and runs until its stdin closes. "sweep": it sweeps as a start
// does and reports how many folders it removed.
constexpr const char* kSandboxRole = "TALVO_SANDBOXED_ROLE";
constexpr int kReportFd = 3;

class SandboxedProgram : public testing::Test {
  void TestBody() override {
    std::string report;
    if (std::string(std::getenv(kSandboxRole)) == "hold") {
      char folder[261] = "";
      ASSERT_EQ(RSGetProcessTempDir(folder), 1);
      std::ofstream(std::string(folder) + "/Rt0000.tmp") << "a request";
      report = folder;
    } else {
      report = std::to_string(RSRemoveDeadProcessTempDirs());
    }
    report += "\n";
    ASSERT_EQ(write(kReportFd, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    for (char held; read(STDIN_FILENO, &held, 1) > 0;) {
    }
  }
};
[[maybe_unused]] const bool g_sandboxedRegistered = [] {
  if (!std::getenv(kSandboxRole)) return false;
  testing::RegisterTest("SandboxedProgram", "Run", nullptr, nullptr, __FILE__, __LINE__,
                        []() -> testing::Test* { return new SandboxedProgram; });
  return true;
}();

// A program started in a pid namespace of its own with its own /proc, as `unshare -p -f
// --mount-proc` starts it: what it reports on fd 3, and its stdin, which holds it while open.
class Sandboxed {
 public:
  explicit Sandboxed(std::vector<std::string> program, const std::string& role = "") {
    int hold[2], report[2];
    if (pipe2(hold, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = {"unshare", "--pid", "--fork", "--mount-proc"};
    args.insert(args.end(), program.begin(), program.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings;
    for (char** variable = environ; *variable; ++variable) settings.emplace_back(*variable);
    if (!role.empty()) settings.push_back(std::string(kSandboxRole) + "=" + role);
    std::vector<char*> envp;
    for (std::string& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, hold[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "unshare", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(hold[0]);
    close(report[1]);
    hold_ = hold[1];
    report_ = fdopen(report[0], "r");
  }
  ~Sandboxed() { Status(); }
  Sandboxed(const Sandboxed&) = delete;
  Sandboxed& operator=(const Sandboxed&) = delete;

  // Its report's first line; "" when it ended without one.
  std::string Report() {
    char line[512] = "";
    if (!report_ || !std::fgets(line, sizeof line, report_)) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Lets it end, and waits for it: its exit status, -1 when it did not exit.
  int Status() {
    if (hold_ >= 0) close(std::exchange(hold_, -1));
    if (report_) std::fclose(std::exchange(report_, nullptr));
    int status = 0;
    if (pid_ <= 0 || waitpid(std::exchange(pid_, -1), &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  FILE* report_ = nullptr;
};

// A program in a sandbox of its own marked its process folder with its id as the sandbox sees it;
// a start or installworlds temp outside found that id with another start time and removed the
// running program's folder with its files, and a start inside did the same to a program outside. A
// mark says which pid namespace it was made in and a sweep judges only its own namespace's: the
// folder of each running program stays, either way round.
TEST_F(EnvTest, NoSweepTakesTheFolderOfAProgramRunningInAnotherPidNamespace) {
  if (geteuid() != 0) GTEST_SKIP() << "a pid namespace of its own is made by root";
  if (Sandboxed({"true"}).Status() != 0) GTEST_SKIP() << "unshare cannot make a pid namespace here";
  Install();
  const std::string self = fs::read_symlink("/proc/self/exe").string(), filter = "--gtest_filter=SandboxedProgram.Run";
  const std::string installworlds = std::string(TALVO_BINARY_DIR) + "/bin/installworlds";

  // Running inside, swept outside.
  Sandboxed inside({self, filter}, "hold");
  const std::string theirs = inside.Report();
  ASSERT_EQ(fs::path(theirs).parent_path(), fs::path(Temp())) << theirs;
  ASSERT_EQ(std::system(("'" + installworlds + "' temp '" + Temp() + "' >/dev/null").c_str()), 0);
  EXPECT_TRUE(fs::exists(theirs + "/Rt0000.tmp")) << "installworlds temp outside swept the sandboxed program's folder";
  EXPECT_EQ(RSKeptProgramFolderWhat(Temp(), fs::path(theirs).filename().string()),
            "a program's folder whose end cannot be told here");
  EXPECT_EQ(RSRemoveDeadProcessTempDirs(), 0);
  EXPECT_TRUE(fs::exists(theirs + "/Rt0000.tmp")) << "a start outside swept the sandboxed program's folder";
  EXPECT_EQ(inside.Status(), 0);
  // Its program ended: a namespace made later may have the number its namespace had, and a start
  // there rightly sweeps the folder. It goes here, so that the start below has only ours to judge.
  fs::remove_all(theirs);

  // Running outside (this program), swept inside by a start and by installworlds temp.
  const std::string ours = Get(RSGetProcessTempDir);
  std::ofstream(ours + "/Rt0000.tmp") << "a request";
  EXPECT_EQ(Sandboxed({installworlds, "temp", Temp()}).Status(), 0);
  EXPECT_TRUE(fs::exists(ours + "/Rt0000.tmp")) << "installworlds temp in a sandbox swept this program's folder";
  Sandboxed start({self, filter}, "sweep");
  EXPECT_EQ(start.Report(), "0");
  EXPECT_EQ(start.Status(), 0);
  EXPECT_TRUE(fs::exists(ours + "/Rt0000.tmp")) << "a start in a sandbox swept this program's folder";
}

TEST_F(EnvTest, AssociationsAndIconsComeFromTheDesktop) {
  DesktopEnv::Get();
  char program[261] = "", command[261] = "", icon[261] = "", index[17] = "";
  ASSERT_EQ(RSResolveAssociation(".talvotest", program, command), 1);
  EXPECT_STREQ(program, "/bin/cp");
  EXPECT_EQ(std::string(command).rfind("/bin/cp %f ", 0), 0u);
  EXPECT_EQ(RSResolveAssociation(".zzqx", program, command), 0);
  ASSERT_EQ(RSFindIconForEnding(".talvotest", icon, index), 1);
  EXPECT_STREQ(icon, "application-x-talvo-test");
  EXPECT_STREQ(index, "1");
  ASSERT_EQ(RSFindIconForFileType("application/x-talvo-test", icon, index), 1);
  EXPECT_STREQ(icon, "application-x-talvo-test");
}

TEST_F(EnvTest, WallPaperName) {
  Install();
  std::string user = platform::sys::UserName();
  EXPECT_EQ(Get(RSGetUserWallPaperFileName),
            platform::sys::ShellFolderPath(platform::sys::ShellFolder::Wallpaper) + "/_" + user + "_TALVO3D.bmp");
  RMUSetMenuBase("/cd/");
  std::string longHome = "/" + std::string(244 - user.size() - 5, 'h') + "/";
  RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MENU_KEY, "Home", longHome.c_str());
  EXPECT_EQ(Get(RSGetUserWallPaperFileName), "0:untouched");  // folder and user over 243 characters
}

TEST_F(EnvTest, WallPaperIsHandedToTheDesktop) {
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
  if (!fs::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.background.gschema.xml"))
    GTEST_SKIP() << "the desktop's background settings are not installed";
  EXPECT_EQ(RSApplyUserWallPaperFile(Path("_u_TALVO3D.bmp").c_str()), 1);
  EXPECT_EQ(RSApplyUserWallPaperFile(""), 0);
}

TEST_F(EnvTest, MachineFoldersReachThePathTokens) {
  setenv("TALVO_WINDOWS_DIR", "/srv/win", 1);
  unsetenv("TALVO_SYSTEM_DIR");
  Install();
  ASSERT_EQ(RSSetNormalisationVariables(), 1);
  struct {
    const char* stored;
    std::string expanded;
  } cases[] = {{"?WINDOWSDIR?\\a.bmp", "/srv/win/a.bmp"},
               {"?WINDOWSSYSDIR?\\b", "/usr/bin/b"},
               {"?WINDOWSPROGDIR?\\c", Path("programs") + "/c"},
               {"?TALVOHOMEDIR?media\\d", homeText + "media/d"}};
  for (const auto& c : cases) {
    char path[261];
    std::strcpy(path, c.stored);
    RUSubstitute4Variable(path, "?TALVORWQDIR?", "");
    EXPECT_EQ(path, c.expanded) << c.stored;
  }
  unsetenv("TALVO_WINDOWS_DIR");
}

TEST(EnvState, ErrorAndCommentAreAStoreForCallers) {
  int id = 0;
  char text[261];
  EXPECT_EQ(RSGetError(&id), 0);
  ASSERT_EQ(RSGetComment(text), 1);
  EXPECT_STREQ(text, "envkit.dll");
  RSSetError(5003);
  ASSERT_EQ(RSGetError(&id), 1);
  EXPECT_EQ(id, 5003);
  RSSetComment("");
  EXPECT_EQ(RSGetComment(text), 0);
  EXPECT_EQ(RSInit(), 1);
}

}  // namespace
