// The desktop program as users start it: real processes on an X display (on an X server of its own), with
// and without a window manager. A second start says why it ends and leaves the running one alone;
// after the desktop was killed a new one starts, and nothing of the old one is left in shared memory;
// a load shows its progress from the first picture; a window of a set size shows the world rendered
// for its size from the first picture; a damaged world is named and the default one
// shows; a save past the file size limit says so; the desktop keeps the keyboard when boxes close;
// a new world from the room wizard shows its room and is saved where the user says; the programs
// opened from the menu stay when the desktop ends; a Save As that
// cannot take the world is told above the box that asks again; a save that fails at the end ends the
// desktop only on the user's word; a signal while the end's Save As box asks says the world was not
// saved; a picture that cannot be written beside a saved world is told as such; a full disk is named
// as the folder that is full, and at the end the user can make room and keep the new world; in a
// world past its bound every refused addition is said in a box, and the end offers only what works;
// a program of a bin opened to others is not started, its folder told once.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "corekit/contentbounds.h"
#include "corekit/registry.h"
#include "envkit/driverlist.h"
#include "envkit/installdirs.h"
#include "fileowners.h"
#include "fullfolder.h"
#include "installedbuild.h"
#include "linkbox/linkbox.h"
#include "lockedstore.h"
#include "noticefile.h"
#include "patience.h"
#include "platform/sys/desktop.h"
#include "platform/sys/process.h"
#include "platform/sys/settings.h"
#include "racinguser.h"
#include "recordkit/itemprop.h"
#include "recordkit/tagfile.h"
#include "scratchfolder.h"
#include "swappedlockfolder.h"
#include "worldbench.h"
#include "support/desktopscratch.h"
#include "support/spawnprogram.h"
#include "support/xsession.h"

extern char** environ;

namespace {

using dktest::FirstFrameReport;
using dktest::OpenMenus;
using dktest::WindowId;
using dktest::Xdotool;

using systest::kPatience;
constexpr auto kPollStep = std::chrono::milliseconds(20);

// The desktops a test started and has not seen end; the fixture kills those left at its end.
std::vector<pid_t> g_started;
// How each desktop a wait saw end ended (its wait status), for WaitForExit and a failure to say.
std::map<pid_t, int> g_ended;

// The desktop program at desktop on the world (its install's default one for ""), as StartDesktop
// starts it, with the variables of env (NAME=value) in place of the test's own of those names.
pid_t StartDesktopFrom(const std::string& desktop, const std::string& world, int report, bool fullScreen,
                       const std::string& size, const std::filesystem::path& workingFolder,
                       const std::vector<std::string>& runner, const std::vector<std::string>& ownEnv) {
  const std::string program = runner.empty() ? desktop : runner.front();
  std::vector<std::string> args = runner;
  args.push_back(desktop);
  if (!fullScreen) args.insert(args.end(), {"--window", size});
  if (!world.empty()) args.push_back(world);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string variable = *e;
    const std::string name = variable.substr(0, variable.find('=') + 1);
    if (std::none_of(ownEnv.begin(), ownEnv.end(), [&](const std::string& own) { return own.starts_with(name); }))
      env.push_back(variable);
  }
  env.insert(env.end(), ownEnv.begin(), ownEnv.end());
  if (report >= 0) env.push_back("TALVO_FIRST_FRAME_FD=" + std::to_string(report));
  const pid_t pid = dktest::SpawnProgram(program, std::move(args), std::move(env), [&](posix_spawn_file_actions_t& actions) {
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  });
  if (pid < 0) return -1;
  g_started.push_back(pid);
  g_ended.erase(pid);
  return pid;
}

// A desktop on the world (the default one for ""), in a window of that size (a small one by
// default) or over the whole screen; with a report descriptor, it is told to write its first frame
// there. It starts in the working folder given, else in the test's; through the runner given (a
// program and its arguments, which runs the desktop as its last ones), else by itself.
pid_t StartDesktop(const std::string& world = "", int report = -1, bool fullScreen = false,
                   const std::string& size = "320x240", const std::filesystem::path& workingFolder = {},
                   const std::vector<std::string>& runner = {}) {
  return StartDesktopFrom(std::string(TALVO_BINARY_DIR) + "/bin/talvo", world, report, fullScreen, size,
                          workingFolder, runner, {});
}

void Reaped(pid_t pid, int status = 0) {
  std::erase(g_started, pid);
  g_ended[pid] = status;
}

// How a desktop a wait saw end ended, in words; "" while none did.
std::string HowItEnded(pid_t pid) {
  const auto ended = g_ended.find(pid);
  if (ended == g_ended.end()) return "";
  const int status = ended->second;
  return WIFSIGNALED(status) ? "the desktop was ended by signal " + std::to_string(WTERMSIG(status))
                             : "the desktop ended with " + std::to_string(WEXITSTATUS(status));
}

// Waits for the process to end, doing meanwhile() while it runs; its exit code, or -1 when it was
// killed by a signal or timed out. A process a wait already saw end is told as it ended.
int WaitForExit(pid_t pid, const std::function<void()>& meanwhile = {}) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  if (const auto ended = g_ended.find(pid); ended != g_ended.end())
    return WIFEXITED(ended->second) ? WEXITSTATUS(ended->second) : -1;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      Reaped(pid, status);
      return -1;
    }
    if (meanwhile) meanwhile();
    std::this_thread::sleep_for(kPollStep);
  }
  Reaped(pid, status);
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
      Reaped(pid, status);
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

// The X windows with this title, mapped or not.
std::vector<uint32_t> WindowsNamed(const std::string& title) {
  std::vector<uint32_t> windows;
  if (FILE* pipe = popen((std::string(XWININFO) + " -root -tree 2>/dev/null").c_str(), "r")) {
    char line[1024];
    const std::string named = " \"" + title + "\":";
    while (std::fgets(line, sizeof line, pipe))
      if (std::strstr(line, named.c_str())) windows.push_back(static_cast<uint32_t>(std::strtoul(line, nullptr, 0)));
    pclose(pipe);
  }
  return windows;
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

// The screen's root window.
uint32_t RootWindow() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  uint32_t root = 0;
  if (!xcb_connection_has_error(connection)) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (screens.rem) root = screens.data->root;
  }
  xcb_disconnect(connection);
  return root;
}

// The pixels of an area of a window, row by row, as the server holds them (0xRRGGBB: equal values
// are equal colours); empty when the window could not be read.
std::vector<uint32_t> WindowArea(uint32_t window, int x, int y, int width, int height) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  std::vector<uint32_t> pixels;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (!xcb_connection_has_error(connection)) {
    if (xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
            nullptr)) {
      const int length = xcb_get_image_data_length(reply);
      if (reply->depth >= 24 && static_cast<size_t>(length) >= 4 * count) {
        pixels.resize(count);
        std::memcpy(pixels.data(), xcb_get_image_data(reply), 4 * count);
        for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
      }
      std::free(reply);
    }
  }
  xcb_disconnect(connection);
  return pixels;
}

std::vector<uint32_t> WindowRow(uint32_t window, int x, int y, int width) { return WindowArea(window, x, y, width, 1); }

// While it lives, every window keeps a picture of its own beside what the screen shows (the X
// server's Composite extension, every window of the screen redirected automatically): a window can
// be read as it draws itself, under whatever stands over it. Made before the windows it reads.
class OwnPictures {
 public:
  OwnPictures() : connection(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection)) return;
    // Composite's requests: QueryVersion (0), then RedirectSubwindows (2) of the root, automatic.
    static xcb_extension_t composite = {"Composite", 0};
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &composite);
    if (!extension || !extension->present) return;
    struct {
      uint8_t major, minor;
      uint16_t length;
      uint32_t clientMajor, clientMinor;
    } version = {0, 0, 0, 0, 4};
    iovec parts[4] = {{}, {}, {&version, sizeof version}, {nullptr, 0}};
    const xcb_protocol_request_t askVersion = {2, &composite, 0, 0};
    const unsigned asked = xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &askVersion);
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_wait_for_reply(connection, asked, &error));
    if (error) {
      std::free(error);
      return;
    }
    struct {
      uint8_t major, minor;
      uint16_t length;
      uint32_t window;
      uint8_t update, pad[3];
    } redirect = {0, 0, 0, RootOf(connection), 0, {}};
    parts[2] = {&redirect, sizeof redirect};
    const xcb_protocol_request_t askRedirect = {2, &composite, 2, 1};
    const xcb_void_cookie_t done = {xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &askRedirect)};
    error = xcb_request_check(connection, done);
    working = error == nullptr;
    std::free(error);
  }
  ~OwnPictures() { xcb_disconnect(connection); }  // the redirection ends with the connection
  OwnPictures(const OwnPictures&) = delete;
  OwnPictures& operator=(const OwnPictures&) = delete;
  bool Working() const { return working; }

 private:
  static uint32_t RootOf(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem ? screens.data->root : 0;
  }
  xcb_connection_t* connection;
  bool working = false;
};

// A window's place on the screen and its size, while it is mapped; false when it is not.
bool ShownAt(uint32_t window, int* x, int* y, int* width, int* height) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  bool shown = false;
  if (!xcb_connection_has_error(connection)) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, RootWindow(), 0, 0), nullptr);
    if (attributes && geometry && place && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
      *x = place->dst_x, *y = place->dst_y, *width = geometry->width, *height = geometry->height;
      shown = true;
    }
    std::free(attributes);
    std::free(geometry);
    std::free(place);
  }
  xcb_disconnect(connection);
  return shown;
}

// How many of the window's pixels the screen shows otherwise than the window draws them (another
// window stands over them), out of how many it has; {1, 0} when it cannot be read (not mapped).
// Needs OwnPictures.
std::pair<size_t, size_t> PixelsCovered(uint32_t window) {
  int x = 0, y = 0, width = 0, height = 0;
  if (!ShownAt(window, &x, &y, &width, &height)) return {1, 0};
  const std::vector<uint32_t> own = WindowArea(window, 0, 0, width, height);
  const std::vector<uint32_t> screen = WindowArea(RootWindow(), x, y, width, height);
  if (own.empty() || own.size() != screen.size()) return {1, 0};
  size_t covered = 0;
  for (size_t i = 0; i < own.size(); ++i) covered += own[i] != screen[i];
  return {covered, own.size()};
}

// Whether the window stands above every other over its whole area: the screen shows it as it draws
// itself, but for a few pixels (a text cursor that blinks between the two reads).
bool StandsOnTop(uint32_t window) {
  const auto [covered, all] = PixelsCovered(window);
  return covered * 100 < all;
}

// Asks a window to close as its title bar's close button does (WM_DELETE_WINDOW).
void AskToClose(uint32_t window) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return;
  }
  auto atom = [&](const char* name) {
    xcb_atom_t found = XCB_ATOM_NONE;
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr)) {
      found = reply->atom;
      std::free(reply);
    }
    return found;
  };
  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  xcb_disconnect(connection);
}

// Openbox on the test's display for as long as it lives: a window manager maps windows in its own
// time, reparents them into its frames and hands out the keyboard.
class WindowManager {
 public:
  WindowManager() {
    char program[] = "openbox";
    char noSession[] = "--sm-disable";
    char* argv[] = {program, noSession, nullptr};
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
      pid = -1;
      return;
    }
    // The root names the manager's check window, which names itself, once it runs; a manager ended
    // before on this display leaves the root's name behind, of a window gone.
    running = WaitWhileRunning(pid, [] {
      const uint32_t check = WindowProperty(RootWindow(), "_NET_SUPPORTING_WM_CHECK");
      return check != 0 && WindowProperty(check, "_NET_SUPPORTING_WM_CHECK") == check;
    });
  }
  ~WindowManager() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool Running() const { return running; }

 private:
  pid_t pid = -1;
  bool running = false;
};

// A full-screen desktop started with hints on (its id into desktop), and its hints window once
// ready(window) holds; 0 when it never did.
uint32_t HintsOfNewDesktop(pid_t* desktop, const std::function<bool(uint32_t)>& ready) {
  RUSetRegHintNumber(1);
  *desktop = StartDesktop("", -1, /*fullScreen=*/true);
  uint32_t hints = 0;
  const bool found = *desktop > 0 && WaitUntilRunning(*desktop) && WaitWhileRunning(*desktop, [&] {
    hints = WindowId("Talvo Hints And Tips");
    return hints != 0 && ready(hints);
  });
  RUSetRegHintNumber(0);
  return found ? hints : 0;
}

// A hall of the most icons a world may hold (nearly 12,000) sharing one grey picture, in a fresh folder of the given name; empty when
// it could not be written.
std::filesystem::path BigWorld(const char* name) {
  const std::filesystem::path folder = dktest::FreshFolder(name);
  const std::filesystem::path world = folder / "big.rwq", grey = folder / "grey.bmp";
  worldbench::WriteBmp(grey, 0x808080);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(world.c_str(), "wb"), &std::fclose);
  if (!file) return {};
  worldbench::WriteHall(file.get(), 128.0f, grey);
  // The hall and as many icons as a world may hold.
  for (int i = 0; i < corekit::kMostWorldBlocks - 1; ++i) worldbench::WriteIcon(file.get(), i, grey, 100);
  return world;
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

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The argument the process was started with (its first after the program); "" for none.
std::string FirstArgument(pid_t pid) {
  const std::string cmdline = FileText("/proc/" + std::to_string(pid) + "/cmdline");
  const size_t first = cmdline.find('\0');
  if (first == std::string::npos || first + 1 >= cmdline.size()) return "";
  return cmdline.substr(first + 1, cmdline.find('\0', first + 1) - first - 1);
}

// Waits as WaitWhileRunning does, while the desktop runs.
dktest::Waiter WhileRunning(pid_t desktop) {
  return [desktop](const std::function<bool()>& ready) { return WaitWhileRunning(desktop, ready); };
}

// Opens the desktop's main menu in the middle of its 640 x 480 window, wherever a window manager
// placed that, and chooses in it and its submenus as ChooseInMenus does.
bool MainMenu(pid_t desktop, const std::vector<std::string>& keysByMenu) {
  return dktest::ChooseInMainMenu(WhileRunning(desktop), 320, 240, keysByMenu);
}

// The File menu's item of that key.
bool FileMenu(pid_t desktop, const std::string& key) { return MainMenu(desktop, {"f", key}); }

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
  // Its box says why no world opens ("A world is already running."). SIGTERM meanwhile ends the
  // start as the box's Cancel would (it once left the box waiting for the user).
  EXPECT_TRUE(WaitWhileRunning(second, [] { return WindowId("TALVO Message") != 0; }));
  ASSERT_EQ(kill(second, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(second), 1);
  EXPECT_EQ(kill(first, 0), 0);
  EXPECT_TRUE(WaitUntilRunning(first));  // still the desktop the channel names

  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(first), 0);
  EXPECT_TRUE(ChannelObjects().empty());
}

// A world of many icons takes a while to load; a SIGTERM meanwhile ends the program there (the
// event loop does not run before the load is over), without the world ever showing.
TEST_F(RunningDesktop, ASignalEndsALoadInTheMiddle) {
  const std::filesystem::path world = BigWorld("big");
  ASSERT_FALSE(world.empty());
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
  pid_t desktop = -1;
  // The window's name may reach the server before its owner does: wait for both.
  const uint32_t hints =
      HintsOfNewDesktop(&desktop, [](uint32_t window) { return WindowProperty(window, "WM_TRANSIENT_FOR") != 0; });
  ASSERT_GT(desktop, 0);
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

// A big world's load shows its progress in the window as it goes, with and without a window manager
// (which maps and frames the window in its own time): the splash's box with its bar growing, before
// the world's first frame. The world's record does not say how many items it holds (as a world written by
// another program may not); the bar counts them all the same.
TEST_F(RunningDesktop, ABigWorldsLoadShowsItsBarGrowing) {
  const std::filesystem::path world = BigWorld("progress");
  ASSERT_FALSE(world.empty());
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
    std::unique_ptr<WindowManager> manager;
    if (managed) {
      manager = std::make_unique<WindowManager>();
      ASSERT_TRUE(manager->Running());
    }
    FirstFrameReport report;
    const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "800x600");
    report.CloseChildsEnd();
    ASSERT_GT(desktop, 0);
    // The bar's row (x 200 to 400 at y 135, in the splash's box): how far it is filled, as long as
    // the world has not shown.
    std::set<int> lengths;
    bool shown = false;
    // However long the load takes on a busy machine: the report's pipe also ends with the program.
    while (!shown) {
      shown = report.Shown();
      const uint32_t window = shown ? 0 : WindowId("TALVO");
      const std::vector<uint32_t> row = window ? WindowRow(window, 200, 135, 200) : std::vector<uint32_t>{};
      // The bar runs from the left in its own colour, over the box's; an empty or a full bar is one colour.
      if (!row.empty() && row.front() != row.back()) {
        const auto end = std::find_if(row.begin(), row.end(), [&](uint32_t p) { return p != row.front(); });
        lengths.insert(static_cast<int>(end - row.begin()));
      }
      std::this_thread::sleep_for(kPollStep);
    }
    EXPECT_TRUE(shown);
    EXPECT_GE(lengths.size(), 2u) << "bar lengths seen: " << lengths.size();
    ASSERT_EQ(kill(desktop, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(desktop), 0);
  }
}

