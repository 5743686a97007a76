// The desktop program as users start it: real processes on an X display (run under xvfb-run). A
// second start says why it ends and leaves the running one alone; after the desktop was killed a new
// one starts, and nothing of the old one is left in shared memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "corekit/registry.h"
#include "linkbox/linkbox.h"
#include "worldbench.h"
#include "support/desktopscratch.h"

extern char** environ;

namespace {

constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kPollStep = std::chrono::milliseconds(20);

// The desktops a test started and has not seen end; the fixture kills those left at its end.
std::vector<pid_t> g_started;

// A desktop on the world (the default one for ""), in a small window or over the whole screen;
// with a report descriptor, it is told to write its first frame there.
pid_t StartDesktop(const std::string& world = "", int report = -1, bool fullScreen = false) {
  const std::string program = std::string(TALVO_BINARY_DIR) + "/bin/talvo";
  std::vector<std::string> args = {program};
  if (!fullScreen) args.insert(args.end(), {"--window", "320x240"});
  if (!world.empty()) args.push_back(world);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  if (report >= 0) env.push_back("TALVO_FIRST_FRAME_FD=" + std::to_string(report));
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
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

// Waits until check() holds while pid runs; false when it ended first or the patience ran out.
template <class Check>
bool WaitWhileRunning(pid_t pid, Check check) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < until) {
    if (check()) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      Reaped(pid);
      return false;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  return false;
}

// Waits until the channel's header names pid as the running desktop; false when the process ended
// first (or never got there).
bool WaitUntilRunning(pid_t pid) {
  const std::string channel = dktest::ChannelName();
  return WaitWhileRunning(pid, [&] {
    int running = 0, window = 0;
    return SMProbeRunning(&running, channel.c_str(), &window) && running && window == pid;
  });
}

// The X id of the window with this title; 0 when there is none.
uint32_t WindowId(const std::string& title) {
  std::string out;
  if (FILE* pipe = popen((std::string(XWININFO) + " -name '" + title + "' 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  const size_t at = out.find("Window id: ");
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::strtoul(out.c_str() + at + 11, nullptr, 0));
}

// The X window that has the keyboard; 0 when none could be asked.
uint32_t FocusedWindow() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  uint32_t focus = 0;
  if (!xcb_connection_has_error(connection)) {
    if (xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)) {
      focus = reply->focus;
      std::free(reply);
    }
  }
  xcb_disconnect(connection);
  return focus;
}

// A window's property of one 32-bit value (a window or a number); 0 when it has none.
uint32_t WindowProperty(uint32_t window, const char* name) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  uint32_t value = 0;
  if (!xcb_connection_has_error(connection)) {
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr)) {
      atom = reply->atom;
      std::free(reply);
    }
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr)) {
      if (xcb_get_property_value_length(reply) >= 4) std::memcpy(&value, xcb_get_property_value(reply), 4);
      std::free(reply);
    }
  }
  xcb_disconnect(connection);
  return value;
}

// Whether the process has ended (gone, or a zombie nobody collected yet).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string fields;
  if (!std::getline(stat, fields)) return true;
  const size_t close = fields.rfind(')');
  return close != std::string::npos && close + 2 < fields.size() && fields[close + 2] == 'Z';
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

TEST_F(RunningDesktop, ASecondStartSaysAWorldIsRunningAndLeavesTheFirstRunning) {
  const pid_t first = StartDesktop();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitUntilRunning(first));

  const pid_t second = StartDesktop();
  ASSERT_GT(second, 0);
  // Its box says why no world opens ("A world is already running."); the user's close is a kill here.
  EXPECT_TRUE(WaitWhileRunning(second, [] { return WindowId("TALVO Message") != 0; }));
  kill(second, SIGKILL);
  WaitForExit(second);
  EXPECT_EQ(kill(first, 0), 0);
  EXPECT_TRUE(WaitUntilRunning(first));  // still the desktop the channel names

  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(first), 0);
  EXPECT_TRUE(ChannelObjects().empty());
}

// A world of many icons takes a while to load; a SIGTERM meanwhile ends the program there (the
// event loop does not run before the load is over), without the world ever showing.
TEST_F(RunningDesktop, ASignalEndsALoadInTheMiddle) {
  const std::filesystem::path folder = dktest::FreshFolder("big");
  const std::filesystem::path world = folder / "big.rwq", grey = folder / "grey.bmp";
  worldbench::WriteBmp(grey, 0x808080);
  {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(world.c_str(), "wb"), &std::fclose);
    ASSERT_TRUE(file);
    worldbench::WriteHall(file.get(), 128.0f, grey);
    for (int i = 0; i < 20000; ++i) worldbench::WriteIcon(file.get(), i, grey, 100);
  }
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t desktop = StartDesktop(world.string(), report[1]);
  close(report[1]);
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitUntilRunning(desktop));
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  char said[64] = "";
  EXPECT_EQ(read(report[0], said, sizeof said - 1), 0) << said;  // no first frame
  close(report[0]);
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

// On an X server without a window manager nobody hands out the keyboard: the full-screen desktop
// takes it at start, so keys walk the user before any click.
TEST_F(RunningDesktop, TheFullScreenDesktopHasTheKeyboardAtStart) {
  const pid_t desktop = StartDesktop("", -1, /*fullScreen=*/true);
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitUntilRunning(desktop));
  EXPECT_TRUE(WaitWhileRunning(desktop, [] {
    const uint32_t window = WindowId("TALVO");
    return window != 0 && FocusedWindow() == window;
  }));
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
}

// With hints on, the desktop opens the hints window at start: over the full-screen desktop
// (transient for its window), and it goes when the desktop ends.
TEST_F(RunningDesktop, TheHintsWindowStandsOverTheDesktopAndEndsWithIt) {
  RUSetRegHintNumber(1);
  const pid_t desktop = StartDesktop("", -1, /*fullScreen=*/true);
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitUntilRunning(desktop));
  // The window's name may reach the server before its owner does: wait for both.
  uint32_t hints = 0;
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
    hints = WindowId("Talvo Hints And Tips");
    return hints != 0 && WindowProperty(hints, "WM_TRANSIENT_FOR") != 0;
  }));
  RUSetRegHintNumber(0);
  ASSERT_NE(hints, 0u);
  EXPECT_EQ(WindowProperty(hints, "WM_TRANSIENT_FOR"), WindowId("TALVO"));
  const auto hintsProcess = static_cast<pid_t>(WindowProperty(hints, "_NET_WM_PID"));
  ASSERT_GT(hintsProcess, 0);

  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!Ended(hintsProcess) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(kPollStep);
  EXPECT_TRUE(Ended(hintsProcess));
  if (!Ended(hintsProcess)) kill(hintsProcess, SIGKILL);
}
