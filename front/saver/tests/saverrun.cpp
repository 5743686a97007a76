/*
 * Runs a saver program as a child process for tests and looks at an X server from the outside to
 * see what it did. The environment and settings paths are put in place once in the test process,
 * and each child gets a copy of that environment, so the scratch set-up has to come before any
 * spawn. A child reports frames as bytes on a pipe and its end through a process descriptor, which
 * lets both waits be bounded by a timeout. The display side has its own X connection and follows
 * its changes with a round trip, so that a test's next step sees them done.
 */
#include "saverrun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "corekit/limits.h"
#include "envkit/driverlist.h"
#include "envkit/saversettings.h"
#include "scratchfolder.h"

extern char** environ;

namespace savertest {
namespace fs = std::filesystem;

const fs::path& Scratch() {
  // The lambda runs on the first call only; later calls return the same path and leave the
  // environment as it is.
  static const fs::path scratch = [] {
    const fs::path path = systest::ProcessScratchFolder("talvo_saver");
    fs::create_directories(path / "runtime");
    fs::permissions(path / "runtime", fs::perms::owner_all);
    setenv("TALVO_USER_SETTINGS", (path / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (path / "machine.db").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (path / "runtime").c_str(), 1);
    setenv("TALVO_LOCK_HOME", path.c_str(), 1);  // the savers' "already showing" lock
    setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path / "cache").c_str(), 1);  // a saver's temporary files
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RSSetStockRGXEntries();
    return path;
  }();
  return scratch;
}

std::string SaverWorld(const std::string& saverName, const std::string& preview,
                       const std::vector<std::pair<std::string, std::string>>& fields) {
  const fs::path folder = Scratch() / ("world-" + saverName);
  // fs::copy without an overwrite option fails on files that already exist, so a second call with
  // the same saverName needs the old folder gone.
  fs::remove_all(folder);
  fs::copy(fs::path(TALVO_BINARY_DIR) / "worlds" / "TALVO480", folder, fs::copy_options::recursive);
  const std::string world = (folder / "desktop480.rwq").string();
  SSSetup setup{};
  SSClearSetup(&setup);
  SSSetDefaultSetup(&setup);
  std::snprintf(setup.world, sizeof setup.world, "%s", world.c_str());
  std::snprintf(setup.previewKind, sizeof setup.previewKind, "%s", preview.c_str());
  std::strcpy(setup.renderDriver, "OpenGL");
  std::strcpy(setup.stepInterval, "20");
  // Applied after the defaults, so a pair here wins over them and over preview's world path. Only
  // these two tags have an effect, and of two pairs with the same tag the later one counts.
  for (const auto& [tag, value] : fields) {
    if (tag == "[DMO]") std::snprintf(setup.displayMode, sizeof setup.displayMode, "%s", value.c_str());
    if (tag == "[WOR]") std::snprintf(setup.world, sizeof setup.world, "%s", value.c_str());
  }
  char name[RU_MAX_PATH + 1];
  std::snprintf(name, sizeof name, "%s", saverName.c_str());
  SSSaveSetup(name, (folder / "saver.rss").c_str(), &setup);
  return setup.world;
}