// Without a window manager nobody hands the keyboard back when a box that had it closes: the
// desktop takes it back itself, so that keys walk the user again without a click. The box here is
// the hints window, a helper program's dialog that takes the keyboard when it opens.
TEST_F(RunningDesktop, TheDesktopTakesTheKeyboardBackWhenABoxCloses) {
  pid_t desktop = -1;
  const uint32_t hints = HintsOfNewDesktop(&desktop, [](uint32_t window) { return FocusedWindow() == window; });
  ASSERT_GT(desktop, 0);
  ASSERT_NE(hints, 0u);
  AskToClose(hints);
  EXPECT_TRUE(WaitWhileRunning(desktop, [] {
    // On a busy machine the box may still be starting and miss the request: ask again while it stands.
    if (const uint32_t box = WindowId("Talvo Hints And Tips")) {
      AskToClose(box);
      return false;
    }
    const uint32_t window = WindowId("TALVO");
    return window != 0 && FocusedWindow() == window;
  })) << "the keyboard is with window " << FocusedWindow() << ", the desktop's is " << WindowId("TALVO");
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
}

// The user's lock folder is another user's (only the administrator can put one there). A start once
// ended without a word there; it says in a box why it cannot start, and a signal ends it as the
// box's Cancel would. Needs two users, so it runs as root and starts the desktop as a user of the
// test's own, in a home of the test's.
TEST_F(RunningDesktop, ALockFolderAnotherUserHoldsIsSaidInABox) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to act as two users";
  const uid_t user = 3000000 + static_cast<uid_t>(getpid()) * 2 + 1, other = user + 1;
  // A folder of the made-up user's own, not inside this process's private scratch folder, which
  // that user could not enter.
  const std::filesystem::path scratch = systest::MakeScratchFolder("talvo_lockfolder");
  const std::filesystem::path home = scratch / "home";
  std::filesystem::create_directories(home);
  // The user's own settings (new ones) and a copy of the X server's key, where the server has one
  // (a server of the test's own takes local clients without).
  const std::filesystem::path key = scratch / "xauthority";
  const char* const xauthority = std::getenv("XAUTHORITY");
  std::error_code noKey;
  const bool keyed = xauthority && std::filesystem::copy_file(xauthority, key, noKey);
  for (const std::filesystem::path& path : {scratch, home})
    ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
  if (keyed) ASSERT_EQ(lchown(key.c_str(), user, user), 0) << key;
  const std::filesystem::path held = systest::LockFolderIn(home);
  std::filesystem::create_directories(held);
  ASSERT_EQ(chmod(held.c_str(), 0700), 0);
  ASSERT_EQ(chown(held.c_str(), other, other), 0);

  const std::string program = std::string(TALVO_BINARY_DIR) + "/bin/talvo";
  std::vector<std::string> args = {program, "--window", "320x240"};
  std::vector<std::string> env = {"HOME=" + home.string(),
                                  "TALVO_LOCK_HOME=" + home.string(),
                                  "TALVO_USER_SETTINGS=" + (scratch / "user.db").string(),
                                  "TALVO_MACHINE_SETTINGS=" + (scratch / "machine.db").string(),
                                  "XDG_CONFIG_HOME=" + (scratch / "config").string(),
                                  "XDG_DATA_HOME=" + (scratch / "data").string(),
                                  "SDL_AUDIODRIVER=dummy"};
  if (keyed) env.push_back("XAUTHORITY=" + key.string());
  for (const char* kept : {"DISPLAY", "PATH"})
    if (const char* value = std::getenv(kept)) env.push_back(std::string(kept) + "=" + value);
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t desktop = fork();
  ASSERT_GE(desktop, 0);
  if (desktop == 0) {
    if (setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 && setresuid(user, user, user) == 0)
      execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  g_started.push_back(desktop);
  const bool said = WaitWhileRunning(desktop, [] { return WindowId("TALVO") != 0; });
  EXPECT_TRUE(said) << "ended without a box";
  if (said) {
    EXPECT_EQ(kill(desktop, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(desktop), 1);
  }
  systest::RemoveScratchFolder(scratch);
  // Qt's runtime folder for a user without XDG_RUNTIME_DIR (and, here, without a name).
  struct stat st {};
  if (lstat("/tmp/runtime-", &st) == 0 && st.st_uid == user) std::filesystem::remove_all("/tmp/runtime-");
}

// File > Save of a world larger than the user's file size limit ("ulimit -f"): the save fails and
// says so, naming the world file and "File too large"; the desktop goes on with the world as it
// was, and neither the world file nor a half-written temporary is left changed.
TEST_F(RunningDesktop, ASaveOverTheFileSizeLimitSaysSoAndTheDesktopGoesOn) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("sizelimit"));
  const std::string before = FileText(world);
  FirstFrameReport report;
  const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480");
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  const rlimit limit{before.size() / 2, RLIM_INFINITY};
  ASSERT_EQ(prlimit(desktop, RLIMIT_FSIZE, &limit, nullptr), 0);

  // File > Save from the main menu.
  ASSERT_TRUE(FileMenu(desktop, "s"));

  const std::filesystem::path log =
      std::filesystem::path(platform::sys::ShellFolderPath(platform::sys::ShellFolder::Logs)) / "TalvoErr.txt";
  const std::string said = world.string() + ": File too large";
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
    return WindowId("Talvo Message") != 0 && FileText(log).find(said) != std::string::npos;
  })) << FileText(log);
  EXPECT_FALSE(Ended(desktop));
  EXPECT_EQ(FileText(world), before);
  for (const auto& entry : std::filesystem::directory_iterator(world.parent_path()))
    EXPECT_NE(entry.path().extension(), ".wsv") << entry.path();
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
}

// A world given at start that cannot be read as a world (a damaged file) is named in a box with
// what is wrong with it, and the default world shows behind it; the desktop goes on running.
TEST_F(RunningDesktop, ADamagedWorldIsNamedInABoxAndTheDefaultWorldShows) {
  const std::filesystem::path damaged = dktest::FreshFolder("damaged") / "garbage.rwq";
  std::ofstream(damaged, std::ios::binary) << "[WORL]\r\n[MAP][9999999999]0\r\n\x01\x02";
  FirstFrameReport report;
  const pid_t desktop = StartDesktop(damaged.string(), report.child);
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown() && WindowId("Talvo Message") != 0; }));
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
}

// What a running notice program shows: its message file (which it keeps while it stands) as it
// reads it for its window; "" when it shows nothing (it is no notice, or its file is gone).
std::string NoticeShown(pid_t notice) {
  noticebox::Notice read;
  return notice > 0 && noticebox::ReadNoticeFile(FirstArgument(notice), read) == noticebox::NoticeRead::Ok ? read.text
                                                                                                            : "";
}

// The text a notice box on the screen shows; "" when the window is no notice of a running process.
std::string NoticeText(uint32_t box) { return NoticeShown(static_cast<pid_t>(WindowProperty(box, "_NET_WM_PID"))); }

// Waits while the desktop runs until its first frame showed and a notice stands whose text holds
// every one of parts; whether one did. said: what the last notice looked at said.
bool NoticeSaying(pid_t desktop, FirstFrameReport& report, const std::vector<std::string>& parts, std::string& said) {
  return WaitWhileRunning(desktop, [&] {
    const uint32_t box = WindowId("Talvo Message");
    said = box ? NoticeText(box) : "";
    return report.Shown() && std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
             return said.find(part) != std::string::npos;
           });
  });
}

// A damaged world to start on, the user's own desktop world (no argument, as the set-up program
// starts the desktop) or the one given as the argument: a box names the file and what is wrong
// with it, the error log has the same, and the install's default world runs behind the box. With
// autosave on, quitting saves that default world where it came from and leaves the damaged file as
// it was, for the user to mend or replace.
TEST_F(RunningDesktop, ADamagedStartWorldIsNamedKeptAsItWasAndTheDefaultWorldRuns) {
  const dktest::OwnInstallWorlds install;
  const std::string good = FileText(install.world);
  const std::string garbage = "[WORL]\r\n[MAP][9999999999]0\r\n\x01\x02";
  const std::string cut = good.substr(0, good.size() / 2);
  const std::string unknownTag = "The file holds a tag that is not known here.";  // a tag's length cut off, too
  const std::string recordsMissing = ": the file is damaged: ";  // after the file's name
  const struct {
    const char* name;
    std::string bytes;
    bool desktopWorld;  // the user's desktop world, else the argument
    std::string cause;  // what the box says of the file, besides its name
  } cases[] = {
      {"garbage as the user's desktop world", garbage, true, unknownTag},
      {"cut short as the user's desktop world", cut, true, unknownTag},
      {"cut short as the argument", cut, false, unknownTag},
      {"the world block alone as the user's desktop world", good.substr(0, good.find("[LROW]") + 8), true,
       recordsMissing + "37 of its 37 items could not be read"},
      {"a stray byte before an item as the argument", std::string(good).insert(good.find("[ITEM]"), "\x1a"), false,
       recordsMissing},
  };
  const std::filesystem::path log =
      std::filesystem::path(platform::sys::ShellFolderPath(platform::sys::ShellFolder::Logs)) / "TalvoErr.txt";
  RUSetRegAutosave(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path damaged = dktest::FreshFolder("damagedstart") / "mine.rwq";
    std::ofstream(damaged, std::ios::binary) << c.bytes;
    RSSetUserDesktop(c.desktopWorld ? damaged.c_str() : "");
    std::filesystem::remove(std::filesystem::path(install.world).replace_extension(".bmp"));
    const std::string logged = FileText(log);

    FirstFrameReport report;
    const pid_t desktop = StartDesktop(c.desktopWorld ? "" : damaged.string(), report.child);
    report.CloseChildsEnd();
    ASSERT_GT(desktop, 0);
    std::string said;
    EXPECT_TRUE(NoticeSaying(desktop, report, {damaged.string(), c.cause}, said)) << "the box said: " << said;
    EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
      return FileText(log).substr(logged.size()).find(damaged.string()) != std::string::npos;
    })) << FileText(log).substr(logged.size());
    if (kill(desktop, SIGTERM) == 0) EXPECT_EQ(WaitForExit(desktop), 0);
    else ADD_FAILURE() << "the desktop ended by itself";
    EXPECT_EQ(FileText(damaged), c.bytes);
    // The world that ran was the install's default: the shutdown saved it there, with its image.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(install.world).replace_extension(".bmp")));
  }
  RUSetRegAutosave(0);
  RSSetUserDesktop("");
}

namespace {

// Nothing to start on: the install's default world damaged, and the user's own desktop world, a
// damaged file in a fresh folder of that name; the user's world's file.
std::filesystem::path NothingToStartOn(const dktest::OwnInstallWorlds& install, const std::string& folder) {
  const std::string garbage = "[WORL]\r\n[MAP][9999999999]0\r\n\x01\x02";
  std::ofstream(install.world, std::ios::binary | std::ios::trunc) << garbage;
  const std::filesystem::path mine = dktest::FreshFolder(folder) / "mine.rwq";
  std::ofstream(mine, std::ios::binary) << garbage;
  RSSetUserDesktop(mine.c_str());
  return mine;
}

}  // namespace

// Nothing to start on: the user's own world and the install's default world both damaged. The
// user's world is named in a notice, then the end in a box of the desktop's own, which it waits for;
// only the box's answer (or a signal, which cancels it) ends it, with 20, and the notice stays to be
// read.
TEST_F(RunningDesktop, AWorldThatCannotStartIsToldInABoxTheDesktopWaitsFor) {
  const dktest::OwnInstallWorlds install;
  const std::filesystem::path mine = NothingToStartOn(install, "nothingtostart");
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "the box closed");
    const pid_t desktop = StartDesktop();
    ASSERT_GT(desktop, 0);
    uint32_t end = 0, notice = 0;
    EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
      end = WindowId("TALVO Message");
      notice = WindowId("Talvo Message");
      return end != 0 && notice != 0;
    }));
    EXPECT_NE(NoticeText(notice).find(mine.string()), std::string::npos) << NoticeText(notice);
    const auto noticeProgram = static_cast<pid_t>(WindowProperty(notice, "_NET_WM_PID"));
    EXPECT_FALSE(Ended(desktop));
    if (bySignal) kill(desktop, SIGTERM);
    // The box closed by the user, asked again while a busy machine may still be showing it.
    EXPECT_EQ(WaitForExit(desktop, [&] {
                if (!bySignal) AskToClose(end);
              }),
              20);
    EXPECT_GT(noticeProgram, 0);
    EXPECT_FALSE(Ended(noticeProgram));
    // The notice closed by the user, asked again while a busy machine may still be showing it.
    WaitWhileRunning(noticeProgram, [&] {
      if (Ended(noticeProgram)) return true;
      AskToClose(notice);
      return false;
    });
  }
  RSSetUserDesktop("");
}

namespace {

// The processes, not yet ended, that run program.
std::vector<pid_t> Running(const std::filesystem::path& program) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline(entry.path() / "cmdline");  // one that ends meanwhile reads as nothing
    std::string first;
    std::getline(cmdline, first, '\0');
    const auto pid = static_cast<pid_t>(std::stoi(name));
    const std::filesystem::path started = first;
    if (started.lexically_normal() == program.lexically_normal() && !Ended(pid)) found.push_back(pid);
  }
  return found;
}

// The notices standing closed, as the user closes them (their programs ended), once the screen no
// longer shows their windows: a click meant for the desktop meanwhile would reach a notice going.
// Whether they went while the desktop ran.
bool CloseNotices(pid_t desktop) {
  const std::vector<uint32_t> standing = WindowsNamed("Talvo Message");
  for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
  return WaitWhileRunning(desktop, [&] {
    const std::vector<uint32_t> now = WindowsNamed("Talvo Message");
    return std::none_of(standing.begin(), standing.end(),
                        [&](uint32_t window) { return std::find(now.begin(), now.end(), window) != now.end(); });
  });
}

// The desktop start() starts, with what it writes to stderr going into the file said.
pid_t StartDesktopSayingInto(const std::filesystem::path& said, const std::function<pid_t()>& start) {
  const int file = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) return -1;
  const int kept = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  const pid_t desktop = start();
  dup2(kept, STDERR_FILENO);
  close(kept);
  close(file);
  return desktop;
}

// A desktop as StartDesktop starts it, on Qt's off-screen platform, where no box reaches anyone;
// what it writes to stderr goes into the file said.
pid_t StartDesktopWithoutDisplay(const std::filesystem::path& said) {
  const char* const platform = std::getenv("QT_QPA_PLATFORM");
  const std::string before = platform ? platform : "";
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const pid_t desktop = StartDesktopSayingInto(said, [] { return StartDesktop(); });
  if (platform) setenv("QT_QPA_PLATFORM", before.c_str(), 1);
  else unsetenv("QT_QPA_PLATFORM");
  return desktop;
}

}  // namespace

// Without a display a second start once waited for ever on its box "A world is already running.",
// which nobody could see, and said nothing. It says so on stderr and ends at once, with 1; the
// first desktop runs on.
TEST_F(RunningDesktop, WithoutADisplayASecondStartSaysAWorldIsRunningOnStderrAndEnds) {
  const pid_t first = StartDesktop();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitUntilRunning(first));
  const std::filesystem::path said = dktest::FreshFolder("secondstart") / "stderr.txt";
  const pid_t second = StartDesktopWithoutDisplay(said);
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitForExit(second), 1);
  EXPECT_NE(FileText(said).find("talvo: A world is already running."), std::string::npos) << FileText(said);
  EXPECT_TRUE(WaitUntilRunning(first));
  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(first), 0);
}

// Nothing to start on, without a display (Qt's off-screen platform): no box could be answered, so
// the end is told on stderr only and the desktop ends at once, with 20; and the notice naming the
// user's world is not left behind, where nobody could ever close it.
TEST_F(RunningDesktop, WithoutADisplayAWorldThatCannotStartEndsAtOnceAndLeavesNoNoticeRunning) {
  const dktest::OwnInstallWorlds install;
  NothingToStartOn(install, "nodisplay");
  const pid_t desktop = StartDesktopWithoutDisplay(dktest::FreshFolder("nodisplay-stderr") / "stderr.txt");
  ASSERT_GT(desktop, 0);
  EXPECT_EQ(WaitForExit(desktop), 20);
  const std::filesystem::path notices = dktest::Home() / "bin" / "noticebox";
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!Running(notices).empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(kPollStep);
  const std::vector<pid_t> left = Running(notices);
  EXPECT_EQ(left, std::vector<pid_t>{});
  for (const pid_t pid : left) kill(pid, SIGKILL);
  RSSetUserDesktop("");
}

// A big world's load shows its splash from the window's first picture: the box with the world's
// name and its bar, never first the whole-window "No world is open." (which has no box: the
// pixel where the box's edge runs is the background's colour).
TEST_F(RunningDesktop, ABigWorldsSplashShowsFromTheFirstPicture) {
  const std::filesystem::path world = BigWorld("firstpicture");
  ASSERT_FALSE(world.empty());
  FirstFrameReport report;
  const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "800x600");
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  constexpr int kLeft = 150, kBoxEdge = 188, kRow = 135;
  int painted = 0, withoutBox = 0;
  // However long the load takes on a busy machine: the report's pipe also ends with the program.
  while (!report.Shown()) {
    const uint32_t window = WindowId("TALVO");
    const std::vector<uint32_t> row = window ? WindowRow(window, kLeft, kRow, 300) : std::vector<uint32_t>{};
    // Taken before the world's first frame, and painted (an unpainted window is one colour).
    if (!report.Shown() && !row.empty() && std::any_of(row.begin(), row.end(), [&](uint32_t p) { return p != row[0]; })) {
      ++painted;
      if (row[kBoxEdge - kLeft] == row[0]) ++withoutBox;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  EXPECT_TRUE(report.Shown());
  EXPECT_GT(painted, 0);
  EXPECT_EQ(withoutBox, 0) << "of " << painted << " pictures before the world showed";
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
}

namespace {

// Where the window's top-left corner is on the screen; false when it could not be asked.
bool PlaceOnScreen(uint32_t window, int* left, int* top) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool placed = !xcb_connection_has_error(connection) && [&] {
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, RootWindow(), 0, 0), nullptr);
    if (!reply) return false;
    *left = reply->dst_x;
    *top = reply->dst_y;
    std::free(reply);
    return true;
  }();
  xcb_disconnect(connection);
  return placed;
}

