// The screen saver's frames on the display the benchmark runs under (Xvfb on a 1920 x 1080
// screen):
// - FullScreen: frames a second that the saver program shows over the whole screen (a fresh
//   process of build/bin/Nimbrel -s, its frames told through NIMBREL_FRAME_FD), walking a user's
//   one-room world along "Camera moves, view changes" with no delay asked between steps ([JOC] 0);
//   goal: at least the ten a second of the settings' default delay of 100 ms.
// - Paint/W/H: one 800 x 600 frame, as the engine hands it over, painted by the saver's window over
//   a window of W x H (scaled and turned into the window's pixels), beside the least a core X
//   client does for a picture of that size (put_image_alone_ms): the window's own pixels, ready,
//   sent in requests of 256 KB and waited for. Goal: at most 2 x.
// Run:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_saver
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "envkit/saversettings.h"
#include "goalreport.h"
#include "pipedchild.h"
#include "saverwindow.h"
#include "worldbench.h"


namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrameWidth = 800, kFrameHeight = 600;
constexpr double kPaceGoal = 10.0;  // frames a second: the default delay of 100 ms between steps
constexpr double kPaintGoal = 2.0;
constexpr char kSaverName[] = "BenchSaver";
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kCountFor = std::chrono::seconds(5);

// Whether there is a display, holding one connection to it for the whole run: an X server resets
// when its last client leaves and refuses connections while it does, so the cases' windows and
// the saver programs, each connecting and leaving in turn, would otherwise meet a server that is
// resetting.
bool HasDisplay() {
  static xcb_connection_t* const held = [] {
    xcb_connection_t* c = std::getenv("DISPLAY") ? xcb_connect(nullptr, nullptr) : nullptr;
    if (c && xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      c = nullptr;
    }
    return c;
  }();
  return held != nullptr;
}

// The saver's settings for a one-room world of the scratch folder, the build's machine-wide
// settings (the render drivers), a runtime and a lock folder of the benchmark's own.
void Prepare() {
  static const bool done = [] {
    const fs::path& folder = worldbench::Scratch();
    fs::copy_file(fs::path(TALVO_BINARY_DIR) / "machine-settings.db", folder / "machine.db",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    setenv("TALVO_LOCK_HOME", folder.c_str(), 1);  // the saver's "already showing" lock
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    worldbench::CaseWorld world("saver");
    if (world.file) {
      worldbench::WriteHall(world.file.get(), 10.0f, world.grey);
      CItemProp user;
      user.IPInitialise();
      user.IPSetToTheUser(10.0f);
      user.position = {-5.0f, 1.4f, 5.0f};
      FFWriteItemProp(world.file.get(), &user);
      world.file.reset();
    }
    SSSetup setup{};
    SSClearSetup(&setup);
    SSSetDefaultSetup(&setup);
    std::snprintf(setup.world, sizeof setup.world, "%s", world.path.c_str());
    std::strcpy(setup.journeyType, "PREDEFINED");
    std::strcpy(setup.journeyName, "Camera moves, view changes");
    std::strcpy(setup.stepInterval, "0");
    char name[sizeof kSaverName];
    std::strcpy(name, kSaverName);
    return SSSaveSetup(name, (world.path.parent_path() / "saver.rss").c_str(), &setup) == 1;
  }();
  (void)done;
}

// The saver program over the whole screen; its frames come through a pipe, a byte each.
class Saver {
 public:
  Saver()
      : child_({std::string(TALVO_BINARY_DIR) + "/bin/Nimbrel", "-s", "--saver", kSaverName}, kFrameFd,
               {"NIMBREL_FRAME_FD=" + std::to_string(kFrameFd)}) {}

  // Waits for n more frames; false when the program ended or took too long.
  bool Frames(int n) {
    const auto until = Clock::now() + kPatience;
    while (n > 0 && Clock::now() < until) {
      pollfd wait{child_.Fd(), POLLIN, 0};
      if (poll(&wait, 1, 100) <= 0) continue;
      char buffer[64];
      const ssize_t got = read(child_.Fd(), buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(n)));
      if (got <= 0) return false;
      n -= static_cast<int>(got);
    }
    return n <= 0;
  }

 private:
  static constexpr int kFrameFd = 3;
  PipedChild child_;
};

