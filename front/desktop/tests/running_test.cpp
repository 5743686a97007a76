// The desktop program as users start it: real processes on an X display (run under xvfb-run). A
// second start ends at once and leaves the running one alone; after the desktop was killed a new
// one starts, and nothing of the old one is left in shared memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "linkbox/linkbox.h"
#include "support/desktopscratch.h"

extern char** environ;

namespace {

constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kPollStep = std::chrono::milliseconds(20);

// The desktops a test started and has not seen end; the fixture kills those left at its end.
std::vector<pid_t> g_started;

pid_t StartDesktop() {
  const std::string program = std::string(TALVO_BINARY_DIR) + "/bin/talvo";
  std::vector<std::string> args = {program, "--window", "320x240"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  g_started.push_back(pid);
  return pid;
}

void Reaped(pid_t pid) { std::erase(g_started, pid); }

// Waits for the process to end; its exit code, or -1 when it was killed by a signal or timed out.
int WaitForExit(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      Reaped(pid);
      return -1;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  Reaped(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the channel's header names pid as the running desktop; false when the process ended
// first (or never got there).
bool WaitUntilRunning(pid_t pid) {
  const std::string channel = dktest::ChannelName();
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < until) {
    int running = 0, window = 0;
    if (SMProbeRunning(&running, channel.c_str(), &window) && running && window == pid) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      Reaped(pid);
      return false;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  return false;
}

// The channel's shared-memory objects of the tests' block.
std::vector<std::string> ChannelObjects() {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find(dktest::ChannelName()) != std::string::npos) found.push_back(name);
  }
  return found;
}

// A test that stops half way leaves no desktop running (the channel's files go with the process's
// scratch folder).
class RunningDesktop : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const pid_t pid : g_started) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    g_started.clear();
  }
};

}  // namespace

TEST_F(RunningDesktop, ASecondStartEndsAtOnceAndLeavesTheFirstRunning) {
  const pid_t first = StartDesktop();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitUntilRunning(first));

  const pid_t second = StartDesktop();
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitForExit(second), 1);
  EXPECT_EQ(kill(first, 0), 0);
  EXPECT_TRUE(WaitUntilRunning(first));  // still the desktop the channel names

  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(first), 0);
  EXPECT_TRUE(ChannelObjects().empty());
}

TEST_F(RunningDesktop, AfterTheDesktopWasKilledANewStartSucceeds) {
  const pid_t killed = StartDesktop();
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(WaitUntilRunning(killed));
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  EXPECT_EQ(WaitForExit(killed), -1);

  const pid_t next = StartDesktop();
  ASSERT_GT(next, 0);
  EXPECT_TRUE(WaitUntilRunning(next));
  ASSERT_EQ(kill(next, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(next), 0);
  EXPECT_TRUE(ChannelObjects().empty()) << ChannelObjects().front();
}
