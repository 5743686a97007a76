// The presentation player as a disc starts it: a real process from an install prefix (the disc),
// on an X display (on an X server of its own). It shows the project's window, loads its render driver
// from the disc's bin and from nowhere else, and neither writes to the disc nor touches the
// desktop's settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "corekit/registry.h"
#include "linkbox/linkbox.h"
#include "patience.h"
#include "platform/sys/settings.h"
#include "platform/sys/sharedblock.h"
#include "recordkit/rmufile.h"
#include "scratchfolder.h"
#include "throwawayuser.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::sys::SettingsRoot;

namespace {

using systest::kPatience;
constexpr auto kPollStep = std::chrono::milliseconds(20);
constexpr const char* kTitle = "Garden tour";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file below folder with its size, time and mode.
std::map<std::string, std::tuple<uintmax_t, long long, unsigned>> Snapshot(const fs::path& folder) {
  std::map<std::string, std::tuple<uintmax_t, long long, unsigned>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    lstat(entry.path().c_str(), &st);
    files[entry.path().string()] = {static_cast<uintmax_t>(st.st_size),
                                    static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                    st.st_mode};
  }
  return files;
}

// Waits until check() holds or the patience runs out (false), while the process lives.
template <class Check>
bool WaitFor(pid_t pid, Check check) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < until) {
    if (check()) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return false;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

int Field(const std::string& text, const std::string& label) {
  std::smatch match;
  const std::regex pattern(label + ":\\s*(-?\\d+)");
  return std::regex_search(text, match, pattern) ? std::stoi(match[1]) : -1;
}

class RunningPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = systest::MakeScratchFolder("talvo_player_run");
    prefix = scratch / "disc";
    const fs::path build = TALVO_BINARY_DIR;
    fs::create_directories(prefix / "bin");
    for (const auto& entry : fs::directory_iterator(build / "bin")) {
      const std::string name = entry.path().filename().string();
      if (name == "lumbrixview" || name == "gldriver.dll" || name.ends_with(".so") || name.ends_with(".ifs"))
        fs::copy_file(entry.path(), prefix / "bin" / name);
    }
    // The world at the disc's root, found there by the last element of the path the project keeps.
    fs::copy(build / "worlds" / "TALVO480", prefix, fs::copy_options::recursive);
    RMUProject project;
    project.worldPath = "D:\\lumbrix\\TALVO480\\desktop480.rwq";
    project.worldName = "desktop480.rwq";
    project.left = 100;
    project.top = 50;
    project.right = 740;
    project.bottom = 530;
    project.title = kTitle;
    project.graphicsLibrary = "OpenGL";
    ASSERT_EQ(RMUWriteProject((prefix / "lumbrix.rmu").c_str(), project), 1);

    // The desktop's settings: the install's machine file and the user's file.
    unsetenv("TALVO_USER_SETTINGS");
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (prefix / "machine-settings.db").c_str(), 1);
    platform::sys::WriteSettingText(SettingsRoot::CurrentUser, RU_REG_USER_KEY, "MainTimer", "77");
    platform::sys::WriteSettingText(SettingsRoot::LocalMachine, RU_REG_MACHINE_KEY, "GLibrary", "DirectX");
    unsetenv("TALVO_MACHINE_SETTINGS");
    // The player's own file: a channel of this test's own.
    channel = "talvo-player-run-" + std::to_string(getpid());
    platform::sys::UsePresentationSettings(true);
    platform::sys::WriteSettingText(SettingsRoot::CurrentUser, RU_REG_MENU_KEY, "SharedMemory", channel);
    platform::sys::UsePresentationSettings(false);
    // The player's cache and lock folder are the test's own too; its sounds play on no device.
    setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
    setenv("TALVO_LOCK_HOME", scratch.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    // A driver planted in the folder the player is started from, and in a bin below it.
    cwd = scratch / "cwd";
    fs::create_directories(cwd / "bin");
    fs::copy_file(PLANTED_DRIVER, cwd / "gldriver.dll");
    fs::copy_file(PLANTED_DRIVER, cwd / "bin" / "gldriver.dll");
    marker = scratch / "planted-driver-loaded";
    setenv("PLANTED_DRIVER_MARKER", marker.c_str(), 1);

    // The disc cannot be written.
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
      fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    fs::permissions(prefix, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    // A killed player leaves its channel behind: the channel is this test's own, so it goes too.
    if (!channel.empty()) platform::sys::SharedBlock::Remove(channel);
    systest::RemoveScratchFolder(scratch);
  }

  // Started from cwd, by a bare program name, as a shell finds a program along PATH; with said, its
  // stderr goes to that file.
  pid_t Start(const fs::path& said = {}) {
    const std::string program = (prefix / "bin" / "lumbrixview").string();
    std::vector<std::string> args = {"lumbrixview", (prefix / "lumbrix.rmu").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    if (!said.empty())
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t started = 0;
    const int failed = posix_spawn(&started, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : started;
  }

  bool Maps(const std::string& text) const { return ReadAll("/proc/" + std::to_string(pid) + "/maps").find(text) != std::string::npos; }

  fs::path scratch, prefix, cwd, marker;
  std::string channel;
  pid_t pid = -1;
};

TEST_F(RunningPlayer, ShowsTheProjectsWindowAndLoadsItsDriverFromTheDiscOnly) {
  const fs::path userSettings = scratch / "config" / "talvo3d" / "user-settings.db";
  const fs::path machineSettings = prefix / "machine-settings.db";
  const std::string userBefore = ReadAll(userSettings), machineBefore = ReadAll(machineSettings);
  ASSERT_FALSE(userBefore.empty());
  ASSERT_FALSE(machineBefore.empty());
  const auto discBefore = Snapshot(prefix);

  pid = Start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor(pid, [&] {
    int running = 0, holder = 0;
    return SMProbeRunning(&running, channel.c_str(), &holder) && running && holder == pid;
  }));
  std::string window;
  ASSERT_TRUE(WaitFor(pid, [&] {
    window = Output(std::string(XWININFO) + " -name '" + kTitle + "' 2>/dev/null");
    return Field(window, "Width") > 0;
  }));
  EXPECT_EQ(Field(window, "Absolute upper-left X"), 100) << window;
  EXPECT_EQ(Field(window, "Absolute upper-left Y"), 50) << window;
  EXPECT_EQ(Field(window, "Width"), 640) << window;
  EXPECT_EQ(Field(window, "Height"), 480) << window;

  // The world starts on the disc's own driver, by its full path.
  const std::string discDriver = fs::canonical(prefix / "bin" / "gldriver.dll").string();
  ASSERT_TRUE(WaitFor(pid, [&] { return Maps(discDriver); }));
  EXPECT_FALSE(Maps((cwd / "gldriver.dll").string()));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(kill(pid, 0), 0);

  // Its install folder is the user's own; nothing changed on the disc or in the desktop's settings.
  struct stat st {};
  ASSERT_EQ(stat((scratch / "data" / "talvo3d" / "lumbrixview" / "temp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(scratch / "config" / "talvo3d" / "lumbrixview.db"));
  EXPECT_EQ(Snapshot(prefix), discBefore);
  EXPECT_EQ(ReadAll(userSettings), userBefore);
  EXPECT_EQ(ReadAll(machineSettings), machineBefore);
}

// A disc whose bin or plugins folder a team may add names to (2775, its group another user's): a
// member could put a driver of theirs in place of gldriver.dll, which the player loads from bin, or
// a plug-in in plugins. The player once started from them. It starts nothing and says which folder
// and who may add names there (on stderr, where nothing shows a box).
TEST_F(RunningPlayer, StartsNothingFromABinOrPluginsFolderATeamMayAddNamesTo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs another user of the system, which only root can make";
  const systest::ThrowawayUser member((scratch / "member").string());
  ASSERT_TRUE(member.Made()) << "useradd could not make the test's user";
  ASSERT_EQ(chmod(prefix.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((prefix / "plugins").c_str(), 0555), 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (const char* opened : {"bin", "plugins"}) {
    SCOPED_TRACE(opened);
    const fs::path folder = fs::canonical(prefix / opened), said = scratch / (std::string(opened) + "-said.txt");
    ASSERT_EQ(chown(folder.c_str(), 0, member.Gid()), 0);
    ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
    pid = Start(said);
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(WaitFor(pid, [&] { return Maps("gldriver.dll"); })) << "it loaded its driver\n" << ReadAll(said);
    pid = -1;
    EXPECT_NE(ReadAll(said).find("Lumbrix does not start: other users may add names to the folder " +
                                 folder.string() + ": the members of the group " + member.Name() + " (by its mode)."),
              std::string::npos)
        << ReadAll(said);
    ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  }
  unsetenv("QT_QPA_PLATFORM");
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
