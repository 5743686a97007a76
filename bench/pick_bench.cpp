// The latency of a click in worlds of 10, 100, 1,000 and 10,000 icons on the OpenGL driver: the
// button's press and release at the view's centre, where an icon stands (picking through the
// driver's selection pass, then selecting the icon), beside one rendered frame of the same scene.
// The counters give the click in milliseconds, the frame in milliseconds and the click's share of
// a frame. Worlds of 100 and 1,000 icons all standing behind each other under the click show that
// the nearest is picked however many lie behind it, and at what cost. After the table the goals:
// a click within 1 ms at 1,000 icons (spread or behind each other) and 5 ms at 10,000. The frame is
// asked for as a redraw: the driver does not draw a scene that did not change, and a plain render
// would time an empty call; each timed frame is seen to reach the host.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "corekit/texthelp.h"
#include "drawncheck.h"
#include "goalreport.h"
#include "recordkit/tagfile.h"
#include "viewkit/viewkit.h"
#include "worldbench.h"
#include "worldhost/itemcalls.h"
#include "worldhost/pointer.h"
#include "worldhost/viewpoint.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kSide = 64.0f;
// Rows of icons behind each other, at most this many where they stand in rows.
constexpr int kMostRows = 20;

// One room with the user at its front wall's middle looking in, and n launchable icons: in rows
// of at least 60, centred on the user's line of sight, from just in front of the user towards the
// back, wider rows where more than 20 would stand behind each other; or, `deep`, all in one line
// behind each other on the user's line of sight, so that every one of them lies under the click.
std::string World(int n, bool deep) {
  worldbench::CaseWorld world((deep ? "pickdeep" : "pick") + std::to_string(n));
  if (!world.file) return world.path.string();
  const fs::path& grey = world.grey;
  FILE* file = world.file.get();
  worldbench::WriteHall(file, kSide, grey);
  CItemProp user;
  user.IPInitialise();
  user.IPSetToTheUser(kSide);
  user.roomIndex = -1;
  user.position = {-kSide / 2, 1.0f, 1.0f};
  user.forward = {0, 0, 1};
  FFWriteItemProp(file, &user);
  const int columns = deep ? 1 : std::min(n, std::max(60, (n + kMostRows - 1) / kMostRows));
  const float depth = deep ? (kSide - 6.0f) / static_cast<float>(n) : 1.5f;
  for (int i = 0; i < n; ++i) {
    CItemProp item;
    item.IPInitialise();
    item.itemIndex = 100 + i;
    item.roomIndex = -1;
    std::snprintf(item.title, sizeof item.title, "Icon %d", i);
    RUSafeStrncpy(item.target, "/usr/bin/true", RK_TEXT - 1);
    item.scale = 1.0f;
    const float column = static_cast<float>(i % columns) - static_cast<float>(columns / 2);
    item.position = {-kSide / 2 + 0.5f + column, 1.0f, 3.0f + depth * static_cast<float>(i / columns)};
    item.forward = {0, 0, -1};
    item.up = {0, 1, 0};
    RUSafeStrncpy(item.textureFile, grey.c_str(), RK_TEXT - 1);
    FFWriteItemProp(file, &item);
  }
  return world.path.string();
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CTest's brief run sets TALVO_BENCH_SMOKE and leaves the 10,000-icon world out (writing and
// loading it takes seconds there).
constexpr int kSlowLoad = 10000;

void BM_PickPerClick(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (n >= kSlowLoad && std::getenv("TALVO_BENCH_SMOKE")) {
    state.SkipWithError("set aside in the brief run: the 10,000-icon world loads only in a full run");
    return;
  }
  const std::string world = World(n, state.range(1) != 0);
  worldbench::Engine engine;
  if (!engine.Restart(world) || RAPLoadWorld() != 1 || RAPRenderFrame() != 1) {
    state.SkipWithError("the world does not load");
    return;
  }
  // The icon under the view's centre.
  int x = 0, y = 0;
  RAPWorldToView(-kSide / 2 + 0.5f, 1.0f, 3.0f, worldbench::Engine::kWidth, worldbench::Engine::kHeight, &x, &y);
  Clock::duration clicks{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    RAPSelectAtLocation(WO_MOUSE_LEFT, x, y);
    RAPAfterSelectAtLocation(WO_MOUSE_LEFT, x, y);
    clicks += Clock::now() - start;
  }
  if (RAPIsAnythingSelected() != 1) state.SkipWithError("the click found no icon");

  // One frame of the same scene, on average over a few. The loader's table is process-wide: a
  // second loader object forwards to the engine's driver (and lets nothing go when it ends).
  constexpr int kFrames = 10;
  CViewkit driver;
  const int shownBefore = engine.host.FrameCount();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kFrames; ++i) driver.VVReDraw(nullptr);
  const double frame = Seconds(Clock::now() - start) / kFrames;
  if (!drawncheck::Check(state, engine.host.FrameCount() - shownBefore, kFrames)) return;
  const double click = Seconds(clicks) / static_cast<double>(state.iterations());
  state.counters["click_ms"] = click * 1e3;
  state.counters["frame_ms"] = frame * 1e3;
  state.counters["of_frame"] = frame > 0 ? click / frame : 0;
}

// Arguments: the icons, and 1 when they all stand behind each other under the click. A fixed
// number of clicks for each case.
BENCHMARK(BM_PickPerClick)
    ->Args({10, 0})->Args({100, 0})->Args({1000, 0})->Args({10000, 0})->Args({100, 1})->Args({1000, 1})
    ->Iterations(goalreport::Work(4000))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return goalreport::Main(argc, argv,
                          {{"click, 1,000 icons (ms)", {"BM_PickPerClick/1000/0", "click_ms"}, {}, 1},
                           {"click, 1,000 icons behind each other (ms)", {"BM_PickPerClick/1000/1", "click_ms"}, {}, 1},
                           {"click, 10,000 icons (ms)", {"BM_PickPerClick/10000/0", "click_ms"}, {}, 5}});
}