// What the screen shows of the window along three rows across it, as the user sees it (a window's
// own pixels may be older than the screen's); empty when it could not be read.
std::vector<uint32_t> RowsShown(uint32_t window, int width, int height) {
  int left = 0, top = 0;
  std::vector<uint32_t> rows;
  if (!PlaceOnScreen(window, &left, &top)) return rows;
  for (const int y : {height / 4, height / 2, 3 * height / 4}) {
    const std::vector<uint32_t> row = WindowRow(RootWindow(), left, top + y, width);
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

// What the screen shows of the whole window, row by row; empty when it could not be read.
std::vector<uint32_t> PictureShown(uint32_t window, int width, int height) {
  int left = 0, top = 0;
  if (!PlaceOnScreen(window, &left, &top)) return {};
  return WindowArea(RootWindow(), left, top, width, height);
}

size_t Colours(const std::vector<uint32_t>& pixels) { return std::set<uint32_t>(pixels.begin(), pixels.end()).size(); }

// Waits until the window shows a picture other than before that holds still for a few looks (a
// frame presented, not the one before it nor one on the way); that picture (the rows look reads),
// or empty.
std::vector<uint32_t> NextStillPicture(pid_t desktop, uint32_t window, int width, int height,
                                       const std::vector<uint32_t>& before,
                                       std::vector<uint32_t> (*look)(uint32_t, int, int) = RowsShown) {
  constexpr int kLooks = 5;
  std::vector<uint32_t> last;
  int still = 0;
  const bool seen = WaitWhileRunning(desktop, [&] {
    std::vector<uint32_t> now = look(window, width, height);
    still = !now.empty() && now == last ? still + 1 : 0;
    last = std::move(now);
    return last != before && still >= kLooks;
  });
  return seen ? last : std::vector<uint32_t>{};
}

// The request files the desktop's helpers have not answered yet, or whose answer it has not applied.
size_t RequestFilesLeft() {
  size_t left = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dktest::Home() / "temp", ignored))
    if (entry.path().extension() == ".tmp") ++left;
  return left;
}

// Gives the keyboard to the window of that title, once it stands, and presses keys there.
bool KeysTo(pid_t desktop, const std::string& title, const std::vector<std::string>& keys) {
  // A window is listed from its making, before it is mapped: focusing it fails until then
  // (BadMatch), and xdotool stops before the keys, so it is asked again.
  return WaitWhileRunning(desktop, [&] {
    const uint32_t window = WindowId(title);
    if (window == 0) return false;
    std::vector<std::string> args = {"windowfocus", "--sync", std::to_string(window), "key", "--delay", "100"};
    args.insert(args.end(), keys.begin(), keys.end());
    return Xdotool(args);
  });
}

// File > New world..., with Next on each of the room wizard's seven pages and Finish on the last;
// whether the desktop applied the wizard's answer.
bool NewWorldThroughTheWizard(pid_t desktop) {
  if (!FileMenu(desktop, "w")) return false;
  for (int page = 1; page <= 7; ++page) {
    const std::string title = "Room Wizard  [Page " + std::to_string(page) + " of 7]" + (page == 1 ? " " : "");
    if (!KeysTo(desktop, title, {"Return"})) return false;
  }
  return WaitWhileRunning(desktop, [] { return Running(dktest::Home() / "bin" / "spacesmith").empty(); }) &&
         WaitWhileRunning(desktop, [] { return RequestFilesLeft() == 0; });
}

constexpr const char* kSaveAsTitle = "Save your Talvo world to a file.";

// Types the world file's path into the Save As box and presses Return.
bool SaveAsIn(pid_t desktop, const std::filesystem::path& world) {
  return KeysTo(desktop, kSaveAsTitle, {"ctrl+a"}) &&
         Xdotool({"type", "--delay", "20", world.string()}) && Xdotool({"key", "Return"});
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The world file holds the room wizard's room (its four walls, floor and ceiling) and names itself.
void ExpectTheNewRoomIn(const std::filesystem::path& world) {
  const std::string file = FileText(world);
  EXPECT_EQ(Occurrences(file, "[SPT][1]1"), 4u) << "walls";
  EXPECT_EQ(Occurrences(file, "[SPT][1]2"), 1u) << "floors";
  EXPECT_EQ(Occurrences(file, "[SPT][1]3"), 1u) << "ceilings";
  EXPECT_NE(file.find("[RWN][" + std::to_string(world.string().size()) + "]" + world.string()), std::string::npos);
}

// The default world as worldshot renders it for a view of that size, row by row (0xRRGGBB); empty
// when it could not.
std::vector<uint32_t> WorldshotPicture(int width, int height) {
  const std::filesystem::path shot = dktest::FreshFolder("worldshot") / "shot.png";
  const std::string program = std::string(TALVO_BINARY_DIR) + "/bin/worldshot";
  if (platform::sys::RunProgramAndWait(program,
                                       {dktest::DefaultWorld().string(), shot.string(), "--width",
                                        std::to_string(width), "--height", std::to_string(height)},
                                       "") != 0)
    return {};
  const QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
  if (image.width() != width || image.height() != height) return {};
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) pixels.push_back(row[x] & 0xFFFFFF);
  }
  return pixels;
}

size_t PixelsThatDiffer(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t differ = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) differ += a[i] != b[i];
  return differ;
}

}  // namespace

// A window of a set size, smaller than the screen, shows from its first picture on the world as it
// is rendered for a view of the window's size, not the top-left corner of the whole screen's view.
TEST_F(RunningDesktop, AWindowShowsTheWorldRenderedForItsSizeFromTheFirstPicture) {
  constexpr int kWidth = 800, kHeight = 600;
  const std::vector<uint32_t> expected = WorldshotPicture(kWidth, kHeight);
  ASSERT_EQ(expected.size(), static_cast<size_t>(kWidth * kHeight));
  FirstFrameReport report;
  const pid_t desktop =
      StartDesktop("", report.child, /*fullScreen=*/false, std::to_string(kWidth) + "x" + std::to_string(kHeight));
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  const uint32_t window = WindowId("TALVO");
  ASSERT_NE(window, 0u);
  const std::vector<uint32_t> shown = NextStillPicture(desktop, window, kWidth, kHeight, {}, PictureShown);
  EXPECT_EQ(PixelsThatDiffer(shown, expected), 0u) << "of " << kWidth * kHeight << " " << HowItEnded(desktop);
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
}

// File > New world..., with the room wizard's pages left as they are: the new world shows its room
// (the walls, floor and ceiling drawn, never a screen of one colour). It has no name: File > Save
// asks for one, and the world saved there holds the room, names its own file and shows it again
// when the desktop starts on it.
TEST_F(RunningDesktop, ANewWorldShowsItsRoomAndIsSavedWhereTheUserSays) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  constexpr int kWidth = 640, kHeight = 480;
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  FirstFrameReport report;
  const pid_t desktop = StartDesktop("", report.child, /*fullScreen=*/false, size);
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  const uint32_t window = WindowId("TALVO");  // the title names no world, before or after
  ASSERT_NE(window, 0u);
  const std::vector<uint32_t> before = NextStillPicture(desktop, window, kWidth, kHeight, {});
  ASSERT_FALSE(before.empty());

  ASSERT_TRUE(NewWorldThroughTheWizard(desktop)) << "the answer was not applied";
  EXPECT_GT(Colours(NextStillPicture(desktop, window, kWidth, kHeight, before)), 1u);
  EXPECT_EQ(WindowId("TALVO"), window);

  // Saved where the user says, through the Save As box that File > Save opens for a world without a name.
  const std::filesystem::path saved = dktest::FreshFolder("newworld") / "Mine.rwq";
  ASSERT_TRUE(FileMenu(desktop, "s"));
  ASSERT_TRUE(SaveAsIn(desktop, saved));
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] {
    return std::filesystem::exists(saved) && Running(dktest::Home() / "bin" / "storepanel").empty() &&
           RequestFilesLeft() == 0;
  }));
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  ExpectTheNewRoomIn(saved);

  FirstFrameReport again;
  const pid_t restarted = StartDesktop(saved.string(), again.child, /*fullScreen=*/false, size);
  again.CloseChildsEnd();
  ASSERT_GT(restarted, 0);
  ASSERT_TRUE(WaitWhileRunning(restarted, [&] { return again.Shown(); }));
  EXPECT_GT(Colours(NextStillPicture(restarted, WindowId("TALVO"), kWidth, kHeight, {})), 1u);
  ASSERT_EQ(kill(restarted, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(restarted), 0);
}

// With autosave on, a new world (one without a file) is kept where the Save As box says when the
// user closes the desktop: the end waits for the box's answer, which a signal cuts short. A desktop
// ended by a signal asks nothing, leaves no box behind and keeps nothing.
TEST_F(RunningDesktop, AtTheEndAutosaveAsksWhereToKeepANewWorld) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::filesystem::path storepanel = dktest::Home() / "bin" / "storepanel";
  RUSetRegAutosave(1);
  enum class End { kAnswered, kSignalWhileAsking, kSignal };
  for (const End end : {End::kAnswered, End::kSignalWhileAsking, End::kSignal}) {
    const bool bySignal = end == End::kSignal;
    SCOPED_TRACE(bySignal ? "SIGTERM" : end == End::kAnswered ? "the window closed" : "SIGTERM while asking");
    const std::filesystem::path kept = dktest::FreshFolder("keptnewworld") / "Kept.rwq";
    FirstFrameReport report;
    const pid_t desktop = StartDesktop("", report.child, /*fullScreen=*/false, "640x480");
    report.CloseChildsEnd();
    ASSERT_GT(desktop, 0);
    ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
    ASSERT_TRUE(NewWorldThroughTheWizard(desktop));
    if (bySignal) {
      ASSERT_EQ(kill(desktop, SIGTERM), 0);
      EXPECT_EQ(WaitForExit(desktop), 0);
      EXPECT_EQ(Running(storepanel), std::vector<pid_t>{});
      EXPECT_FALSE(std::filesystem::exists(kept));
    } else {
      // Asked again while a busy machine may not have taken the request yet.
      EXPECT_TRUE(WaitWhileRunning(desktop, [] {
        if (WindowId(kSaveAsTitle) != 0) return true;
        AskToClose(WindowId("TALVO"));
        return false;
      }));
      if (end == End::kSignalWhileAsking) {
        ASSERT_EQ(kill(desktop, SIGTERM), 0);
        EXPECT_EQ(WaitForExit(desktop), 0);
        EXPECT_FALSE(std::filesystem::exists(kept));
      } else {
        EXPECT_TRUE(SaveAsIn(desktop, kept));
        EXPECT_EQ(WaitForExit(desktop), 0);
        ExpectTheNewRoomIn(kept);
      }
    }
    for (const pid_t left : Running(storepanel)) kill(left, SIGKILL);
  }
  RUSetRegAutosave(0);
}

namespace {

// How a program this process collects (one whose parent has ended) ended, once asked to close its
// window: "closed" when it ended by itself; else what ended it first.
std::string EndOnClosing(pid_t pid, const std::string& title) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended < 0) return "gone before it was closed";  // its parent collected it
    if (ended == pid) return WIFEXITED(status) ? "closed" : "ended by signal " + std::to_string(WTERMSIG(status));
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return "did not close";
    }
    AskToClose(WindowId(title));
    std::this_thread::sleep_for(kPollStep);
  }
}

// Programs a desktop started, which come to this process once the desktop has ended, so that how
// each ends can be read. Those left running at the end are ended, the desktop first.
struct AdoptedPrograms {
  AdoptedPrograms() { adopting = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }
  ~AdoptedPrograms() {
    if (desktop > 0 && waitpid(desktop, nullptr, WNOHANG) == 0) {
      kill(desktop, SIGKILL);
      waitpid(desktop, nullptr, 0);
      Reaped(desktop);
    }
    for (const pid_t pid : pids)
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
  }
  bool adopting = false;
  pid_t desktop = -1;
  std::vector<pid_t> pids;
};

}  // namespace

// The programs the user opens from the desktop's Tools menu to work in (the statement editor, the
// normaliser, the disc builder) are the user's, with whatever they hold that is not saved yet: they
// stay when the desktop ends, and end when the user closes them. (The desktop's helpers and hints go
// with it: see above.)
TEST_F(RunningDesktop, TheProgramsOpenedFromTheMenuStayWhenTheDesktopEnds) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  AdoptedPrograms opened;
  ASSERT_TRUE(opened.adopting);
  const struct {
    const char* program;
    const char* key;  // its entry's in the Tools menu
    const char* title;
  } kOpened[] = {
      {"oxelpad", "o", "OXEL Statement Editor"},
      {"worldpacker", "z", "Talvo Normalizer"},
      {"lumbrixmaker", "l", "Lumbrix - create a TALVO 3D presentation for CD"},
  };
  FirstFrameReport report;
  const pid_t desktop = opened.desktop = StartDesktop("", report.child, /*fullScreen=*/false, "640x480");
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  for (const auto& c : kOpened) {
    ASSERT_TRUE(MainMenu(desktop, {"t", c.key})) << c.program;
    std::vector<pid_t> running;
    ASSERT_TRUE(WaitWhileRunning(desktop, [&] {
      running = Running(dktest::Home() / "bin" / c.program);
      return running.size() == 1 && WindowId(c.title) != 0 && OpenMenus() == 0;
    })) << c.program << " did not open";
    opened.pids.push_back(running.front());
    // Put aside, beside the desktop's window, where it would take the next click for the menu.
    ASSERT_TRUE(Xdotool({"windowmove", "--sync", std::to_string(WindowId(c.title)), "660", "0"})) << c.program;
  }

  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  for (size_t i = 0; i < opened.pids.size(); ++i)
    EXPECT_EQ(EndOnClosing(opened.pids[i], kOpened[i].title), "closed")
        << kOpened[i].program << " went with the desktop";
}

// The install's bin opened to every user while the desktop runs: anyone could put a program of
// theirs in place of deskprefs, which Tools > TALVO setup... would start as the user. It is not
// started: a box names it, the folder and who may write there, and then the desktop's own box says
// it could not be started. That word comes as a notice, whose window is a program of the same bin:
// it is shown in the desktop's box without a second box about the folder (once three boxes, the
// folder told twice). Quick edit..., whose editor is not installed, tells the folder too. Closed
// again, the folder starts the program.
TEST_F(RunningDesktop, AProgramOfABinOpenedToOthersIsNotStartedAndTheFolderIsToldOnce) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::filesystem::path scratch = dktest::FreshFolder("openedbin"), install = scratch / "install";
  ASSERT_EQ(systest::InstallBuildInto(install, scratch / "installing"), "");
  const std::filesystem::path bin = std::filesystem::canonical(install / "bin");
  const std::filesystem::path said = scratch / "stderr.txt";
  FirstFrameReport report;
  const pid_t desktop = StartDesktopSayingInto(said, [&] {
    return StartDesktopFrom((bin / "talvo").string(), (install / "worlds/TALVO480/desktop480.rwq").string(),
                            report.child, /*fullScreen=*/false, "640x480", {}, {},
                            {"TALVO_MACHINE_SETTINGS=" + (install / "machine-settings.db").string()});
  });
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); })) << FileText(said);

  ASSERT_EQ(chmod(bin.c_str(), 0777), 0);
  ASSERT_TRUE(MainMenu(desktop, {"t", "t"}));
  ASSERT_TRUE(WaitWhileRunning(desktop, [] { return WindowId("Unsafe program folder") != 0; })) << FileText(said);
  const uint32_t folderBox = WindowId("Unsafe program folder");
  ASSERT_TRUE(KeysTo(desktop, "Unsafe program folder", {"Return"}));
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] {
    const uint32_t next = WindowId("Unsafe program folder");
    return WindowId("TALVO Message") != 0 || (next != 0 && next != folderBox);
  })) << FileText(said);
  EXPECT_NE(WindowId("TALVO Message"), 0u) << "another box about the folder came first";
  const std::string told = FileText(said);
  const std::string refusal = " is not started: other users may add names to the folder " + bin.string() + ": every user";
  EXPECT_NE(told.find((bin / "deskprefs").string() + refusal), std::string::npos) << told;
  EXPECT_EQ(told.find(refusal), told.rfind(refusal)) << "the folder was told more than once:\n" << told;
  EXPECT_TRUE(Running(bin / "deskprefs").empty());
  ASSERT_TRUE(KeysTo(desktop, "TALVO Message", {"Return"}));

  ASSERT_EQ(chmod(bin.c_str(), 0755), 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [] { return OpenMenus() == 0 && WindowId("TALVO Message") == 0; }));
  ASSERT_TRUE(MainMenu(desktop, {"t", "t"}));
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] { return !Running(bin / "deskprefs").empty(); })) << FileText(said);
  for (const pid_t sheet : Running(bin / "deskprefs")) kill(sheet, SIGTERM);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return Running(bin / "deskprefs").empty(); }));

  ASSERT_EQ(chmod(bin.c_str(), 0777), 0);
  // Quick edit... on the icon left of the doorway: its editor is no program of the install, which
  // anyone could now put there. The folder is told as for the programs that are there, where "The
  // program or document was not found." alone once came.
  const std::string view = std::to_string(WindowId("TALVO"));
  ASSERT_TRUE(dktest::ChooseInMenus(WhileRunning(desktop),
                                    {"mousemove", "--window", view, "--sync", "50", "250", "click", "1", "click", "3"},
                                    {"q"}));
  ASSERT_TRUE(WaitWhileRunning(desktop, [] {
    return WindowId("Unsafe program folder") != 0 || WindowId("TALVO Message") != 0;
  })) << FileText(said);
  ASSERT_NE(WindowId("Unsafe program folder"), 0u) << "only: " << FileText(said);
  EXPECT_NE(FileText(said).find((bin / "fastpad").string() + refusal), std::string::npos) << FileText(said);
  ASSERT_TRUE(KeysTo(desktop, "Unsafe program folder", {"Return"}));
  ASSERT_TRUE(KeysTo(desktop, "TALVO Message", {"Return"}));  // and that it is not there

  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
}

