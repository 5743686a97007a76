// The desktop program: from its start to the first frame it shows, and frames per second while the
// user walks the default world, in a window of 800 x 600 and of 1920 x 1080 (the render size set to
// the window's). Run under Xvfb on a screen that large, for example
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_desktop
// Without a display it runs on Qt's off-screen platform. The goals: the first frame within 0.5 s,
// at least 60 frames a second at 800 x 600 (on 2 cores, llvmpipe).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <string>

#include "corekit/registry.h"
#include "mainframe.h"
#include "platform/ui/harness.h"
#include "talvoapp.h"
#include "talvoview.h"

namespace fs = std::filesystem;

namespace {

// Private settings (the build's machine-wide ones copied), a channel block of the benchmark's own,
// autosave off, and the QApplication.
struct Environment {
  fs::path folder;
  Environment() {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    folder = fs::temp_directory_path() / ("talvo-desktop-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(fs::path(TALVO_BINARY_DIR) / "machine-settings.db", folder / "machine.db",
                  fs::copy_options::overwrite_existing);
    setenv("TALVO_USER_SETTINGS", (folder / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (folder / "machine.db").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RUSetRegSharedMemory(("talvo-desktop-bench-" + std::to_string(getpid())).c_str());
    RUSetRegAutosave(0);
    RUSetRegMainTimer(0);
    static int argc = 1;
    static char name[] = "bench_desktop";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  ~Environment() { fs::remove_all(folder); }
};

Environment& Env() {
  static Environment environment;
  return environment;
}

void EndDesktop(CTalvoApp& app) {
  if (app.MainFrame()) app.MainFrame()->CloseDocument();
  app.ExitInstance();
}

// The start as the program makes it: InitInstance, the idle calls that start the world, and the
// events that paint the first frame.
void BM_StartToFirstFrame(benchmark::State& state) {
  Env();
  platform::ui::TestSeams seams;
  RUSetRegRenderWidth(800);
  RUSetRegRenderHeight(600);
  for (auto _ : state) {
    CTalvoApp app(DKOptions{"", 800, 600});
    if (!app.InitInstance()) {
      state.SkipWithError("the desktop did not start");
      break;
    }
    for (long count = 0; app.View()->FramesShown() == 0 && count < 4; ++count) app.OnIdle(count);
    QApplication::processEvents();
    state.PauseTiming();
    if (app.View()->FramesShown() == 0) state.SkipWithError("no frame was shown");
    EndDesktop(app);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Walking forward: one tick (a world step and a rendered frame) and the events that show it.
void BM_WalkingFramesPerSecond(benchmark::State& state) {
  Env();
  platform::ui::TestSeams seams;
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  RUSetRegRenderWidth(width);
  RUSetRegRenderHeight(height);
  CTalvoApp app(DKOptions{"", width, height});
  if (!app.InitInstance()) {
    state.SkipWithError("the desktop did not start");
    return;
  }
  app.OnIdle(0);
  app.OnIdle(1);
  app.SetViewFocus(true);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  app.Keyboard().Press(up);
  const int before = app.View()->FramesShown();
  for (auto _ : state) {
    app.RunTick();
    QApplication::processEvents();
  }
  state.counters["fps"] = benchmark::Counter(app.View()->FramesShown() - before, benchmark::Counter::kIsRate);
  EndDesktop(app);
}
BENCHMARK(BM_WalkingFramesPerSecond)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