SaverProcess::SaverProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                           const std::string& program, const std::string& said) {
  // Called for its side effect: the variables it sets must be in environ before the loop below
  // copies them.
  Scratch();
  const std::string path = program.empty() ? std::string(TALVO_BINARY_DIR) + "/bin/Nimbrel" : program;
  int pipeFds[2];
  // Close-on-exec keeps both original ends out of the program; it gets just the duplicate made as
  // descriptor 3. If the pipe fails, pid stays -1 and Started() is false.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  frames = pipeFds[0];
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    // An inherited variable that env also names is left out, so the name occurs once: with env
    // {DISPLAY, ":5"}, an inherited "DISPLAY=:0" is skipped and "DISPLAY=:5" is added below.
    if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
  }
  for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
  vars.push_back("NIMBREL_FRAME_FD=3");
  std::vector<char*> envp, argv;
  // These pointers lead into the strings of vars, so vars must be complete by now: growing it
  // later could move the strings and leave envp dangling. The same holds for all and argv.
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {path};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The number must match NIMBREL_FRAME_FD above.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
  if (!said.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must not keep a writing end: read reports end of file only once no writer is left,
  // and WaitFrames relies on that to notice that the program ended.
  close(pipeFds[1]);
  // A pidfd becomes readable when the process ends, which gives WaitExit something to poll with a
  // timeout. If the call fails, pidFd is -1 and WaitExit returns -1 at once.
  if (pid > 0) pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

SaverProcess::~SaverProcess() {
  // Once WaitExit has reaped the child, its pid may belong to another process, so ended guards the
  // kill. The waitpid after it leaves no zombie.
  if (pid > 0 && !ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (pidFd >= 0) close(pidFd);
  if (frames >= 0) close(frames);
}

bool SaverProcess::WaitFrames(int count, std::chrono::milliseconds bound) {
  // One deadline for the whole call: several reads share the bound instead of each starting it
  // anew.
  const auto until = std::chrono::steady_clock::now() + bound;
  while (count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{frames, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[64];
    // One byte stands for one frame. Reading no more than count leaves the surplus in the pipe for
    // the next call: with count 100 and 150 bytes waiting, it reads 64, then 36, and 50 remain.
    const ssize_t n = read(frames, buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(count)));
    if (n <= 0) return false;  // the program ended
    count -= static_cast<int>(n);
  }
  return true;
}

int SaverProcess::WaitExit(std::chrono::milliseconds bound) {
  // The child can be reaped only once, so later calls return the stored code. A call that timed
  // out leaves ended false and may be repeated.
  if (ended) return code;
  if (pid <= 0 || pidFd < 0) return -1;
  pollfd fd{pidFd, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(bound.count())) <= 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  ended = true;
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return code;
}

void SaverProcess::Signal(int signal) const {
  if (pid > 0 && !ended) kill(pid, signal);
}

TestDisplay::TestDisplay() {
  int number = 0;
  connection = xcb_connect(nullptr, &number);
  // xcb_connect reports failure through the connection's error state, not by a null pointer, and
  // even a failed connection has to be released.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    connection = nullptr;
    return;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Steps to the screen that the display name selects: number 0 stays on the first, number 1
  // advances once.
  for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
  screen = it.data;
}

TestDisplay::~TestDisplay() {
  if (connection) xcb_disconnect(connection);
}

uint32_t TestDisplay::MakeWindow(int width, int height) {
  const uint32_t window = xcb_generate_id(connection);
  const uint32_t values[] = {screen->black_pixel};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL, values);
  xcb_map_window(connection, window);
  Sync();
  return window;
}

void TestDisplay::Resize(uint32_t window, int width, int height) {
  const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  Sync();
}

void TestDisplay::Destroy(uint32_t window) {
  xcb_destroy_window(connection, window);
  Sync();
}

uint32_t TestDisplay::Pixel(uint32_t window, int x, int y) {
  std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
      xcb_get_image_reply(connection,
                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                                        static_cast<int16_t>(y), 1, 1, ~0u),
                          nullptr),
      &std::free);
  // The failure value cannot be taken for a colour, since real results are masked to 24 bits.
  if (!image || xcb_get_image_data_length(image.get()) < 4) return 0xFFFFFFFF;
  uint32_t pixel = 0;
  std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
  return pixel & 0xFFFFFF;
}

void TestDisplay::WarpPointer(int x, int y) {
  xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
  Sync();
}

void TestDisplay::Geometry(uint32_t window, int* width, int* height) {
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
  *width = geometry ? geometry->width : -1;
  *height = geometry ? geometry->height : -1;
}

void TestDisplay::ScreenSize(int* width, int* height) { Geometry(screen->root, width, height); }

// Looks only at direct children of the root, so a window reparented into a window manager's frame
// is not found. A child that vanishes after the tree was read yields no name and is passed over.
uint32_t TestDisplay::FindWindow(const std::string& title) {
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr), &std::free);
  if (!tree) return 0;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> name(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr),
        &std::free);
    if (name && std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                            static_cast<size_t>(xcb_get_property_value_length(name.get()))) == title)
      return children[i];
  }
  return 0;
}

uint32_t TestDisplay::TransientFor(uint32_t window) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> owner(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
          nullptr),
      &std::free);
  if (!owner || xcb_get_property_value_length(owner.get()) < 4) return 0;
  uint32_t id = 0;
  std::memcpy(&id, xcb_get_property_value(owner.get()), 4);
  return id;
}

void TestDisplay::SendEscape(uint32_t window) { SendKey(window, 0xff1b); }

void TestDisplay::SendKey(uint32_t window, uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
      xcb_get_keyboard_mapping_reply(
          connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr),
      &std::free);
  if (!map) return;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int per = map->keysyms_per_keycode;
  for (int k = 0; k < count; ++k) {
    // Each keycode has per entries in the table, the first being its unshifted symbol; a keysym
    // found only in another column sends nothing. With min_keycode 8 and per 7, k = 28 looks at
    // syms[196] and stands for keycode 36.
    if (syms[k * per] != keysym) continue;
    xcb_key_press_event_t event{};
    event.response_type = XCB_KEY_PRESS;
    event.detail = static_cast<xcb_keycode_t>(setup->min_keycode + k);
    event.root = screen->root;
    event.event = window;
    event.same_screen = 1;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char*>(&event));
    Sync();
    return;
  }
}

uint32_t TestDisplay::WaitForWindow(const std::string& title, std::chrono::milliseconds bound) {
  const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  // Selected before the first look, because the server reports only changes that come after the
  // selection.
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, mask);
  Sync();
  const auto until = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (const uint32_t window = FindWindow(title)) {
      std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
          xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
          &std::free);
      // A window can bear its title before it is mapped; until it is viewable the loop goes on
      // waiting.
      if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) return window;
    }
    // Nothing to see yet: wait for the next window of the screen to be made, named or mapped.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    // Events serve only to wake the loop: they are freed unread and the window tree is asked
    // again.
    pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
  }
}

// The server handles a connection's requests in order, so the reply to this harmless query shows
// that the earlier ones have been processed. Asking for the reply also flushes the output buffer.
void TestDisplay::Sync() { free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

std::string Hex(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

}  // namespace savertest