namespace {

std::filesystem::path ErrorLog() {
  return std::filesystem::path(platform::sys::ShellFolderPath(platform::sys::ShellFolder::Logs)) / "TalvoErr.txt";
}

}  // namespace

// SIGTERM while the fatal end's box waits for OK (nothing to start on): the box closes unanswered
// and the desktop ends with the fatal end's 20, having said on stderr and in the error log what the
// box said and that the signal closed it. Full screen under a window manager, as users run it.
TEST_F(RunningDesktop, ASignalClosesTheFatalEndsBoxAndTheDesktopSaysWhyAndEnds) {
  const WindowManager manager;
  ASSERT_TRUE(manager.Running());
  const dktest::OwnInstallWorlds install;
  NothingToStartOn(install, "fatalsignal");
  const std::string logged = FileText(ErrorLog());
  const std::filesystem::path said = dktest::FreshFolder("fatalsignal-stderr") / "stderr.txt";
  const pid_t desktop = StartDesktopSayingInto(said, [] { return StartDesktop("", -1, /*fullScreen=*/true); });
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [] { return WindowId("TALVO Message") != 0; }));
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 20);
  const std::string told = FileText(said);
  EXPECT_NE(told.find(install.world.string()), std::string::npos) << told;
  EXPECT_NE(told.find("TALVO cannot go on and will close."), std::string::npos) << told;
  EXPECT_NE(told.find("SIGTERM closed the box \"TALVO Message\" unanswered"), std::string::npos) << told;
  const std::string added = FileText(ErrorLog()).substr(logged.size());
  const size_t entry = added.find("TALVO cannot go on and will close.");
  ASSERT_NE(entry, std::string::npos) << added;
  EXPECT_NE(added.find("SIGTERM closed the box", entry), std::string::npos) << added;
  RSSetUserDesktop("");
}

// SIGTERM with autosave on and a save that fails (a pipe put in the world's place after the
// load): the end opens no box, neither a notice nor, where the notice program cannot start, a box
// of its own, and waits for nobody. It says on stderr and in the error log that the world was not
// saved and why, and ends with 0.
TEST_F(RunningDesktop, ASignalsAutosaveThatFailsSaysWhyOnStderrAndEnds) {
  const struct {
    const char* name;
    bool notices;  // the notice program is there
  } cases[] = {{"the notice program there", true}, {"no notice program", false}};
  RUSetRegAutosave(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.notices) dktest::RemoveProgram("noticebox");
    const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("signalsave"));
    const std::filesystem::path blocked = world;
    const std::string logged = FileText(ErrorLog());
    const std::filesystem::path said = dktest::FreshFolder("signalsave-stderr") / "stderr.txt";
    FirstFrameReport report;
    const pid_t desktop =
        StartDesktopSayingInto(said, [&] { return StartDesktop(world.string(), report.child); });
    report.CloseChildsEnd();
    ASSERT_GT(desktop, 0);
    ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
    std::filesystem::rename(world, std::filesystem::path(world).concat(".moved"));
    ASSERT_EQ(mkfifo(blocked.c_str(), 0600), 0);
    ASSERT_EQ(kill(desktop, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(desktop), 0);
    const std::string told = FileText(said);
    EXPECT_NE(told.find("The world could not be saved."), std::string::npos) << told;
    EXPECT_NE(told.find(blocked.string() + ": not a plain file"), std::string::npos) << told;
    const std::string added = FileText(ErrorLog()).substr(logged.size());
    const size_t entry = added.find("The world could not be saved.");
    ASSERT_NE(entry, std::string::npos) << added;
    EXPECT_NE(added.find(blocked.string(), entry), std::string::npos) << added;
    EXPECT_EQ(Running(dktest::Home() / "bin" / "noticebox"), std::vector<pid_t>{});
    if (!c.notices) dktest::RestoreProgram("noticebox");
  }
  RUSetRegAutosave(0);
}

namespace {

// What the running Save As box was started with: its request file's target, and the failure it is
// to say above its chooser ([INA] and [CMD], one line each; "\n" for none). Empty when not exactly
// one box runs.
struct Offered {
  std::string target;
  std::string note;
};
Offered OfferedRecord() {
  const std::vector<pid_t> boxes = Running(dktest::Home() / "bin" / "storepanel");
  if (boxes.size() != 1) return {};
  CItemProp record;
  record.IPInitialise();
  if (!FFLoadItemProp(FirstArgument(boxes[0]).c_str(), &record)) return {};
  return {record.target, std::string(record.title) + "\n" + record.command};
}
std::string OfferedTarget() { return OfferedRecord().target; }

bool SaysAll(const std::string& text, const std::vector<std::string>& parts) {
  return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return text.find(part) != std::string::npos; });
}

// Whether a notice standing on the screen says every one of parts.
bool ANoticeSays(const std::vector<std::string>& parts) {
  const std::vector<pid_t> notices = Running(dktest::Home() / "bin" / "noticebox");
  return std::any_of(notices.begin(), notices.end(),
                     [&](pid_t notice) { return SaysAll(NoticeShown(notice), parts); });
}

// The window that says every one of parts: a notice, or the Save As box asked to say it above its
// chooser; 0 while none does.
uint32_t WindowTelling(const std::vector<std::string>& parts) {
  for (const uint32_t notice : WindowsNamed("Talvo Message"))
    if (SaysAll(NoticeText(notice), parts)) return notice;
  if (const uint32_t box = WindowId(kSaveAsTitle); box && SaysAll(OfferedRecord().note, parts)) return box;
  return 0;
}

constexpr const char* kEndBox = "TALVO Message";  // the end's box, when a save fails

// Closes the desktop's window until a window of one of these titles stands (asked again while a
// busy machine may not have taken the close yet); whether one did.
bool CloseUntil(pid_t desktop, const std::vector<std::string>& titles) {
  return WaitWhileRunning(desktop, [&] {
    if (std::any_of(titles.begin(), titles.end(), [](const std::string& title) { return WindowId(title) != 0; }))
      return true;
    AskToClose(WindowId("TALVO"));
    return false;
  });
}

// The end's Save As box for a world its file cannot take: the window closed, and Save As...
// chosen (the first button: Return) where the end's box asks how to go on; whether it stands.
bool EndsSaveAsBox(pid_t desktop) {
  if (!CloseUntil(desktop, {kEndBox, kSaveAsTitle})) return false;
  if (WindowId(kSaveAsTitle) == 0 && !KeysTo(desktop, kEndBox, {"Return"})) return false;
  return WaitWhileRunning(desktop, [] { return WindowId(kSaveAsTitle) != 0; });
}

// Closes the desktop's window until its end's box asks how to go on with the world not saved: what
// the desktop said on stderr (the file said) by then; "" when it ended, or never asked.
std::string EndsBoxAsking(pid_t desktop, const std::filesystem::path& said) {
  const auto asks = [&] { return FileText(said).find("TALVO is closing") != std::string::npos; };
  return CloseUntil(desktop, {kEndBox}) && WaitWhileRunning(desktop, asks) ? FileText(said) : "";
}

// Save As... chosen in the end's box: the file the Save As box offers, once it stands; "" when it
// never did.
std::filesystem::path EndsSaveAsOffer(pid_t desktop) {
  const bool offers = KeysTo(desktop, kEndBox, {"alt+s"}) &&
                      WaitWhileRunning(desktop, [] { return WindowId(kSaveAsTitle) != 0 && !OfferedTarget().empty(); });
  return offers ? OfferedTarget() : "";
}

std::string NamesItself(const std::filesystem::path& world) {
  return "[RWN][" + std::to_string(world.string().size()) + "]" + world.string();
}

constexpr const char* kFull = "is full (No space left on device)";

// The full folder as the desktop names it: TALVO's temp folder, the desktop process's own in it.
std::string FullTempFolder() { return "TALVO's temp folder " + (dktest::Home() / "temp").string() + "/p"; }

// A desktop on the world in a 640 x 480 window, its stderr going into said, once it showed the
// world's first frame; -1 when it did not get there.
pid_t DesktopShowing(const std::filesystem::path& world, const std::filesystem::path& said) {
  FirstFrameReport report;
  const pid_t desktop = StartDesktopSayingInto(
      said, [&] { return StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480"); });
  report.CloseChildsEnd();
  return desktop > 0 && WaitWhileRunning(desktop, [&] { return report.Shown(); }) ? desktop : -1;
}

// A world's folder restored from a backup under the running world: moved aside, and a copy of it
// put in its place.
void RestoreFromABackup(const std::filesystem::path& folder) {
  const std::filesystem::path aside = std::filesystem::path(folder).concat(".moved");
  std::filesystem::rename(folder, aside);
  std::filesystem::copy(aside, folder, std::filesystem::copy_options::recursive);
}

// A desktop whose stderr goes into said, with a new world from the room wizard; -1 when it did not
// get there.
pid_t DesktopWithANewWorld(const std::filesystem::path& said) {
  FirstFrameReport report;
  const pid_t desktop = StartDesktopSayingInto(
      said, [&] { return StartDesktop("", report.child, /*fullScreen=*/false, "640x480"); });
  report.CloseChildsEnd();
  const bool ready = desktop > 0 && WaitWhileRunning(desktop, [&] { return report.Shown(); }) &&
                     NewWorldThroughTheWizard(desktop);
  return ready ? desktop : -1;
}

}  // namespace

// File > Save of a world whose folder takes no new files (its permissions read-only, "chmod a-w"):
// the save cannot make its new file beside the world, and the box and the error log name the folder
// and that it refuses new files, not the world's file with the system's "Permission denied". The
// world's file stays as it was, and the desktop goes on. The superuser, whom permissions do not
// stop, runs the desktop without that power.
TEST_F(RunningDesktop, ASaveInAFolderThatTakesNoNewFilesNamesTheFolder) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  std::vector<std::string> runner;
  if (geteuid() == 0) {
    const std::string setpriv = platform::sys::FindProgram("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "no setpriv to run the desktop bound by permissions";
    runner = {setpriv, "--bounding-set", "-dac_override,-dac_read_search", "--"};
  }
  const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("readonlyfolder"));
  const std::filesystem::path folder = world.parent_path();
  const std::string before = FileText(world);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  FirstFrameReport report;
  const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480", {}, runner);
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  const std::string logged = FileText(ErrorLog());
  ASSERT_TRUE(FileMenu(desktop, "s"));
  const std::string said = "The folder " + folder.string() + " refuses new files (Permission denied)";
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
    return ANoticeSays({"The world could not be saved.", said});
  })) << FileText(ErrorLog()).substr(logged.size());
  const std::string added = FileText(ErrorLog()).substr(logged.size());
  EXPECT_NE(added.find(said), std::string::npos) << added;
  EXPECT_EQ(added.find(world.string() + ": Permission denied"), std::string::npos) << added;
  EXPECT_FALSE(Ended(desktop));
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(FileText(world), before);
  for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
}

// A world marked read-only, saved as: while it runs (File > Save as...) and at the end (autosave on,
// the window closed, Save As... chosen in the end's box), under a window manager. The box offers
// another file than the world's own; choosing the read-only file all the same is refused in the box,
// which asks again; a file the save then fails on (one in a folder whose disk is full) is
// told at once with the cause, in a window that stands above every other over its whole area (a
// notice opened beside the box that asks again stood under it), and the box asks again; the next
// file takes the world. The read-only file stays as it was.
TEST_F(RunningDesktop, ASaveAsThatCannotTakeTheWorldIsToldAboveTheBoxThatAsksAgain) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const OwnPictures pictures;
  if (!pictures.Working()) GTEST_SKIP() << "the X server keeps no pictures of windows (no Composite)";
  const WindowManager manager;
  ASSERT_TRUE(manager.Running());
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "at the end" : "while the world runs");
    const std::filesystem::path folder = dktest::FreshFolder("readonlysaveas");
    const std::filesystem::path world = dktest::CopyDefaultWorld(folder);
    std::filesystem::permissions(world, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
    const std::string before = FileText(world);
    const std::filesystem::path full = folder / "full";
    std::filesystem::create_directory(full);
    systest::FullFolder disk(full);
    disk.Fill();
    if (!disk.Why().empty()) GTEST_SKIP() << disk.Why();
    const std::filesystem::path blocked = full / "Blocked.rwq", kept = folder / "Kept.rwq";
    RUSetRegAutosave(atTheEnd ? 1 : 0);
    FirstFrameReport report;
    const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480");
    report.CloseChildsEnd();
    ASSERT_GT(desktop, 0);
    ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
    if (atTheEnd) {
      ASSERT_TRUE(EndsSaveAsBox(desktop));
    } else {
      ASSERT_TRUE(FileMenu(desktop, "a"));
      ASSERT_TRUE(WaitWhileRunning(desktop, [] { return WindowId(kSaveAsTitle) != 0; }));
    }
    const std::string offered = OfferedTarget();
    EXPECT_FALSE(offered.empty());
    EXPECT_NE(std::filesystem::path(offered), world) << "the box offers the file the save refuses";

    // The read-only file, chosen all the same: the box says why and asks again.
    ASSERT_TRUE(SaveAsIn(desktop, world));
    ASSERT_TRUE(KeysTo(desktop, "Talvo", {"Return"}));
    ASSERT_TRUE(WaitWhileRunning(desktop, [] { return WindowId("Talvo") == 0 && WindowId(kSaveAsTitle) != 0; }))
        << "no box asks again";

    // A file the save fails on: told with its cause, above everything, and asked again.
    const std::string logged = FileText(ErrorLog());
    ASSERT_TRUE(SaveAsIn(desktop, blocked));
    const std::vector<std::string> told = {"The world could not be saved.", "The folder " + full.string() + " " + kFull};
    uint32_t telling = 0;
    ASSERT_TRUE(WaitWhileRunning(desktop, [&] {
      telling = WindowTelling(told);
      int x, y, width, height;
      return telling != 0 && ShownAt(telling, &x, &y, &width, &height) && WindowId(kSaveAsTitle) != 0 &&
             ShownAt(WindowId(kSaveAsTitle), &x, &y, &width, &height) && OfferedTarget() != "";
    })) << "no box asks again, or nothing says why: " << FileText(ErrorLog()).substr(logged.size());
    const auto [covered, all] = PixelsCovered(telling);
    EXPECT_TRUE(StandsOnTop(telling)) << covered << " of the " << all << " pixels of the window that says why ("
                                      << (telling == WindowId(kSaveAsTitle) ? "the box" : "a notice")
                                      << ") are covered";
    EXPECT_NE(FileText(ErrorLog()).substr(logged.size()).find(told[1]), std::string::npos);
    ASSERT_TRUE(CloseNotices(desktop));

    ASSERT_TRUE(SaveAsIn(desktop, kept));
    if (atTheEnd) {
      EXPECT_EQ(WaitForExit(desktop), 0);
    } else {
      ASSERT_TRUE(WaitWhileRunning(desktop, [&] {
        return std::filesystem::exists(kept) && Running(dktest::Home() / "bin" / "storepanel").empty();
      }));
      ASSERT_EQ(kill(desktop, SIGTERM), 0);
      EXPECT_EQ(WaitForExit(desktop), 0);
    }
    EXPECT_NE(FileText(kept).find(NamesItself(kept)), std::string::npos);
    EXPECT_EQ(FileText(world), before);
    EXPECT_FALSE(std::filesystem::exists(blocked));
    for (const pid_t left : Running(dktest::Home() / "bin" / "storepanel")) kill(left, SIGKILL);
  }
  RUSetRegAutosave(0);
}

// SIGTERM while the end's Save As box asks where to keep the world (a new world, and a world marked
// read-only): the desktop ends with 0 and says on stderr and in the error log that the world was not
// saved, and that the signal ended the asking.
TEST_F(RunningDesktop, ASignalWhileTheEndsSaveAsBoxAsksSaysTheWorldWasNotSaved) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  RUSetRegAutosave(1);
  for (const bool newWorld : {true, false}) {
    SCOPED_TRACE(newWorld ? "a new world" : "a world marked read-only");
    std::string world;
    if (!newWorld) {
      world = dktest::CopyDefaultWorld(dktest::FreshFolder("signalsaveas")).string();
      std::filesystem::permissions(world, std::filesystem::perms::owner_read);
    }
    const std::string logged = FileText(ErrorLog());
    const std::filesystem::path said = dktest::FreshFolder("signalsaveas-stderr") / "stderr.txt";
    FirstFrameReport report;
    const pid_t desktop = StartDesktopSayingInto(
        said, [&] { return StartDesktop(world, report.child, /*fullScreen=*/false, "640x480"); });
    report.CloseChildsEnd();
    ASSERT_GT(desktop, 0);
    ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
    if (newWorld) ASSERT_TRUE(NewWorldThroughTheWizard(desktop));
    ASSERT_TRUE(EndsSaveAsBox(desktop));
    ASSERT_EQ(kill(desktop, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(desktop), 0);
    const std::string told = FileText(said);
    EXPECT_NE(told.find("The world was not saved."), std::string::npos) << told;
    EXPECT_NE(told.find("SIGTERM"), std::string::npos) << told;
    if (!newWorld) EXPECT_NE(told.find(world), std::string::npos) << told;
    const std::string added = FileText(ErrorLog()).substr(logged.size());
    EXPECT_NE(added.find("The world was not saved."), std::string::npos) << added;
    for (const pid_t left : Running(dktest::Home() / "bin" / "storepanel")) kill(left, SIGKILL);
  }
  RUSetRegAutosave(0);
}