void BM_FullScreen(benchmark::State& state) {
  if (!HasDisplay()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  Prepare();
  for (auto _ : state) {
    Saver saver;
    if (!saver.Frames(10)) {
      state.SkipWithError("the saver showed no frames");
      return;
    }
    const auto from = Clock::now();
    int shown = 0;
    while (Clock::now() - from < kCountFor && saver.Frames(1)) ++shown;
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    state.SetIterationTime(seconds);
    state.counters["fps"] = shown / seconds;
    state.counters["frame_ms"] = shown > 0 ? 1000 * seconds / shown : 0;
  }
}
BENCHMARK(BM_FullScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A window of the benchmark's own on the display, mapped, and a connection to it.
struct TestWindow {
  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
  uint32_t id = 0, gc = 0;
  TestWindow(int width, int height) {
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return;
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    id = xcb_generate_id(connection);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, id);
    gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, id, 0, nullptr);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }
  ~TestWindow() {
    if (!connection) return;
    if (id) xcb_destroy_window(connection, id);
    xcb_disconnect(connection);
  }
};

std::vector<uint32_t> Frame() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  return pixels;
}

// The least a core X client does for a picture of the window's size: its own pixels, ready, sent
// in requests of kRequestBytes and waited for. Seconds a picture, over n pictures.
double SendAlone(const TestWindow& window, int width, int height, int n) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  const std::vector<uint8_t> image(rowBytes * height, 0x5A);
  const int band = RowsPerRequest(rowBytes, kRequestBytes);
  const auto from = Clock::now();
  for (int i = 0; i < n; ++i) {
    for (int top = 0; top < height; top += band) {
      const int rows = std::min(band, height - top);
      xcb_put_image(window.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window.id, window.gc, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(rows), 0, static_cast<int16_t>(top), 0, window.screen->root_depth,
                    static_cast<uint32_t>(rowBytes * rows), image.data() + rowBytes * top);
    }
    free(xcb_get_input_focus_reply(window.connection, xcb_get_input_focus(window.connection), nullptr));
  }
  return std::chrono::duration<double>(Clock::now() - from).count() / n;
}

void BM_Paint(benchmark::State& state) {
  if (!HasDisplay()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  TestWindow window(width, height);
  CRSaverWindow saver;
  if (!window.id || !saver.Connect() || !saver.Adopt(window.id)) {
    state.SkipWithError("the saver's window cannot take the window");
    return;
  }
  const std::vector<uint32_t> frame = Frame();
  const auto from = Clock::now();
  for (auto _ : state)
    if (!saver.Paint(reinterpret_cast<const uint8_t*>(frame.data()), kFrameWidth, kFrameHeight, kFrameWidth * 4)) {
      state.SkipWithError("the window's format cannot be drawn");
      return;
    }
  const int n = static_cast<int>(state.iterations());
  const double paint = std::chrono::duration<double>(Clock::now() - from).count() / n;
  const double alone = SendAlone(window, width, height, n);
  state.counters["put_image_alone_ms"] = 1000 * alone;
  state.counters["over_put_image"] = paint / alone;
}
BENCHMARK(BM_Paint)->Args({960, 540})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return goalreport::Main(
      argc, argv,
      {{"full screen, ms a frame (the default step's)", {"BM_FullScreen", "frame_ms"}, {}, 1000 / kPaceGoal},
       {"paint 960 x 540 / put image alone", {"BM_Paint/960/540", "over_put_image"}, {}, kPaintGoal},
       {"paint 1920 x 1080 / put image alone", {"BM_Paint/1920/1080", "over_put_image"}, {}, kPaintGoal}});
}
