// The desktop program as a user meets it. Fresh processes of the program itself
// (build/bin/talvo --window 800x600 [WORLD], on the display the benchmark runs under; the program
// tells the first frame of a world through TALVO_FIRST_FRAME_FD):
// - ColdStart: process start to the first frame of the default world, in processor time of all
//   its threads (goal: at most 1 s);
// - AtRest: the processor's share while the default world stands still, after the user has moved
//   the pointer over the view, clicked it and opened and closed its context menu, with the pointer
//   left resting over the view (goal: at most 3 %); the pointer and keys go through xdotool;
// - AtRestInBackground: the same share with background running on and the keyboard given to a
//   window of the benchmark's own, as a desktop runs behind the user's other programs. With
//   --peer-build=BUILD the desktop of another build tree (its bin/talvo on its own machine settings:
//   the desktop before a change, say) runs turn about with ours, round by round: cpu_percent ours,
//   peer_cpu_percent the peer's (medians of the rounds), pair_ratio the median of the rounds' ratios
//   (goal: at most 1.10);
// - IconWorld/N: process start to the first frame of a world of N icons, and its close (SIGTERM to
//   exit), beside the headless load and first frame of the same world in this process. Goals: the
//   start at most 1.5 x (headless load + the default world's start), the close at most the
//   load, 10,000 icons at most 12 x 1,000;
// - SignalDuringLoad: SIGTERM in the middle of loading 10,000 icons to the process's end, in
//   seconds (goal: at most 1).
// In this process, with the program's own event loop: frames shown a second while the user walks
// (put back at the start every few steps, before the first wall) or turns in the default world, at
// 800 x 600 and 1920 x 1080 (goal: at least 60 at 800 x 600). Each ratio is printed beside its
// goal. Run under Xvfb on a screen that large:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_desktop [--peer-build=OTHER/build]
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "mainframe.h"
#include "median.h"
#include "pipedchild.h"
#include "platform/sys/process.h"
#include "platform/ui/harness.h"
#include "talvoapp.h"
#include "talvoview.h"
#include "worldbench.h"
#include "worldhost/lifecycle.h"
#include "worldhost/recording.h"
#include "worldhost/viewpoint.h"
#include "worldhost/worldfiles.h"


namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::minutes(5);  // for a first frame or an exit
constexpr auto kSettle = std::chrono::seconds(1);    // after the first frame, before AtRest measures
constexpr auto kRestWindow = std::chrono::seconds(4);
// What the user does before AtRest measures (xdotool on the program's window): the pointer over the
// view, a click, the context menu opened and closed with Escape, the pointer left where it was.
constexpr const char* kUserBeforeRest =
    "mousemove --window %1 400 300 sleep 0.3 click 1 sleep 0.3 click 3 sleep 0.5 key Escape";
constexpr auto kSignalAfter = std::chrono::milliseconds(1500);  // into the 10,000-icon load

constexpr double kColdStartGoal = 1.0, kAtRestGoal = 3.0, kStartGoal = 1.5, kCloseGoal = 1.0,
                 kScaleGoal = 12.0, kSignalGoal = 1.0, kWalkGoal = 60.0, kBackgroundGoal = 1.10;
constexpr int kBackgroundRounds = 5;
constexpr const char* kPeerFlag = "--peer-build=";
constexpr const char* kKeyboardWindow = "bench_desktop keyboard";

// The build tree of the peer desktop (--peer-build), empty without one.
std::string& PeerBuild() {
  static std::string build;
  return build;
}