// File > Save where the world's picture cannot be written beside it (a folder, or a picture marked
// read-only, at its name, or a file size limit with room for the world but not the picture): the
// world file is replaced all the same, and the notice says the world was saved and why its picture
// was not, never that the world could not be saved.
TEST_F(RunningDesktop, APictureThatCannotBeWrittenIsToldAndTheWorldIsSaved) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  enum class At { kFolder, kReadOnly, kNoRoom };
  for (const At at : {At::kFolder, At::kReadOnly, At::kNoRoom}) {
    SCOPED_TRACE(at == At::kFolder ? "a folder at the picture's name"
                 : at == At::kReadOnly ? "a picture marked read-only" : "room for the world but not the picture");
    const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("picturenotwritten"));
    const std::filesystem::path picture = std::filesystem::path(world).replace_extension(".bmp");
    std::filesystem::remove(picture);
    if (at == At::kFolder) {
      std::filesystem::create_directory(picture);
    } else if (at == At::kReadOnly) {
      std::ofstream(picture) << "an old picture";
      std::filesystem::permissions(picture, std::filesystem::perms::owner_read);
    }
    struct stat was {};
    ASSERT_EQ(stat(world.c_str(), &was), 0);
    const std::string logged = FileText(ErrorLog());
    FirstFrameReport report;
    const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480");
    report.CloseChildsEnd();
    ASSERT_GT(desktop, 0);
    ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
    if (at == At::kNoRoom) {
      // The saved world is about as large as the file it came from; its picture is several times that.
      const rlimit limit{static_cast<rlim_t>(was.st_size) * 2, RLIM_INFINITY};
      ASSERT_EQ(prlimit(desktop, RLIMIT_FSIZE, &limit, nullptr), 0);
    }
    ASSERT_TRUE(FileMenu(desktop, "s"));
    EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
      return ANoticeSays({"The world was saved, but its picture could not be written.", picture.string()});
    })) << FileText(ErrorLog()).substr(logged.size());
    ASSERT_EQ(kill(desktop, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(desktop), 0);
    struct stat now {};
    ASSERT_EQ(stat(world.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, was.st_ino) << "the world file was not replaced";
    EXPECT_EQ(FileText(ErrorLog()).substr(logged.size()).find("The world could not be saved."), std::string::npos);
  }
}

// The same at the end's autosave (the window closed): the world is saved, and the notice that says
// its picture was not stays for the user to read after the desktop has ended.
TEST_F(RunningDesktop, APictureTheEndsSaveCannotWriteIsToldAfterTheEnd) {
  const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("endpicture"));
  const std::filesystem::path picture = std::filesystem::path(world).replace_extension(".bmp");
  std::filesystem::remove(picture);
  std::filesystem::create_directory(picture);
  struct stat was {};
  ASSERT_EQ(stat(world.c_str(), &was), 0);
  RUSetRegAutosave(1);
  FirstFrameReport report;
  const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480");
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  // Asked again while a busy machine may not have taken the close yet, until the window is gone.
  EXPECT_TRUE(WaitWhileRunning(desktop, [] {
    const uint32_t window = WindowId("TALVO");
    if (window == 0) return true;
    AskToClose(window);
    return false;
  }) || Ended(desktop));
  EXPECT_EQ(WaitForExit(desktop), 0);
  EXPECT_TRUE(ANoticeSays({"The world was saved, but its picture could not be written.", picture.string()}))
      << "the end's notice went with the desktop";
  for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
  struct stat now {};
  ASSERT_EQ(stat(world.c_str(), &now), 0);
  EXPECT_NE(now.st_ino, was.st_ino) << "the world file was not replaced";
  RUSetRegAutosave(0);
}

// A backup put back with mv over the running world is none of the session's: File > Save keeps it
// beside the world, as itself, under "<world>.~1~" before the world takes its place, and a notice
// says where. Another one moved in before the end that a signal starts (autosave on) is kept as
// "<world>.~2~", which stderr says too, not only the error log.
TEST_F(RunningDesktop, AFileThatTookTheWorldsPlaceIsKeptAndToldAtFileSaveAndAtTheSignalsSave) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::filesystem::path folder = dktest::FreshFolder("movedin");
  const std::filesystem::path world = dktest::CopyDefaultWorld(folder);
  const auto moveIn = [&](const std::string& bytes) {
    std::ofstream(folder / "backup", std::ios::binary) << bytes;
    std::filesystem::rename(folder / "backup", world);
  };
  RUSetRegAutosave(1);
  const std::filesystem::path said = dktest::FreshFolder("movedin-stderr") / "stderr.txt";
  FirstFrameReport report;
  const pid_t desktop = StartDesktopSayingInto(
      said, [&] { return StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480"); });
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  moveIn("a backup of the world");
  ASSERT_TRUE(FileMenu(desktop, "s"));
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
    return ANoticeSays({"The world was saved, and a file found in its place was kept beside it.",
                        world.string() + ": another file stood in place of the file loaded: it is kept as " +
                            world.string() + ".~1~."});
  }));
  EXPECT_EQ(FileText(world.string() + ".~1~"), "a backup of the world");
  moveIn("another backup");
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  RUSetRegAutosave(0);
  for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
  EXPECT_EQ(FileText(world.string() + ".~2~"), "another backup");
  const std::string told = FileText(said);
  EXPECT_NE(told.find("The world was saved, and a file found in its place was kept beside it.\n" + world.string() +
                      ": another file stood in its place, neither loaded nor saved here: it is kept as " +
                      world.string() + ".~2~."),
            std::string::npos)
      << told;
  EXPECT_NE(FileText(world), "another backup");
}

// In a team folder that others may write, another member renames a file of theirs, open to all,
// over the user's private world right after File > Save put it in place. The end that follows
// (autosave on, a signal) saves the world as private as it was loaded, its picture too; the
// member's file stays theirs, beside it.
TEST_F(RunningDesktop, AnotherUsersRenameAfterFileSaveNeverWidensTheWorldAtTheEnd) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("racedsave"));
  const std::filesystem::path team = world.parent_path();
  ASSERT_EQ(chmod(team.c_str(), 0777), 0);
  const std::filesystem::path picture = std::filesystem::path(world).replace_extension(".bmp");
  ASSERT_EQ(chmod(world.c_str(), 0600), 0);
  const std::string name = world.filename().string();
  systest::RacingUser member(
      team, name, IN_MOVED_TO, [name](int folder) { renameat(folder, ".theirs", folder, name.c_str()); },
      [](int folder) { systest::MakeFileAt(folder, ".theirs", 0666, "theirs"); });
  ASSERT_TRUE(member.Ready());
  RUSetRegAutosave(1);
  FirstFrameReport report;
  const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480");
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  ASSERT_TRUE(member.Arm());
  ASSERT_TRUE(FileMenu(desktop, "s"));
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] { return !std::filesystem::exists(team / ".theirs"); }));
  EXPECT_TRUE(member.Acted());
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  RUSetRegAutosave(0);
  for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
  for (const std::filesystem::path& file : {world, picture}) {
    struct stat st {};
    ASSERT_EQ(lstat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_uid, geteuid()) << file;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << file << std::oct << " " << (st.st_mode & 07777);
  }
  int theirs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(team))
    if (entry.is_regular_file() && FileText(entry.path()) == "theirs") ++theirs;
  EXPECT_EQ(theirs, 1) << "the member's file was not kept beside the world";
}

// In a team folder (setgid, 2775) another member replaced the user's world, 0640, with a copy of
// their own open to all before the user started it. A notice says whose the file is, and File >
// Save writes the world and its picture no wider than the user's umask allows, in the folder's
// group: never open to all as the member's copy was.
TEST_F(RunningDesktop, AWorldAnotherUserPutInPlaceIsToldAndSavedNoWiderThanTheUmask) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  constexpr gid_t kTeam = 4242;
  constexpr uid_t kMember = 65534;
  const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("teamworld"));
  const std::filesystem::path team = world.parent_path();
  const std::filesystem::path picture = std::filesystem::path(world).replace_extension(".bmp");
  ASSERT_EQ(chown(team.c_str(), uid_t(-1), kTeam), 0);
  ASSERT_EQ(chmod(team.c_str(), 02775), 0);
  const std::filesystem::path copy = team / ".copy";
  std::filesystem::copy_file(world, copy);
  ASSERT_EQ(chown(copy.c_str(), kMember, kTeam), 0);
  ASSERT_EQ(chmod(copy.c_str(), 0666), 0);
  std::filesystem::rename(copy, world);
  const mode_t mask = umask(027);
  FirstFrameReport report;
  const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480");
  umask(mask);
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
    return ANoticeSays({"This world's file belongs to another user: your saves of it are files of your own.",
                        world.string() + " belongs to " + platform::sys::UserNameOf(kMember) +
                            ": your saves of it are files of your own, mode 0640"});
  }));
  // The notice may stand where the menu is opened: it goes first, as the user would close it.
  ASSERT_TRUE(CloseNotices(desktop));
  ASSERT_TRUE(FileMenu(desktop, "s"));
  const auto ours = [](const std::filesystem::path& file) {
    struct stat st {};
    return lstat(file.c_str(), &st) == 0 && st.st_uid == geteuid();
  };
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] { return ours(world) && ours(picture); }));
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
  for (const std::filesystem::path& file : {world, picture}) {
    struct stat st {};
    ASSERT_EQ(lstat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_uid, geteuid()) << file;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << file << std::oct << " " << (st.st_mode & 07777);
    EXPECT_EQ(st.st_gid, kTeam) << file;
  }
}

// A session of the desktop on the world: File > Save, and then until done holds (what the save is
// to come to) the desktop runs; it is ended then, cleanly, and its notices closed.
void SaveInASession(const std::filesystem::path& world, const std::function<bool()>& done, const char* what) {
  FirstFrameReport report;
  const pid_t desktop = StartDesktop(world.string(), report.child, /*fullScreen=*/false, "640x480");
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  ASSERT_TRUE(FileMenu(desktop, "s"));
  EXPECT_TRUE(WaitWhileRunning(desktop, done)) << what;
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
}

// talvo ~/Pictures/trip.rwq beside the user's own trip.bmp (a photo), File > Save: the photo is
// kept as trip.bmp~ before the world's picture takes its name, and a notice says where, in full.
// Started again, File > Save replaces the picture the first session wrote and keeps nothing: the
// photo stays kept, and no notice says anything was.
TEST_F(RunningDesktop, APictureBesideTheWorldIsKeptAtTheFirstSaveAndTold) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::filesystem::path pictures = dktest::FreshFolder("Pictures");
  const std::filesystem::path world = pictures / "trip.rwq", picture = pictures / "trip.bmp";
  std::filesystem::copy_file(dktest::DefaultWorld(), world);
  const std::string photo(9270, 'p');
  std::ofstream(picture, std::ios::binary) << photo;
  SaveInASession(
      world,
      [&] {
        return ANoticeSays({"The world was saved, and the picture that stood beside it was kept.",
                            picture.string() + ": the picture that stood beside the world when it was loaded is kept as " +
                                picture.string() + "~."});
      },
      "the photo's keeping was not told");
  EXPECT_TRUE(FileText(picture.string() + "~") == photo) << "the photo was not kept";
  EXPECT_EQ(FileText(picture).substr(0, 2), "BM");

  struct stat first {};
  ASSERT_EQ(lstat(picture.c_str(), &first), 0);
  bool toldKept = false;
  SaveInASession(
      world,
      [&] {
        struct stat now {};
        if (lstat(picture.c_str(), &now) != 0 || now.st_ino == first.st_ino) return false;
        // Anything kept is kept, and told, before the picture takes the name.
        toldKept = ANoticeSays({"The world was saved, and the picture that stood beside it was kept."});
        return true;
      },
      "the second session did not write the picture");
  EXPECT_FALSE(toldKept);
  EXPECT_TRUE(FileText(picture.string() + "~") == photo) << "the photo kept by the first session is lost";
  EXPECT_FALSE(std::filesystem::exists(picture.string() + ".~1~"));
}

// talvo mine.rwq, the user's own world, File > Save: the world as the user made it is kept as
// mine.rwq~. The user keeps that session's save by hand as mine.rwq~ (mv mine.rwq mine.rwq~) and
// puts the original back at mine.rwq. Started again, File > Save finds at mine.rwq~ no copy this
// program kept there: it keeps that file as mine.rwq.~1~, says where, and keeps the file it loaded
// as mine.rwq~. Started once more with nobody touching the files, File > Save replaces that copy,
// its own, and says nothing.
TEST_F(RunningDesktop, AWorldKeptByHandAtTheCopysNameOutlivesTheSessionsThatSaveIt) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::filesystem::path world = dktest::FreshFolder("Worlds") / "mine.rwq";
  const std::string copy = world.string() + "~", numbered = world.string() + ".~1~";
  const std::filesystem::path picture = world.parent_path() / "mine.bmp";
  std::filesystem::copy_file(dktest::DefaultWorld(), world);
  const std::string original = FileText(world);
  SaveInASession(
      world, [&] { return std::filesystem::exists(copy) && FileText(world) != original; }, "the first session did not save");
  EXPECT_TRUE(FileText(copy) == original) << "the first session did not keep the original";
  const std::string firstSaved = FileText(world);

  std::filesystem::rename(world, copy);
  std::filesystem::copy_file(dktest::DefaultWorld(), world);
  SaveInASession(
      world,
      [&] {
        return ANoticeSays({"The world was saved, and a file found in its place was kept beside it.",
                            "the file at mine.rwq~ was not the copy this program kept there: it is kept as " + numbered});
      },
      "where the first session's save was kept was not told");
  EXPECT_TRUE(std::filesystem::exists(numbered) && FileText(numbered) == firstSaved)
      << "the first session's save, kept by hand as mine.rwq~, is lost";
  EXPECT_TRUE(FileText(copy) == original);

  const auto inodeOf = [](const std::filesystem::path& file) {
    struct stat st {};
    return lstat(file.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const ino_t loaded = inodeOf(world), pictureBefore = inodeOf(picture);
  bool toldKept = false;
  SaveInASession(
      world,
      [&] {
        // The copy is kept, and anything kept told, before the picture takes its name.
        if (inodeOf(copy) != loaded || inodeOf(picture) == pictureBefore) return false;
        toldKept = ANoticeSays({"The world was saved, and a file found in its place was kept beside it."});
        return true;
      },
      "the third session did not keep the file it loaded as mine.rwq~");
  EXPECT_FALSE(toldKept);
  EXPECT_FALSE(std::filesystem::exists(world.string() + ".~2~"));
  EXPECT_TRUE(FileText(numbered) == firstSaved);
}

// A start whose home's disk is full cannot write the channel's lock file there: it says that the
// folder of the lock files is full, naming it, not that the shared memory is missing, and ends.
TEST_F(RunningDesktop, AStartWithTheHomesDiskFullSaysTheLockFolderIsFull) {
  const std::filesystem::path home = dktest::FreshFolder("fullhome");
  systest::FullFolder full(home);
  full.Fill();
  if (!full.Why().empty()) GTEST_SKIP() << full.Why();
  const std::string lockHome = std::getenv("TALVO_LOCK_HOME");
  setenv("TALVO_LOCK_HOME", home.c_str(), 1);
  const std::filesystem::path said = dktest::FreshFolder("fullhome-stderr") / "stderr.txt";
  const pid_t desktop = StartDesktopWithoutDisplay(said);
  setenv("TALVO_LOCK_HOME", lockHome.c_str(), 1);
  ASSERT_GT(desktop, 0);
  EXPECT_EQ(WaitForExit(desktop), 1);
  const std::string told = FileText(said);
  EXPECT_NE(told.find("the folder " + systest::LockFolderIn(home).string() + ", where TALVO keeps its lock files, " +
                      kFull),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("shared memory"), std::string::npos) << told;
}

// File > Save as... with the temp folder's disk full: the request for the Save As box cannot be
// written, and the box that says so says that the window could not be opened and names TALVO's temp
// folder that is full, as does the error log's entry; the desktop goes on.
TEST_F(RunningDesktop, SaveAsWithTheTempFoldersDiskFullNamesTheFullFolder) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  systest::FullFolder full(dktest::Home() / "temp");
  if (!full.Why().empty()) GTEST_SKIP() << full.Why();
  FirstFrameReport report;
  const pid_t desktop = StartDesktop("", report.child, /*fullScreen=*/false, "640x480");
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  full.Fill();
  ASSERT_EQ(full.Why(), "");
  const std::string logged = FileText(ErrorLog());
  ASSERT_TRUE(FileMenu(desktop, "a"));
  EXPECT_TRUE(WaitWhileRunning(desktop, [] { return WindowId("TALVO Message") != 0; }));
  const std::string added = FileText(ErrorLog()).substr(logged.size());
  const size_t entry = added.find("The window could not be opened: TALVO writes what it is to show in its temp folder first.");
  ASSERT_NE(entry, std::string::npos) << added;
  EXPECT_NE(added.find(FullTempFolder(), entry), std::string::npos) << added;
  EXPECT_NE(added.find(kFull, entry), std::string::npos) << added;
  EXPECT_TRUE(KeysTo(desktop, "TALVO Message", {"Return"}));
  EXPECT_FALSE(Ended(desktop));
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
}

// File > Save as... of the running world into a folder whose disk is full: the world is not saved
// there, and the box that asks again says so, naming the folder that is full, as the error log's
// entry does; the desktop goes on with the world as it was.
TEST_F(RunningDesktop, SaveAsIntoAFullFolderIsToldInTheBoxThatAsksAgain) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::filesystem::path disk = dktest::FreshFolder("fullsaveas");
  systest::FullFolder full(disk);
  full.Fill();
  if (!full.Why().empty()) GTEST_SKIP() << full.Why();
  FirstFrameReport report;
  const pid_t desktop = StartDesktop("", report.child, /*fullScreen=*/false, "640x480");
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  const std::string logged = FileText(ErrorLog());
  ASSERT_TRUE(FileMenu(desktop, "a"));
  ASSERT_TRUE(SaveAsIn(desktop, disk / "Mine.rwq"));
  const std::string folderFull = "The folder " + disk.string() + " " + kFull;
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
    const uint32_t box = WindowId(kSaveAsTitle);
    return box != 0 && WindowTelling({"The world could not be saved.", folderFull}) == box;
  }));
  const std::string added = FileText(ErrorLog()).substr(logged.size());
  const size_t entry = added.find("The world could not be saved.");
  ASSERT_NE(entry, std::string::npos) << added;
  EXPECT_NE(added.find(folderFull, entry), std::string::npos) << added;
  EXPECT_FALSE(std::filesystem::exists(disk / "Mine.rwq"));
  EXPECT_FALSE(Ended(desktop));
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  for (const pid_t left : Running(dktest::Home() / "bin" / "storepanel")) kill(left, SIGKILL);
}

// Closing the desktop with autosave on and a new world while the temp folder's disk is full: the
// Save As box cannot be asked for. One box says so in the user's words, that the Save As box could
// not be opened because TALVO's temp folder is full, naming it (on stderr too), and offers Save As...
// again, which, once room was made, opens the box, where the world is kept. It stood as a second
// box with the same cause after the engine's own, which spoke of its request's record.
TEST_F(RunningDesktop, AtTheEndWithTheDiskFullTheUserMakesRoomAndKeepsTheNewWorld) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  systest::FullFolder full(dktest::Home() / "temp");
  if (!full.Why().empty()) GTEST_SKIP() << full.Why();
  RUSetRegAutosave(1);
  const std::filesystem::path kept = dktest::FreshFolder("fullkept") / "Kept.rwq";
  const std::filesystem::path said = dktest::FreshFolder("fullkept-stderr") / "stderr.txt";
  const pid_t desktop = DesktopWithANewWorld(said);
  ASSERT_GT(desktop, 0);
  full.Fill();
  ASSERT_EQ(full.Why(), "");
  ASSERT_TRUE(CloseUntil(desktop, {kEndBox}));
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return FileText(said).find(kFull) != std::string::npos; }))
      << FileText(said);
  const std::string told = FileText(said);
  EXPECT_NE(told.find("The Save As box could not be opened.\n\n" + FullTempFolder()), std::string::npos) << told;
  EXPECT_EQ(told.find("record"), std::string::npos) << told;
  full.Free();
  ASSERT_TRUE(KeysTo(desktop, kEndBox, {"Return"}));  // Save As...
  ASSERT_TRUE(WaitWhileRunning(desktop, [] { return WindowId(kSaveAsTitle) != 0 || WindowId(kEndBox) != 0; }));
  ASSERT_EQ(WindowId(kEndBox), 0u) << "a second box: " << FileText(said).substr(told.size());
  EXPECT_TRUE(SaveAsIn(desktop, kept));
  EXPECT_EQ(WaitForExit(desktop), 0);
  ExpectTheNewRoomIn(kept);
  for (const pid_t left : Running(dktest::Home() / "bin" / "storepanel")) kill(left, SIGKILL);
  RUSetRegAutosave(0);
}

// The same end with the Save As box open but the place chosen on a full disk: the world is not
// saved there, the box asks again, saying why above its chooser, naming that folder, and the world
// is kept in the other place chosen.
TEST_F(RunningDesktop, AtTheEndANewWorldRefusedByAFullDiskIsKeptInAnotherPlace) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::filesystem::path disk = dktest::FreshFolder("fulldisk");
  systest::FullFolder full(disk);
  full.Fill();
  if (!full.Why().empty()) GTEST_SKIP() << full.Why();
  RUSetRegAutosave(1);
  const std::filesystem::path kept = dktest::FreshFolder("otherplace") / "Kept.rwq";
  const std::filesystem::path said = dktest::FreshFolder("otherplace-stderr") / "stderr.txt";
  const pid_t desktop = DesktopWithANewWorld(said);
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(EndsSaveAsBox(desktop));
  ASSERT_TRUE(SaveAsIn(desktop, disk / "Kept.rwq"));
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
    return WindowTelling({"The world could not be saved.", "The folder " + disk.string() + " " + kFull}) != 0 &&
           WindowId(kSaveAsTitle) != 0;
  })) << FileText(ErrorLog());
  EXPECT_EQ(Running(dktest::Home() / "bin" / "noticebox"), std::vector<pid_t>{}) << "a notice beside the box";
  EXPECT_TRUE(SaveAsIn(desktop, kept));
  EXPECT_EQ(WaitForExit(desktop), 0);
  ExpectTheNewRoomIn(kept);
  EXPECT_FALSE(std::filesystem::exists(disk / "Kept.rwq"));
  for (const pid_t left : Running(dktest::Home() / "bin" / "storepanel")) kill(left, SIGKILL);
  RUSetRegAutosave(0);
}

// Shutdown TALVO (the window closed, autosave on) where the save fails: for a cause the user can
// mend, a backup put back with mv over the running world where every name beside it that could
// keep it ("<world>.~1~" to ".~999~") is taken; for one no mending undoes, the world's folder moved
// aside and made again after the load (a restore from a backup). The desktop does not end: its box
// says why and waits for the user's word, under a window manager. Retry with the cause still there
// asks again, and once the cause is gone saves the world (keeping the backup beside it); Save As...
// keeps it in another file; End without saving, or a signal, ends with the world's file as it was,
// and says so. Either cause ended the desktop in a few seconds, the first with the backup kept
// under a name the next save removed, the second with the world saved nowhere.
TEST_F(RunningDesktop, AtTheEndAFailedSaveEndsOnlyOnTheUsersWord) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const WindowManager manager;
  ASSERT_TRUE(manager.Running());
  enum class Cause { kNoNameFree, kFolderRestored };
  enum class Answer { kRetry, kSaveAs, kEndWithoutSaving, kSignal };
  const struct {
    const char* name;
    Cause cause;
    Answer answer;
  } cases[] = {
      {"a backup moved in with no name free beside it, Retry once one is", Cause::kNoNameFree, Answer::kRetry},
      {"a backup moved in with no name free beside it, End without saving", Cause::kNoNameFree,
       Answer::kEndWithoutSaving},
      {"the folder moved aside and made again, Save As", Cause::kFolderRestored, Answer::kSaveAs},
      {"the folder moved aside and made again, SIGTERM", Cause::kFolderRestored, Answer::kSignal},
  };
  constexpr int kNames = 999;  // "<world>.~1~" to ".~999~", the names a save keeps a file found under
  RUSetRegAutosave(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("endsave"));
    const std::filesystem::path folder = world.parent_path();
    const auto numbered = [&](int n) { return std::filesystem::path(world).concat(".~" + std::to_string(n) + "~"); };
    const std::filesystem::path freed = numbered(kNames);
    const std::filesystem::path kept = dktest::FreshFolder("endsave-kept") / "Kept.rwq";
    if (c.cause == Cause::kNoNameFree)
      for (int n = 1; n <= kNames; ++n) std::ofstream(numbered(n)) << "kept " << n;
    const std::filesystem::path said = dktest::FreshFolder("endsave-stderr") / "stderr.txt";
    const pid_t desktop = DesktopShowing(world, said);
    ASSERT_GT(desktop, 0) << FileText(said);
    if (c.cause == Cause::kFolderRestored) {
      RestoreFromABackup(folder);
    } else {
      std::ofstream(folder / "backup") << "a backup of the world";
      std::filesystem::rename(folder / "backup", world);
    }
    const std::string before = FileText(world);
    struct stat was {};
    ASSERT_EQ(stat(world.c_str(), &was), 0);

    ASSERT_TRUE(CloseUntil(desktop, {kEndBox})) << "the desktop ended: " << FileText(said);
    const auto asks = [&](size_t times) {
      return WaitWhileRunning(desktop, [&] { return Occurrences(FileText(said), "TALVO is closing") >= times; });
    };
    ASSERT_TRUE(asks(1)) << FileText(said);
    EXPECT_NE(FileText(said).find("The world could not be saved."), std::string::npos) << FileText(said);
    EXPECT_NE(FileText(said).find(folder.string()), std::string::npos) << FileText(said);
    EXPECT_FALSE(Ended(desktop));
    switch (c.answer) {
      case Answer::kRetry:
        ASSERT_TRUE(KeysTo(desktop, kEndBox, {"alt+r"}));
        ASSERT_TRUE(asks(2)) << "Retry with the cause still there did not ask again: " << FileText(said);
        std::filesystem::remove(freed);
        ASSERT_TRUE(KeysTo(desktop, kEndBox, {"alt+r"}));
        break;
      case Answer::kSaveAs:
        ASSERT_TRUE(KeysTo(desktop, kEndBox, {"alt+s"}));
        ASSERT_TRUE(SaveAsIn(desktop, kept));
        break;
      case Answer::kEndWithoutSaving: ASSERT_TRUE(KeysTo(desktop, kEndBox, {"alt+e"})); break;
      case Answer::kSignal: ASSERT_EQ(kill(desktop, SIGTERM), 0); break;
    }
    EXPECT_EQ(WaitForExit(desktop), 0);
    struct stat now {};
    ASSERT_EQ(stat(world.c_str(), &now), 0);
    if (c.answer == Answer::kRetry) {
      EXPECT_NE(now.st_ino, was.st_ino) << "the world was not saved in its file";
      EXPECT_NE(FileText(world).find(NamesItself(world)), std::string::npos);
      EXPECT_EQ(FileText(freed), before) << "the backup was not kept beside the world";
    } else {
      EXPECT_EQ(now.st_ino, was.st_ino);
      EXPECT_EQ(FileText(world), before);
    }
    if (c.answer == Answer::kSaveAs) EXPECT_NE(FileText(kept).find(NamesItself(kept)), std::string::npos);
    if (c.answer == Answer::kEndWithoutSaving || c.answer == Answer::kSignal)
      EXPECT_NE(FileText(said).find("The world was not saved."), std::string::npos) << FileText(said);
    if (c.cause == Cause::kNoNameFree)
      for (int n = 1; n < kNames; ++n) EXPECT_EQ(FileText(numbered(n)), "kept " + std::to_string(n)) << n;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_NE(entry.path().extension(), ".wsv") << entry.path();
    if (c.answer == Answer::kSignal)
      EXPECT_NE(FileText(said).find("SIGTERM ended TALVO before the world was saved."), std::string::npos)
          << FileText(said);
    for (const pid_t left : Running(dktest::Home() / "bin" / "storepanel")) kill(left, SIGKILL);
  }
  RUSetRegAutosave(0);
}

// Shutdown TALVO (the window closed, autosave on) where the world's own file can never take the
// save again: its folder deleted and made again, restored from a backup (moved aside, a copy put in
// its place), or reached through another user's folder link that the user re-pointed to another
// folder of theirs after the load. The end's box offers no Retry, which could not work; its Save
// As... opens on the user's documents folder under the world's name, or the next free name there
// ("desktop480 2.rwq") where that is taken, and taking the offer keeps the world there, with the
// desktop ended. Nothing is written where the world's name leads now. The box offered Retry and the
// world's own name, which was refused again and again; through the re-pointed link the offer put
// the world into the other user's folder.
TEST_F(RunningDesktop, AtTheEndAWorldItsFolderNoLongerTakesIsOfferedAPlaceThatTakesIt) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const WindowManager manager;
  ASSERT_TRUE(manager.Running());
  const std::filesystem::path documents = dktest::FreshFolder("enddocuments");
  const std::filesystem::path userDirs = dktest::Scratch() / "config" / "user-dirs.dirs";
  std::filesystem::create_directories(userDirs.parent_path());
  std::ofstream(userDirs) << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
  enum class Cause { kDeletedAndMadeAgain, kRestoredFromABackup, kLinkRepointed };
  const struct {
    const char* name;
    Cause cause;
  } cases[] = {
      {"the folder deleted and made again", Cause::kDeletedAndMadeAgain},
      {"the folder restored from a backup", Cause::kRestoredFromABackup},
      {"another user's folder link re-pointed", Cause::kLinkRepointed},
  };
  RUSetRegAutosave(1);
  int kept = 0;  // worlds kept in the documents folder so far
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.cause == Cause::kLinkRepointed && geteuid() != 0) {
      std::printf("[  SKIPPED ] %s: only root can act as another user\n", c.name);
      continue;
    }
    // The world, and for the link: the user's shared folder, its link "team" to one folder of theirs
    // holding it, and another folder of theirs, open to all, that the link comes to name.
    std::filesystem::path world, elsewhere;
    const auto theirs = [](const std::filesystem::path& path, mode_t mode) {
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
      ASSERT_EQ(lchown(path.c_str(), systest::kNobody, systest::kNobody), 0);
    };
    if (c.cause == Cause::kLinkRepointed) {
      const std::filesystem::path shared = dktest::FreshFolder("teamshare");
      theirs(shared, 0755);
      for (const char* folder : {"first", "second", "second/TALVO480"}) {
        std::filesystem::create_directory(shared / folder);
        theirs(shared / folder, 0777);
      }
      dktest::CopyDefaultWorld(shared / "first");
      std::filesystem::create_directory_symlink("first", shared / "team");
      theirs(shared / "team", 0777);
      world = shared / "team" / "TALVO480" / dktest::DefaultWorld().filename();
      elsewhere = shared / "second" / "TALVO480";
    } else {
      world = dktest::CopyDefaultWorld(dktest::FreshFolder("lostfolder"));
    }
    const std::filesystem::path folder = world.parent_path();
    const std::filesystem::path said = dktest::FreshFolder("lostfolder-stderr") / "stderr.txt";
    const pid_t desktop = DesktopShowing(world, said);
    ASSERT_GT(desktop, 0) << FileText(said);
    switch (c.cause) {
      case Cause::kDeletedAndMadeAgain:
        std::filesystem::remove_all(folder);
        dktest::CopyDefaultWorld(folder.parent_path());
        break;
      case Cause::kRestoredFromABackup: RestoreFromABackup(folder); break;
      case Cause::kLinkRepointed: {
        const std::filesystem::path team = folder.parent_path(), next = std::filesystem::path(team).concat(".new");
        std::filesystem::create_directory_symlink("second", next);
        ASSERT_EQ(lchown(next.c_str(), systest::kNobody, systest::kNobody), 0);
        std::filesystem::rename(next, team);
        break;
      }
    }
    const std::string before = std::filesystem::exists(world) ? FileText(world) : "";

    const std::string asked = EndsBoxAsking(desktop, said);
    ASSERT_FALSE(asked.empty()) << "the desktop ended or did not ask: " << FileText(said);
    EXPECT_NE(asked.find("The world could not be saved."), std::string::npos) << asked;
    EXPECT_EQ(asked.find("Retry"), std::string::npos) << "Retry offered: " << asked;
    const std::filesystem::path offered = EndsSaveAsOffer(desktop);
    ASSERT_FALSE(offered.empty());
    const std::string stem = dktest::DefaultWorld().stem().string();
    EXPECT_EQ(offered, documents / (kept == 0 ? stem + ".rwq" : stem + " " + std::to_string(kept + 1) + ".rwq"));
    ASSERT_TRUE(KeysTo(desktop, kSaveAsTitle, {"Return"}));  // the offer taken as it is
    EXPECT_EQ(WaitForExit(desktop), 0) << FileText(said).substr(asked.size());
    EXPECT_NE(FileText(offered).find(NamesItself(offered)), std::string::npos) << "not kept where offered";
    ++kept;
    EXPECT_EQ(std::filesystem::exists(world) ? FileText(world) : "", before) << "written where the name leads now";
    if (!elsewhere.empty()) {
      EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "written into the other user's folder";
    }
    for (const pid_t left : Running(dktest::Home() / "bin" / "storepanel")) kill(left, SIGKILL);
    for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
  }
  RUSetRegAutosave(0);
  std::filesystem::remove(userDirs);
}