// The build's machine-wide settings in the world benchmarks' scratch folder (the settings stores
// of this process and of the programs it starts), a channel block of the benchmark's own, autosave
// off, and the QApplication.
struct Environment {
  Environment() {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path& folder = worldbench::Scratch();
    fs::copy_file(fs::path(TALVO_BINARY_DIR) / "machine-settings.db", folder / "machine.db",
                  fs::copy_options::overwrite_existing);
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
};

Environment& Env() {
  static Environment environment;
  return environment;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A world of n icons sharing one picture, in a square hall, as a user's big desktop folder would be.
std::string IconWorld(int n) {
  worldbench::CaseWorld world("icons" + std::to_string(n));
  if (!world.file) return world.path.string();
  constexpr float kSide = 128.0f;
  worldbench::WriteHall(world.file.get(), kSide, world.grey);
  CItemProp user;
  user.IPInitialise();
  user.IPSetToTheUser(kSide);
  FFWriteItemProp(world.file.get(), &user);
  constexpr int kRow = 100;
  for (int i = 0; i < n; ++i) worldbench::WriteIcon(world.file.get(), i, world.grey, kRow);
  return world.path.string();
}

// One run of the program: started with a world (the default one for ""), told to report its first
// frame on a pipe; the program of another build tree runs on that build's machine settings.
class Desktop {
 public:
  explicit Desktop(const std::string& world, const std::string& build = TALVO_BINARY_DIR)
      : started(Clock::now()), child(Arguments(world, build), kReportFd, Environment(build), SIGKILL) {}
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Waits for the first frame: the processor time the program had used then, or nothing when it
  // ended or took too long.
  std::optional<double> FirstFrame() {
    std::string line;
    const auto until = Clock::now() + kPatience;
    while (child.Started() && Clock::now() < until) {
      pollfd wait{child.Fd(), POLLIN, 0};
      if (poll(&wait, 1, 100) <= 0) continue;
      char c = 0;
      if (read(child.Fd(), &c, 1) != 1) return std::nullopt;  // the program ended
      if (c != '\n') {
        line += c;
        continue;
      }
      firstFrame = Clock::now();
      long long nanoseconds = 0;
      if (std::sscanf(line.c_str(), "first-frame %lld", &nanoseconds) != 1) return std::nullopt;
      return static_cast<double>(nanoseconds) / 1e9;
    }
    return std::nullopt;
  }
  double WallToFirstFrame() const { return Seconds(firstFrame - started); }

  // The processor time used so far by the threads that run now, to the nanosecond (each thread's
  // schedstat; the process's own figure counts whole clock ticks, a tenth of the share at rest over
  // a few seconds). A thread that ended takes its time with it: at rest none comes or goes. Where
  // the system keeps no schedstat, the clock ticks of all threads.
  double CpuNow() const {
    const fs::path process = "/proc/" + std::to_string(child.Pid());
    unsigned long long ran = 0;
    bool read = false;
    std::error_code ignored;
    for (const auto& task : fs::directory_iterator(process / "task", ignored)) {
      std::ifstream schedstat(task.path() / "schedstat");
      unsigned long long thread = 0;
      if (!(schedstat >> thread)) continue;
      ran += thread;
      read = true;
    }
    if (read) return static_cast<double>(ran) / 1e9;
    std::ifstream stat(process / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) user = std::stoull(field);
      if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // SIGTERM, and the wait for the exit: the processor time of the whole run and the wall time
  // from the signal, or nothing when it did not end in time.
  struct End {
    double cpu = 0, wall = 0;
  };
  std::optional<End> Close() {
    const auto signalled = Clock::now();
    kill(child.Pid(), SIGTERM);
    const auto until = signalled + kPatience;
    rusage usage{};
    while (Clock::now() < until) {
      if (child.Ended(&usage)) return End{CpuSeconds(usage), Seconds(Clock::now() - signalled)};
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
  }

  pid_t Pid() const { return child.Pid(); }

 private:
  // The descriptor the program reports its first frame on.
  static constexpr int kReportFd = 3;
  static std::vector<std::string> Arguments(const std::string& world, const std::string& build) {
    std::vector<std::string> args = {build + "/bin/talvo", "--window", "800x600"};
    if (!world.empty()) args.push_back(world);
    return args;
  }
  static std::vector<std::string> Environment(const std::string& build) {
    std::vector<std::string> env = {"TALVO_FIRST_FRAME_FD=" + std::to_string(kReportFd)};
    if (build == TALVO_BINARY_DIR) return env;
    const fs::path machine = worldbench::Scratch() / "peer-machine.db";
    fs::copy_file(fs::path(build) / "machine-settings.db", machine, fs::copy_options::overwrite_existing);
    env.push_back("TALVO_MACHINE_SETTINGS=" + machine.string());
    return env;
  }

  Clock::time_point started, firstFrame;
  PipedChild child;
};

// Figures of earlier cases that later ones compare with.
std::map<std::string, double>& Figures() {
  static std::map<std::string, double> figures;
  return figures;
}

void Ratio(benchmark::State& state, const std::string& name, double value, double goal) {
  state.counters[name] = value;
  state.counters[name + "_goal"] = goal;
}

void BM_ColdStart(benchmark::State& state) {
  Env();
  double cpu = 0;
  for (auto _ : state) {
    Desktop desktop("");
    const std::optional<double> used = desktop.FirstFrame();
    if (!used || !desktop.Close()) {
      state.SkipWithError("the desktop showed no frame");
      return;
    }
    cpu += *used;
    state.SetIterationTime(desktop.WallToFirstFrame());
  }
  const double mean = cpu / static_cast<double>(state.iterations());
  Figures()["start"] = mean;
  Ratio(state, "cpu_s", mean, kColdStartGoal);
}
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Runs xdotool on the window of the process pid: its commands, %1 standing for that window. false
// when it could not.
bool Xdotool(pid_t pid, const std::string& commands) {
  std::vector<std::string> args = {"search", "--sync", "--onlyvisible", "--all", "--pid", std::to_string(pid),
                                   "--name", "^TALVO$"};
  std::istringstream words(commands);
  for (std::string word; words >> word;) args.push_back(word);
  return platform::sys::RunProgramAndWait(platform::sys::FindProgram("xdotool"), args, "") == 0;
}

void BM_AtRest(benchmark::State& state) {
  Env();
  for (auto _ : state) {
    Desktop desktop("");
    if (!desktop.FirstFrame()) {
      state.SkipWithError("the desktop showed no frame");
      return;
    }
    if (!Xdotool(desktop.Pid(), kUserBeforeRest)) {
      state.SkipWithError("xdotool could not move the pointer over the desktop (is it installed?)");
      return;
    }
    std::this_thread::sleep_for(kSettle);
    const double before = desktop.CpuNow();
    const auto from = Clock::now();
    std::this_thread::sleep_for(kRestWindow);
    const double share = (desktop.CpuNow() - before) / Seconds(Clock::now() - from);
    state.SetIterationTime(Seconds(kRestWindow));
    Ratio(state, "cpu_percent", 100 * share, kAtRestGoal);
    desktop.Close();
  }
}
BENCHMARK(BM_AtRest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A window of the benchmark's own that has the keyboard while it lives, so that the desktop runs
// without it.
class KeyboardElsewhere {
 public:
  KeyboardElsewhere() {
    window.setWindowTitle(kKeyboardWindow);
    window.resize(64, 64);
    window.show();
    QApplication::processEvents();
  }
  // Gives it the keyboard; false when xdotool could not.
  bool Take() {
    QApplication::processEvents();
    return platform::sys::RunProgramAndWait(platform::sys::FindProgram("xdotool"),
                                            {"search", "--sync", "--onlyvisible", "--name",
                                             std::string("^") + kKeyboardWindow + "$", "windowfocus", "--sync"},
                                            "") == 0;
  }

 private:
  QWidget window;
};

// The desktop of build at rest without the keyboard: its processor share over the rest window, in
// percent; nothing when it showed no frame or the keyboard could not be taken from it.
std::optional<double> BackgroundShare(const std::string& build, KeyboardElsewhere& keyboard) {
  Desktop desktop("", build);
  if (!desktop.FirstFrame() || !keyboard.Take()) return std::nullopt;
  std::this_thread::sleep_for(kSettle);
  const double before = desktop.CpuNow();
  const auto from = Clock::now();
  std::this_thread::sleep_for(kRestWindow);
  const double share = (desktop.CpuNow() - before) / Seconds(Clock::now() - from);
  desktop.Close();
  return 100 * share;
}

void BM_AtRestInBackground(benchmark::State& state) {
  Env();
  RUSetRegBackgroundRunning(1);
  KeyboardElsewhere keyboard;
  std::vector<double> ours, theirs, ratios;
  for (auto _ : state) {
    const int rounds = std::getenv("TALVO_BENCH_SMOKE") ? 1 : kBackgroundRounds;
    for (int round = 0; round < rounds; ++round) {
      const std::optional<double> mine = BackgroundShare(TALVO_BINARY_DIR, keyboard);
      if (!mine) {
        state.SkipWithError("the desktop showed no frame, or xdotool could not give the keyboard elsewhere");
        break;
      }
      ours.push_back(*mine);
      if (PeerBuild().empty()) continue;
      const std::optional<double> peer = BackgroundShare(PeerBuild(), keyboard);
      if (!peer || *peer <= 0) {
        state.SkipWithError("the peer's desktop showed no frame");
        break;
      }
      theirs.push_back(*peer);
      ratios.push_back(*mine / *peer);
    }
    state.SetIterationTime(Seconds(kRestWindow) * static_cast<double>(ours.size() + theirs.size()));
  }
  RUSetRegBackgroundRunning(0);
  if (ours.empty()) return;
  state.counters["cpu_percent"] = Median(ours);
  if (ratios.empty()) return;
  state.counters["peer_cpu_percent"] = Median(theirs);
  Ratio(state, "pair_ratio", Median(ratios), kBackgroundGoal);
}
BENCHMARK(BM_AtRestInBackground)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The same world loaded and its first frame drawn by the engine and the OpenGL driver in this
// process, with the headless host: processor time of the process's threads.
double HeadlessLoad(const std::string& world) {
  worldbench::Engine engine;
  if (!engine.Restart(world)) return 0;
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  if (RAPLoadWorld() != 1 || RAPRenderFrame() != 1) return 0;
  getrusage(RUSAGE_SELF, &after);
  return CpuSeconds(after) - CpuSeconds(before);
}

void BM_IconWorld(benchmark::State& state) {
  Env();
  const int icons = static_cast<int>(state.range(0));
  const std::string world = IconWorld(icons);
  const double headless = HeadlessLoad(world);
  double load = 0, close = 0;
  for (auto _ : state) {
    Desktop desktop(world);
    const std::optional<double> used = desktop.FirstFrame();
    const std::optional<Desktop::End> end = used ? desktop.Close() : std::nullopt;
    if (!end) {
      state.SkipWithError("the world did not show or did not close");
      return;
    }
    load += *used;
    close += end->cpu - *used;
    state.SetIterationTime(desktop.WallToFirstFrame());
  }
  const double n = static_cast<double>(state.iterations());
  load /= n;
  close /= n;
  Figures()["icons" + std::to_string(icons)] = load;
  state.counters["load_cpu_s"] = load;
  state.counters["close_cpu_s"] = close;
  state.counters["headless_cpu_s"] = headless;
  if (Figures().count("start"))
    Ratio(state, "load_over_headless_and_start", load / (headless + Figures()["start"]), kStartGoal);
  Ratio(state, "close_over_load", close / load, kCloseGoal);
  if (icons == 10000 && Figures().count("icons1000"))
    Ratio(state, "over_1000", load / Figures()["icons1000"], kScaleGoal);
}
BENCHMARK(BM_IconWorld)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_IconWorld)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SignalDuringLoad(benchmark::State& state) {
  Env();
  const std::string world = IconWorld(10000);
  for (auto _ : state) {
    Desktop desktop(world);
    std::this_thread::sleep_for(kSignalAfter);
    const std::optional<Desktop::End> end = desktop.Close();
    if (!end) {
      state.SkipWithError("the desktop did not end");
      return;
    }
    state.SetIterationTime(end->wall);
    Ratio(state, "exit_s", end->wall, kSignalGoal);
  }
}
BENCHMARK(BM_SignalDuringLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Frames shown a second while the view moves, in this process with the program's own event loop
// (CTalvoApp::Run: the idle calls tick as the program's do, and the view paints what each tick
// presents). Once the default world shows, a key is held: Up walks, Left turns. A walk reaches a
// wall within a couple of dozen steps and then, rightly, draws nothing more, so the walker is put
// back at the start (a go-to marker set where the walk began) every few frames: every frame
// counted shows the view moved.
constexpr auto kPoll = std::chrono::milliseconds(5);
constexpr auto kMoveFor = std::chrono::seconds(3);
constexpr int kStepsBeforeReset = 8;  // well short of the first wall ahead of the default start

void MoveAndCount(benchmark::State& state, Qt::Key key) {
  Env();
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  RUSetRegRenderWidth(width);
  RUSetRegRenderHeight(height);
  for (auto _ : state) {
    platform::ui::TestSeams seams;
    CTalvoApp app(DKOptions{"", width, height});
    const bool walking = key == Qt::Key_Up;
    std::string start;  // the marker the walker goes back to
    bool moving = false;
    int framesAtStart = 0, framesAtReset = 0, frames = 0;
    Clock::time_point from;
    double seconds = 0;
    QTimer poll;
    poll.setInterval(kPoll);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      CTalvoView* view = app.View();
      if (!view) return;
      if (!moving) {
        if (view->FramesShown() == 0) return;  // the world is not shown yet
        if (walking) {
          std::vector<std::string> before;
          char name[RU_MAX_PATH + 1] = "";
          for (int more = RAPGetFirstMarkerName(name); more; more = RAPGetNextMarkerName(name)) before.emplace_back(name);
          RAPSetMarker();
          for (int more = RAPGetFirstMarkerName(name); more; more = RAPGetNextMarkerName(name))
            if (std::find(before.begin(), before.end(), name) == before.end()) start = name;
        }
        view->setFocus();
        app.SetViewFocus(true);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        moving = true;
        framesAtStart = framesAtReset = view->FramesShown();
        from = Clock::now();
        return;
      }
      if (walking && view->FramesShown() - framesAtReset >= kStepsBeforeReset) {
        RAPGoToMarker(start.c_str());
        framesAtReset = view->FramesShown();
      }
      if (Clock::now() - from >= kMoveFor) {
        frames = view->FramesShown() - framesAtStart;
        seconds = Seconds(Clock::now() - from);
        poll.stop();
        if (app.MainFrame()) app.MainFrame()->close();
      }
    });
    poll.start();
    app.Run();
    if (seconds <= 0 || (walking && start.empty())) {
      state.SkipWithError("the desktop did not show the world");
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["fps"] = frames / seconds;
  }
  if (width == 800) state.counters["fps_goal"] = kWalkGoal;
}

void BM_WalkingFramesPerSecond(benchmark::State& state) { MoveAndCount(state, Qt::Key_Up); }
void BM_TurningFramesPerSecond(benchmark::State& state) { MoveAndCount(state, Qt::Key_Left); }
BENCHMARK(BM_WalkingFramesPerSecond)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(1);
BENCHMARK(BM_TurningFramesPerSecond)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], kPeerFlag, std::strlen(kPeerFlag)) == 0)
      PeerBuild() = argv[i] + std::strlen(kPeerFlag);
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