// Shutdown TALVO (the window closed, autosave on) where the world's own place refuses the save though
// its folder stands: a folder of the user's that takes no new files ("chmod a-w"); a backup moved in
// with every name beside it that could keep it taken; another user's file renamed over the world in
// a shared folder that lets only a file's owner move it (sticky, the other user's); the documents
// folder, the world's own, deleted and made again (empty); and the install's default world where
// the install is another user's. The end's box offers Retry only where the user can mend the cause
// (their own folder, the names beside the world), and its Save As... opens on a place that takes the
// world: the documents folder under the world's name, or the next free name there. Taking the offer
// keeps the world there and the desktop ends. The desktop runs as the superuser without the powers
// that pass over permissions and sticky folders, as a user runs it. The box offered the world's own
// name (or the one in the remade folder) and came back on it until another name was typed; and it
// offered Retry for the install's default world, which the user cannot change.
TEST_F(RunningDesktop, AtTheEndSaveAsOffersAPlaceThatTakesTheWorldAndRetryOnlyWhereTheCauseCanGo) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  if (geteuid() != 0) GTEST_SKIP() << "needs another user's files, and a desktop bound by permissions";
  const std::string setpriv = platform::sys::FindProgram("setpriv");
  if (setpriv.empty()) GTEST_SKIP() << "no setpriv to run the desktop bound by permissions";
  const std::vector<std::string> asAUser = {setpriv, "--bounding-set", "-dac_override,-dac_read_search,-fowner", "--"};
  const WindowManager manager;
  ASSERT_TRUE(manager.Running());
  const std::filesystem::path userDirs = dktest::Scratch() / "config" / "user-dirs.dirs";
  std::filesystem::create_directories(userDirs.parent_path());
  enum class Cause { kReadOnlyFolder, kNoNameFree, kOthersFileInASharedFolder, kDocumentsRemade, kOthersInstall };
  const struct {
    const char* name;
    Cause cause;
    bool retry;  // whether the box offers Retry
  } cases[] = {
      {"a folder of the user's that takes no new files", Cause::kReadOnlyFolder, true},
      {"a backup moved in with no name free beside it", Cause::kNoNameFree, true},
      {"another user's file at its name in a sticky folder of theirs", Cause::kOthersFileInASharedFolder, false},
      {"the documents folder, the world's own, deleted and made again", Cause::kDocumentsRemade, false},
      {"the install's default world, the install another user's", Cause::kOthersInstall, false},
  };
  constexpr int kNames = 999;  // "<world>.~1~" to ".~999~", the names a save keeps a file found under
  const std::string leaf = dktest::DefaultWorld().filename().string();
  RSSetUserDesktop("");
  RUSetRegAutosave(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<dktest::OwnInstallWorlds> install;
    std::filesystem::path world;
    if (c.cause == Cause::kOthersInstall) {
      install.emplace();
      world = install->world;
    } else {
      world = dktest::CopyDefaultWorld(dktest::FreshFolder("refusingplace"));
    }
    const std::filesystem::path folder = world.parent_path();
    const std::filesystem::path documents =
        c.cause == Cause::kDocumentsRemade ? folder : dktest::FreshFolder("refusingplace-documents");
    std::ofstream(userDirs) << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
    switch (c.cause) {
      case Cause::kNoNameFree:
        for (int n = 1; n <= kNames; ++n) std::ofstream(std::filesystem::path(world).concat(".~" + std::to_string(n) + "~"));
        break;
      case Cause::kOthersFileInASharedFolder:
        ASSERT_EQ(chown(folder.c_str(), systest::kNobody, systest::kNobody), 0);
        ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
        break;
      case Cause::kOthersInstall:
        for (const std::filesystem::path& path : {folder, world})
          ASSERT_EQ(chown(path.c_str(), systest::kNobody, systest::kNobody), 0) << path;
        break;
      default: break;
    }
    const std::filesystem::path said = dktest::FreshFolder("refusingplace-stderr") / "stderr.txt";
    FirstFrameReport report;
    const pid_t desktop = StartDesktopSayingInto(said, [&] {
      return StartDesktop(c.cause == Cause::kOthersInstall ? "" : world.string(), report.child, /*fullScreen=*/false,
                          "640x480", {}, asAUser);
    });
    report.CloseChildsEnd();
    ASSERT_GT(desktop, 0);
    ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); })) << FileText(said);
    switch (c.cause) {
      case Cause::kReadOnlyFolder: ASSERT_EQ(chmod(folder.c_str(), 0555), 0); break;
      case Cause::kNoNameFree:
      case Cause::kOthersFileInASharedFolder: {
        const std::filesystem::path theirs = folder / "moved-in";
        std::ofstream(theirs) << "a file moved in";
        if (c.cause == Cause::kOthersFileInASharedFolder)
          ASSERT_EQ(chown(theirs.c_str(), systest::kNobody, systest::kNobody), 0);
        std::filesystem::rename(theirs, world);
        break;
      }
      case Cause::kDocumentsRemade:
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        break;
      case Cause::kOthersInstall: break;
    }
    const std::string before = std::filesystem::exists(world) ? FileText(world) : "";

    const std::string asked = EndsBoxAsking(desktop, said);
    ASSERT_FALSE(asked.empty()) << "the desktop ended or did not ask: " << FileText(said);
    EXPECT_NE(asked.find("The world could not be saved."), std::string::npos) << asked;
    EXPECT_EQ(asked.find("Retry") != std::string::npos, c.retry) << asked;
    const std::filesystem::path offered = EndsSaveAsOffer(desktop);
    ASSERT_FALSE(offered.empty());
    const std::string stem = dktest::DefaultWorld().stem().string();
    EXPECT_EQ(offered, documents / (c.cause == Cause::kDocumentsRemade ? stem + " 2.rwq" : leaf));
    ASSERT_TRUE(KeysTo(desktop, kSaveAsTitle, {"Return"}));  // the offer taken as it is
    EXPECT_EQ(WaitForExit(desktop), 0) << FileText(said).substr(asked.size());
    EXPECT_NE(FileText(offered).find(NamesItself(offered)), std::string::npos) << "not kept where offered";
    EXPECT_EQ(std::filesystem::exists(world) ? FileText(world) : "", before) << "the world's own place changed";
    chmod(folder.c_str(), 0755);
    for (const pid_t left : Running(dktest::Home() / "bin" / "storepanel")) kill(left, SIGKILL);
    for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
    RSSetUserDesktop("");
  }
  RUSetRegAutosave(0);
  std::filesystem::remove(userDirs);
}

namespace {

// The desktop started on its default world runs it: the world loaded and showed, and the end's
// autosave wrote the world's picture beside its file.
void RunsTheDefaultWorld(const std::filesystem::path& world) {
  const std::filesystem::path picture = std::filesystem::path(world).replace_extension(".bmp");
  std::filesystem::remove(picture);
  FirstFrameReport report;
  const pid_t desktop = StartDesktop("", report.child);
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  EXPECT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); })) << "the desktop ended";
  if (kill(desktop, SIGTERM) == 0) EXPECT_EQ(WaitForExit(desktop), 0);
  EXPECT_TRUE(std::filesystem::exists(picture));
}

// A desktop started with nothing to start on, its end's box closed as it stands (the desktop ends
// with 20): what it said, on stderr; stderr goes into a fresh folder of that name.
std::string ClosedEndsBoxSaid(const std::string& name) {
  const std::filesystem::path said = dktest::FreshFolder(name) / "stderr.txt";
  const pid_t desktop = StartDesktopSayingInto(said, [] { return StartDesktop(); });
  uint32_t box = 0;
  EXPECT_TRUE(desktop > 0 && WaitWhileRunning(desktop, [&] { return (box = WindowId("TALVO Message")) != 0; }));
  EXPECT_EQ(desktop > 0 ? WaitForExit(desktop, [&] { AskToClose(box); }) : -1, 20);
  return FileText(said);
}

}  // namespace

// The install's default world damaged and nothing else to start on: what the end's box advises,
// followed, brings the desktop back. With the shipped world beside it (an install left it there as
// "<world>.new"), the box offers to put it in place, keeping the damaged one under the name it says;
// without, it says to move the damaged one aside and install again, which places the shipped one.
TEST_F(RunningDesktop, WhatTheEndAdvisesForADamagedDefaultWorldBringsTheDesktopBack) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const dktest::OwnInstallWorlds install;
  const std::string world = install.world.string(), shipped = world + ".new", damaged = world + ".damaged";
  const std::string good = FileText(world);
  const std::string garbage = "[WORL]\r\n[MAP][9999999999]0\r\n\x01\x02";
  RSSetUserDesktop("");
  RUSetRegAutosave(1);
  {
    SCOPED_TRACE("the shipped world beside the damaged one");
    std::ofstream(world, std::ios::binary | std::ios::trunc) << garbage;
    std::ofstream(shipped, std::ios::binary) << good;
    const std::filesystem::path said = dktest::FreshFolder("offered-stderr") / "stderr.txt";
    const pid_t desktop = StartDesktopSayingInto(said, [] { return StartDesktop(); });
    ASSERT_GT(desktop, 0);
    EXPECT_TRUE(KeysTo(desktop, "TALVO Message", {"Return"}));  // Yes
    EXPECT_EQ(WaitForExit(desktop), 20);
    const std::string told = FileText(said);
    EXPECT_NE(told.find("The damaged one is kept as " + damaged), std::string::npos) << told;
    EXPECT_EQ(FileText(world), good);
    EXPECT_EQ(FileText(damaged), garbage);
    EXPECT_FALSE(std::filesystem::exists(shipped));
    RunsTheDefaultWorld(world);
  }
  {
    SCOPED_TRACE("every name for the damaged one taken beside it");
    std::ofstream(world, std::ios::binary | std::ios::trunc) << garbage;
    std::ofstream(shipped, std::ios::binary) << good;
    const auto nameFor = [&](int n) { return damaged + (n == 1 ? "" : "." + std::to_string(n)); };
    for (int n = 1; n <= 100; ++n) std::ofstream(nameFor(n)) << "an earlier damaged world";
    const std::string told = ClosedEndsBoxSaid("nonameleft");
    EXPECT_NE(told.find("No name is left free beside it to keep the damaged one under: " + damaged + " to " +
                        nameFor(100) + " are all taken."),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("as the owner of"), std::string::npos) << told;
    // Done as it says: with names freed, the next start offers to put the shipped world in place.
    for (int n = 1; n <= 100; ++n) std::filesystem::remove(nameFor(n));
    const std::filesystem::path again = dktest::FreshFolder("nonameleft-again") / "stderr.txt";
    const pid_t next = StartDesktopSayingInto(again, [] { return StartDesktop(); });
    ASSERT_GT(next, 0);
    EXPECT_TRUE(KeysTo(next, "TALVO Message", {"Return"}));  // Yes
    EXPECT_EQ(WaitForExit(next), 20);
    EXPECT_EQ(FileText(world), good);
    std::filesystem::remove(damaged);
  }
  {
    SCOPED_TRACE("no shipped world beside it");
    std::filesystem::remove(damaged);
    std::ofstream(world, std::ios::binary | std::ios::trunc) << garbage;
    const std::string told = ClosedEndsBoxSaid("advised");
    EXPECT_NE(told.find("move its default world " + world + " out of the way (to " + damaged +
                        ", say), then install TALVO again"),
              std::string::npos)
        << told;
    std::filesystem::rename(world, damaged);
    EXPECT_EQ(platform::sys::RunProgramAndWait((dktest::Home() / "bin" / "installworlds").string(),
                                               {"place", std::string(TALVO_BINARY_DIR) + "/worlds",
                                                (dktest::Home() / "worlds").string()},
                                               ""),
              0);
    EXPECT_EQ(FileText(world), good);
    RunsTheDefaultWorld(world);
  }
  RUSetRegAutosave(0);
}

// With autosave on, the end offers Save As for the install's default world, which is read-only; the
// file the user keeps it in is the world the next start opens.
TEST_F(RunningDesktop, TheDefaultWorldKeptThroughTheEndsSaveAsIsWhereTheNextStartOpens) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const dktest::OwnInstallWorlds install;
  const std::string shipped = FileText(install.world);
  std::filesystem::permissions(install.world, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
  const std::filesystem::path kept = dktest::FreshFolder("keptdefault") / "Mine.rwq";
  RSSetUserDesktop("");
  RUSetRegAutosave(1);
  FirstFrameReport report;
  const pid_t desktop = StartDesktop("", report.child, /*fullScreen=*/false, "640x480");
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  EXPECT_TRUE(EndsSaveAsBox(desktop));
  EXPECT_TRUE(SaveAsIn(desktop, kept));
  EXPECT_EQ(WaitForExit(desktop), 0);
  ASSERT_TRUE(std::filesystem::exists(kept));
  for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);

  // The next start runs the kept world: the end's autosave saves it there, keeping it as loaded.
  FirstFrameReport again;
  const pid_t restarted = StartDesktop("", again.child);
  again.CloseChildsEnd();
  ASSERT_GT(restarted, 0);
  EXPECT_TRUE(WaitWhileRunning(restarted, [&] { return again.Shown(); }));
  if (kill(restarted, SIGTERM) == 0) EXPECT_EQ(WaitForExit(restarted), 0);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(kept).concat("~"))) << "the next start did not open " << kept;
  EXPECT_EQ(FileText(install.world), shipped);
  RUSetRegAutosave(0);
  RSSetUserDesktop("");
}

// The menu's Autosave clicked while another program holds the user's settings store (a database
// tool in the middle of a write): a notice says the change was not stored, naming the store and
// why, and the desktop keeps to the click for the session: Shutdown TALVO saves the walk with the
// go-to marker added, though the store still says off.
TEST_F(RunningDesktop, AnAutosaveTheStoreCannotTakeIsToldAndTheEndSavesAsClicked) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  RUSetRegAutosave(0);
  const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("heldautosave"));
  const size_t markers = Occurrences(FileText(world), "[MKJ]");
  const pid_t desktop = DesktopShowing(world, dktest::FreshFolder("heldautosave-stderr") / "stderr.txt");
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(MainMenu(desktop, {"m", "g"}));  // Motion, Add goto marker
  const std::string store = platform::sys::SettingsFile(platform::sys::SettingsRoot::CurrentUser);
  {
    const systest::LockedStore tool(store, systest::LockedStore::Hold::Writes);
    ASSERT_TRUE(tool.Holding());
    ASSERT_TRUE(WaitWhileRunning(desktop, [] { return OpenMenus() == 0; }));
    ASSERT_TRUE(MainMenu(desktop, {"v"}));  // Autosave
    EXPECT_TRUE(WaitWhileRunning(desktop, [&] {
      return ANoticeSays({"Your change could not be stored in your settings: TALVO keeps to it until it ends.",
                          "Autosave on: the settings store " + store + " is locked by another program."});
    })) << "no notice said so";
  }
  unsigned stored = 9;
  EXPECT_TRUE(RUGetRegAutosave(&stored) && stored == 0);
  ASSERT_TRUE(CloseNotices(desktop));
  ASSERT_TRUE(MainMenu(desktop, {"Up Return"}));  // Shutdown TALVO, the last entry
  EXPECT_EQ(WaitForExit(desktop), 0);
  EXPECT_EQ(Occurrences(FileText(world), "[MKJ]"), markers + 1) << "the walk and its marker were not saved";
}

// The world's file written over while the desktop runs on it (half a world, cut short in a field's
// length, as another program left it), with a go-to marker added and not saved, Autosave on: File >
// Reload says in a notice why the file cannot be loaded, naming it, and the world runs on. The
// reload once closed the world first and ended the desktop (20), the marker lost. Shutdown TALVO
// then saves the world that ran, the marker with it; what the other program wrote in the file is
// kept beside it.
TEST_F(RunningDesktop, AReloadOfAWorldFileWrittenOverSaysWhyAndTheWorldRunsOn) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  RUSetRegAutosave(1);
  const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("reloadover"));
  const std::string bytes = FileText(world);
  const std::string half = bytes.substr(0, bytes.find("][", bytes.size() / 2) + 3);
  const size_t markers = Occurrences(bytes, "[MKJ]");
  const pid_t desktop = DesktopShowing(world, dktest::FreshFolder("reloadover-stderr") / "stderr.txt");
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(MainMenu(desktop, {"m", "g"}));  // Motion, Add goto marker
  std::ofstream(world, std::ios::binary | std::ios::trunc) << half;
  ASSERT_TRUE(WaitWhileRunning(desktop, [] { return OpenMenus() == 0; }));
  ASSERT_TRUE(FileMenu(desktop, "r"));  // Reload
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] {
    return ANoticeSays({world.string(), "a length in it has no closing bracket."}) || WindowId("TALVO Message") != 0;
  })) << HowItEnded(desktop);
  ASSERT_EQ(WindowId("TALVO Message"), 0u) << "the desktop ends";
  ASSERT_TRUE(CloseNotices(desktop));
  ASSERT_TRUE(MainMenu(desktop, {"Up Return"}));  // Shutdown TALVO, the last entry
  EXPECT_EQ(WaitForExit(desktop), 0);
  RUSetRegAutosave(0);
  EXPECT_EQ(Occurrences(FileText(world), "[MKJ]"), markers + 1) << "the world that ran was not saved";
  EXPECT_EQ(FileText(world.string() + "~"), half);
}

// The render driver the settings choose missing from the install's bin: the end says that the
// driver did not load, and names its file with the cause.
TEST_F(RunningDesktop, AMissingRenderDriverIsNamedAtTheEnd) {
  const std::string driver = "gonedriver.dll";
  ASSERT_EQ(RSAddRGXEntry("Gone", driver.c_str()), 1);
  char chosen[RU_MAX_PATH + 1] = "";  // the install's render library
  ASSERT_EQ(RUGetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", chosen), 1);
  RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", "Gone");
  const std::filesystem::path said = dktest::FreshFolder("nodriver-stderr") / "stderr.txt";
  const pid_t desktop = StartDesktopSayingInto(said, [] { return StartDesktop(); });
  uint32_t box = 0;
  const bool boxShown = desktop > 0 && WaitWhileRunning(desktop, [&] { return (box = WindowId("TALVO Message")) != 0; });
  const int ended = desktop > 0 ? WaitForExit(desktop, [&] { AskToClose(box); }) : -1;
  RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", chosen);
  char file[RU_MAX_PATH + 1] = "";
  if (RSFindRGXEntry("Gone", file)) RSNullifyCurrentRGXEntry();
  const std::string told = FileText(said);
  EXPECT_TRUE(boxShown) << told;
  EXPECT_EQ(ended, 20);
  EXPECT_NE(told.find("The render driver could not be loaded."), std::string::npos) << told;
  EXPECT_NE(told.find("/bin/" + driver + ": cannot open shared object file"), std::string::npos) << told;
}

// A name on the command line that is no world file (a name the engine's links use, a drive, a
// folder) opens the default world, and a notice says so, naming what was given.
TEST_F(RunningDesktop, AnArgumentThatIsNoWorldFileIsSaidAndTheDefaultWorldRuns) {
  for (const std::string& name : {std::string("_blank_"), std::string("C:"), dktest::FreshFolder("folderworld").string()}) {
    SCOPED_TRACE(name);
    FirstFrameReport report;
    const pid_t desktop = StartDesktop(name, report.child);
    report.CloseChildsEnd();
    ASSERT_GT(desktop, 0);
    std::string said;
    EXPECT_TRUE(NoticeSaying(desktop, report, {"\"" + name + "\" is no world file", "TALVO's default world"}, said))
        << "the notice said: " << said;
    if (kill(desktop, SIGTERM) == 0) EXPECT_EQ(WaitForExit(desktop), 0);
    for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
  }
}

// A world started by a name relative to the working folder (cd FOLDER; talvo mine.rwq) is the file
// in that folder: its shapes are those beside it, and File > Save as... offers that file and saves
// the world there, never into the program's folder.
TEST_F(RunningDesktop, AWorldStartedByARelativeNameIsSavedWhereItLies) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::filesystem::path folder = dktest::FreshFolder("relativename");
  const std::filesystem::path world = folder / "mine.rwq";
  std::filesystem::rename(dktest::CopyDefaultWorld(folder), world);
  const std::filesystem::path intoBin = dktest::Home() / "bin" / "mine.rwq";
  FirstFrameReport report;
  const pid_t desktop = StartDesktop("mine.rwq", report.child, /*fullScreen=*/false, "640x480", folder);
  report.CloseChildsEnd();
  ASSERT_GT(desktop, 0);
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
  ASSERT_TRUE(FileMenu(desktop, "a"));
  ASSERT_TRUE(WaitWhileRunning(desktop, [] { return WindowId(kSaveAsTitle) != 0; }));
  EXPECT_EQ(OfferedTarget(), world.string());
  // The file offered, taken as it is (replacing the one that is there).
  ASSERT_TRUE(KeysTo(desktop, kSaveAsTitle, {"Return"}));
  const bool saved = WaitWhileRunning(desktop, [&] {
    if (WindowId("Talvo") != 0) Xdotool({"windowfocus", "--sync", std::to_string(WindowId("Talvo")), "key", "Return"});
    return Running(dktest::Home() / "bin" / "storepanel").empty() && RequestFilesLeft() == 0 &&
           (FileText(world).find(NamesItself(world)) != std::string::npos || std::filesystem::exists(intoBin));
  });
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
  ASSERT_TRUE(saved);
  EXPECT_FALSE(std::filesystem::exists(intoBin)) << "saved into the program's folder";
  const std::string written = FileText(std::filesystem::exists(intoBin) ? intoBin : world);
  std::filesystem::remove(intoBin);
  EXPECT_NE(FileText(world).find(NamesItself(world)), std::string::npos) << "not saved where it lies";
  EXPECT_EQ(written.find("]\\totem.rsf"), std::string::npos) << "its shapes lost their folder";
  EXPECT_NE(written.find((folder / "totem.rsf").string()), std::string::npos);
}

namespace {

// A folder made below base whose path is length characters long (longer than base's by two at
// least), of names of at most 100 characters.
std::filesystem::path FolderOfLength(std::filesystem::path folder, size_t length) {
  constexpr size_t kMostName = 100;
  while (length > folder.string().size() + kMostName + 2) folder /= std::string(kMostName, 'd');
  folder /= std::string(length - folder.string().size() - 1, 'd');
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

// A world whose path is longer than 260 characters opens, and File > Save keeps it in its file,
// with its picture beside it. One whose files, named by its folder, the engine cannot name by paths
// that long (a copy of the default world's folder deep down) does not open: the notice's window
// says so, naming the whole path, the cause and the world that opened in its place. The same for
// the world given as the argument and the Desktop world set in the settings, where the default
// world opened in place of either without a word.
TEST_F(RunningDesktop, AWorldWithALongPathOpensOrTheNoticeSaysWhyInFull) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const dktest::OwnInstallWorlds install;  // what opens in place of a world is saved in a copy
  const std::filesystem::path folder = dktest::FreshFolder("longpath");
  std::filesystem::path deep = folder;
  while (deep.string().size() < 280) deep /= std::string(40, 'd');
  std::filesystem::create_directories(deep);
  // The default world beside its files, and the same naming its files where the build keeps them.
  const std::filesystem::path beside = deep / "beside.rwq", named = deep / "named.rwq";
  std::filesystem::rename(dktest::CopyDefaultWorld(deep), beside);
  std::string text = FileText(beside);
  const std::string token = "?TALVORWQDIR?", where = dktest::DefaultWorld().parent_path().string();
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
    // "[XFL][22]?TALVORWQDIR?\\totem.rsf": the segment's length goes with its value.
    const size_t open = text.rfind('[', at - 1);
    const size_t end = text.find_first_of("[\r", at + token.size());
    const std::string value = where + text.substr(at + token.size(), end - at - token.size());
    const std::string segment = std::to_string(value.size()) + "]" + value;
    text.replace(open + 1, end - open - 1, segment);
    at = open + 1 + segment.size();
  }
  std::ofstream(named, std::ios::binary) << text;

  // The world to start on, given as the argument or set in the settings: a desktop started on it.
  const auto startOn = [](const std::filesystem::path& world, bool setting, FirstFrameReport& report,
                          const std::string& size) {
    RSSetUserDesktop(setting ? world.c_str() : "");
    const pid_t started = StartDesktop(setting ? "" : world.string(), report.child, /*fullScreen=*/false, size);
    report.CloseChildsEnd();
    return started;
  };
  for (const bool setting : {false, true}) {
    SCOPED_TRACE(setting ? "the Desktop world set in the settings" : "the world given as the argument");
    const std::filesystem::path picture = std::filesystem::path(named).replace_extension(".bmp");
    std::filesystem::remove(picture);
    FirstFrameReport report;
    const pid_t desktop = startOn(named, setting, report, "640x480");
    ASSERT_GT(desktop, 0);
    ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return report.Shown(); }));
    ASSERT_TRUE(FileMenu(desktop, "s"));
    EXPECT_TRUE(WaitWhileRunning(desktop, [&] { return std::filesystem::exists(picture); }))
        << "the world that opened was not the one named: " << NoticeText(WindowId("Talvo Message"));
    ASSERT_EQ(kill(desktop, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(desktop), 0);
  }

  // Copies of the default world's folder deep down, their world files' paths 269 and 341 characters
  // long: the notice shows the whole path and why the world did not open.
  for (const bool setting : {false, true}) {
    for (const size_t length : {size_t{269}, size_t{341}}) {
      SCOPED_TRACE(std::to_string(length) + (setting ? ", set in the settings" : ", the argument"));
      const std::string leaf = "/TALVO480/" + dktest::DefaultWorld().filename().string();
      const std::filesystem::path copy =
          dktest::CopyDefaultWorld(FolderOfLength(dktest::FreshFolder("longcopy"), length - leaf.size()));
      ASSERT_EQ(copy.string().size(), length);
      FirstFrameReport again;
      const pid_t desktop = startOn(copy, setting, again, "320x240");
      ASSERT_GT(desktop, 0);
      std::string said;
      EXPECT_TRUE(NoticeSaying(desktop, again,
                               {copy.string() + ": the files it names in its own folder would have paths longer than "
                                                "the 260 characters",
                                "TALVO's default world " + install.world.string() + " opened in its place."},
                               said))
          << "the notice said: " << said;
      if (kill(desktop, SIGTERM) == 0) {
        EXPECT_EQ(WaitForExit(desktop), 0);
      }
      for (const pid_t notice : Running(dktest::Home() / "bin" / "noticebox")) kill(notice, SIGKILL);
    }
  }
  RSSetUserDesktop("");
}

namespace {

// The default world with icons of long texts added far away in its last room, its file a little
// under the most a load reads: as this program saves it, with the room a save keeps for what changes
// as a world runs, it is past that. Its path.
std::filesystem::path WorldPastItsBound(const std::filesystem::path& folder) {
  const std::filesystem::path world = dktest::CopyDefaultWorld(folder);
  std::string text = FileText(world);
  const std::string count = "[ICN][2]37";
  const size_t at = text.find(count);
  if (at == std::string::npos) return {};
  constexpr size_t kSize = corekit::kMostWorldFileBytes - 400;
  int icons = 0;
  for (std::string icon;; text += icon, ++icons) {
    CItemProp item;
    item.IPInitialise();
    item.itemIndex = 1000 + icons;
    const std::string long_(RK_TEXT - 1, 'p');
    for (char* field : {item.title, item.target, item.workingFolder, item.command, item.wsh})
      RUSafeStrncpy(field, long_.c_str(), RK_TEXT - 1);
    item.position = {-500.0f - static_cast<float>(icons % 50), 1.0f, -500.0f - static_cast<float>(icons / 50)};
    char* block = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&block, &size);
    FFWriteItemProp(memory, &item);
    std::fclose(memory);
    icon.assign(block, size);
    std::free(block);
    if (text.size() + icon.size() + 2 > kSize) break;
  }
  const std::string total = std::to_string(37 + icons);
  text.replace(at, count.size(), "[ICN][" + std::to_string(total.size()) + "]" + total);
  std::ofstream(world, std::ios::binary | std::ios::trunc) << text;
  return world;
}

}  // namespace

// A world past its bound, the default world with many icons added (its load says it cannot be saved
// until part of it is removed, and what to remove): Add goto marker, a paste chosen from the design
// menu, and Split left/right and up/down on a wall, each refused, say why in a box, where they said
// it only in the error log; File > Save says why not, in the load's words, and so does File > Save
// as... at once, where it opened a box that refused each file chosen. At the end, with autosave
// on, the end's box offers only End without saving, saying what to remove, where it offered Save
// As... (which the world's own name refused again) and Retry, neither of which could keep the
// world. The file stays as it was.
TEST_F(RunningDesktop, AWorldPastItsBoundSaysWhyEachAdditionIsRefusedAndEndsOnlyWithoutSaving) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const WindowManager manager;
  ASSERT_TRUE(manager.Running());
  const std::filesystem::path world = WorldPastItsBound(dktest::FreshFolder("pastbound"));
  ASSERT_FALSE(world.empty());
  const std::string before = FileText(world);
  const std::filesystem::path said = dktest::FreshFolder("pastbound-stderr") / "stderr.txt";
  RUSetRegAutosave(1);
  const pid_t desktop = DesktopShowing(world, said);
  ASSERT_GT(desktop, 0) << FileText(said);
  // Whether a notice tells every one of parts; the notices standing then go.
  const auto told = [&](const std::vector<std::string>& parts) {
    const bool standing = WaitWhileRunning(desktop, [&] { return WindowTelling(parts) != 0; });
    return CloseNotices(desktop) && standing;
  };
  const std::string removeAbout = "remove about ";
  ASSERT_TRUE(told({"it cannot be saved until part of it is removed", removeAbout}));
  const std::vector<std::string> full = {"The world is full", "the world's file would be larger than 16 MiB"};
  ASSERT_TRUE(MainMenu(desktop, {"m", "g"}));  // Motion > Add goto marker
  EXPECT_TRUE(told(full)) << "Add goto marker";
  ASSERT_TRUE(MainMenu(desktop, {"g"}));  // the design menu
  // What lies at (x, y) in the view selected, and in its menu, menu by menu, the key given for it.
  const uint32_t window = WindowId("TALVO");
  const std::string view = std::to_string(window);
  const auto chooseAt = [&](const char* x, const char* y, const std::vector<std::string>& keysByMenu) {
    return dktest::ChooseInMenus(WhileRunning(desktop),
                                 {"mousemove", "--window", view, "--sync", x, y, "click", "1", "click", "3"}, keysByMenu);
  };
  // The icon left of the doorway selected and copied. The copy reaches the icon at the world's next
  // run, and a menu opened before that (which holds the runs back while it stands) offers no Paste:
  // the pointer goes where the menus open, on the wall left of the doorway, and the title tip shown
  // there says the world ran since.
  ASSERT_TRUE(Xdotool({"mousemove", "--window", view, "--sync", "50", "250", "click", "1"}));
  ASSERT_TRUE(KeysTo(desktop, "TALVO", {"ctrl+c"}));
  ASSERT_TRUE(Xdotool({"mousemove", "--window", view, "--sync", "100", "130"}));
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return dktest::TitleTipShownBelow(window, 100, 130); }));
  const struct {
    const char* what;
    std::vector<std::string> keysByMenu;
  } commands[] = {{"Paste", {"p"}}, {"Arrange > Split left/right", {"a", "l"}}, {"Arrange > Split up/down", {"a", "u"}}};
  for (const auto& command : commands) {
    ASSERT_TRUE(chooseAt("100", "130", command.keysByMenu)) << command.what;  // on the wall left of the doorway
    EXPECT_TRUE(told(full)) << command.what;
  }
  const std::vector<std::string> notSaved = {"The world could not be saved.",
                                             world.string() + ": with the room a save keeps", removeAbout};
  // What the notice telling every one of parts says, once one stands ("" when none did); the
  // notices standing then go.
  const auto saying = [&](const std::vector<std::string>& parts) {
    std::string text;
    WaitWhileRunning(desktop, [&] {
      const uint32_t notice = WindowTelling(parts);
      text = notice ? NoticeText(notice) : "";
      return notice != 0;
    });
    CloseNotices(desktop);
    return text;
  };
  ASSERT_TRUE(FileMenu(desktop, "s"));
  const std::string saveSaid = saying(notSaved);
  EXPECT_FALSE(saveSaid.empty());
  // File > Save as... (enabled, as ever: its key chooses it) opens no box that could only refuse
  // each file chosen: it says at once why, in the save's words and figure.
  ASSERT_TRUE(FileMenu(desktop, "a"));
  ASSERT_TRUE(WaitWhileRunning(desktop, [&] { return WindowId(kSaveAsTitle) != 0 || WindowTelling(notSaved) != 0; }));
  EXPECT_EQ(WindowId(kSaveAsTitle), 0u) << "the Save As box opened";
  for (const pid_t box : Running(dktest::Home() / "bin" / "storepanel")) kill(box, SIGKILL);
  EXPECT_EQ(saying(notSaved), saveSaid) << "File > Save as...";

  const std::string asked = EndsBoxAsking(desktop, said);
  ASSERT_FALSE(asked.empty()) << "the desktop ended or did not ask: " << FileText(said);
  EXPECT_TRUE(SaysAll(asked, {"The world could not be saved.", removeAbout, "no file can take it",
                              "End without saving closes TALVO"}))
      << asked;
  EXPECT_EQ(asked.find("Save as"), std::string::npos) << asked;
  EXPECT_EQ(asked.find("Save As"), std::string::npos) << asked;
  EXPECT_EQ(asked.find("Retry"), std::string::npos) << asked;
  // Save as... and Retry are no answers of the box; End without saving ends.
  ASSERT_TRUE(KeysTo(desktop, kEndBox, {"alt+s", "alt+r"}));
  EXPECT_EQ(WindowId(kSaveAsTitle), 0u);
  EXPECT_FALSE(Ended(desktop));
  ASSERT_TRUE(KeysTo(desktop, kEndBox, {"alt+e"}));
  EXPECT_EQ(WaitForExit(desktop), 0);
  EXPECT_NE(FileText(said).find("The world was not saved."), std::string::npos) << FileText(said);
  EXPECT_TRUE(FileText(world) == before);
  RUSetRegAutosave(0);
}

// The desktop's title tip, once it showed where the pointer rested on an icon, is a window of its own
// above the others, like a menu's, and stays one, hidden, when the tip goes: neither way is it a
// menu, and a menu opened after it is seen to open, chosen from, and seen to close.
TEST_F(RunningDesktop, AMenuIsToldApartFromTheTitleTipShownBeforeIt) {
  if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const WindowManager manager;
  ASSERT_TRUE(manager.Running());
  const std::filesystem::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("titletip"));
  const pid_t desktop = DesktopShowing(world, dktest::FreshFolder("titletip-stderr") / "stderr.txt");
  ASSERT_GT(desktop, 0);
  // The pointer on the icon left of the doorway until its title shows, then on the ceiling until
  // it goes.
  const std::string view = std::to_string(WindowId("TALVO"));
  ASSERT_TRUE(Xdotool({"mousemove", "--window", view, "--sync", "50", "250"}));
  ASSERT_TRUE(WaitWhileRunning(desktop, [] { return dktest::TitleTipsShown() == 1; }));
  EXPECT_EQ(OpenMenus(), 0) << "the tip standing";
  ASSERT_TRUE(Xdotool({"mousemove", "--window", view, "--sync", "320", "20"}));
  ASSERT_TRUE(WaitWhileRunning(desktop, [] { return dktest::TitleTipsShown() == 0; }));
  EXPECT_EQ(OpenMenus(), 0) << "the tip gone";
  ASSERT_TRUE(FileMenu(desktop, "a"));  // File > Save as...
  EXPECT_TRUE(WaitWhileRunning(desktop, [] { return WindowId(kSaveAsTitle) != 0 && OpenMenus() == 0; }));
  for (const pid_t box : Running(dktest::Home() / "bin" / "storepanel")) kill(box, SIGKILL);
  ASSERT_EQ(kill(desktop, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(desktop), 0);
}
