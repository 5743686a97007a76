// The world engine's tick without a render driver: one world step (statements, commands, motion
// and collision of every moving item) for 1, 10 and 50 rooms of 10, 100 and 1,000 items with 0,
// 10 and 100 moving items (icons, or shapes of a shape file), its processor time beside the goal
// of 2 ms; and one collision-tested step of the user walking a fixed path in a
// walled room beside Irrlicht's collision response (ellipsoid against the same wall quads as
// triangles, the same step length and path); and one tick of a loaded world on the OpenGL driver
// split into step, collision and render; and the step of a world whose 5,000 items each REPLACE
// their statements every tick, with and without 92,520 rows held by other items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "irrlichtroom.h"

#include "corekit/commandfifo.h"
#include "corekit/footprint.h"
#include "commands.h"
#include "engine.h"
#include "support/shapefiles.h"
#include "worldbench.h"
#include "worldhost/worldfiles.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr float kSide = 10.0f;
constexpr float kStep = 0.2f;
constexpr int kPathSteps = 200;  // forward with a turn every 20 steps: into walls and along them

struct BenchWorld {
  CRWorld world;
  std::vector<CRSector*> rooms;
  std::unique_ptr<CRItem> user;

  // With a shape file, the moving items are shapes of that file (a shape's outline follows it on
  // every move), else icons.
  BenchWorld(int roomCount, int itemsPerRoom, int moving, const std::string& shape = "") {
    world.WOInitialise();
    WHState().world = &world;
    for (int r = 0; r < roomCount; ++r) {
      auto* room = new CRSector;
      room->SESetDefaults(-1);
      room->SECreateFootprints();
      room->id = 1000 + r;
      const float x0 = kSide * r, x1 = x0 + kSide;
      for (const D3DVECTOR& v : {D3DVECTOR{x0, 0, 0}, D3DVECTOR{x1, 0, 0}, D3DVECTOR{x1, 0, kSide}, D3DVECTOR{x0, 0, kSide}})
        room->floorFootprint->FPAddVertex(&v);
      room->floorFootprint->FPUpdateVertexDependencies();
      AddWalls(room, x0, x1);
      world.WOAddRoomToList(room);
      room->shown = r == 0 ? 1 : 0;  // the zones show the user's room
      rooms.push_back(room);
      for (int i = 0; i < itemsPerRoom; ++i) {
        const float x = x0 + 0.5f + (i % 30) * 0.3f, z = 0.5f + (i / 30 % 30) * 0.3f;
        const bool mover = r == 0 && i < moving;
        CRItem* item = AddBox(room, x, z, 0.1f, mover ? shape : std::string());
        if (mover) item->ITSetAlwaysActive(0);
      }
    }
    user = std::make_unique<CRItem>();
    user->ITInitialise(-1);
    user->ITCreateParts();
    user->ITSetToTheUser("");
    WHState().user = user.get();
    WHState().currentRoom = rooms.front();
    rooms.front()->SEAdoptItem(user.get());
    PlaceUser(5.0f, 5.0f);
    movingCount = moving;
    // Every block weighed, as a load leaves a world: a step weighs only what it changes.
    world.WOBoundBytes();
  }
  ~BenchWorld() {
    rooms.front()->SEDetachItem(user.get());
    world.WODeleteAllRooms();
    WHState() = WHEngineState{};
  }

  static void AddWalls(CRSector* room, float x0, float x1) {
    const D3DVECTOR corners[] = {{x0, 0, 0}, {x1, 0, 0}, {x1, 0, kSide}, {x0, 0, kSide}};
    for (int i = 0; i < 4; ++i) {
      const D3DVECTOR& a = corners[i];
      const D3DVECTOR& b = corners[(i + 1) % 4];
      auto* wall = new CRItem;
      wall->ITInitialise(-1);
      wall->ITCreateParts();
      wall->kind = IT_KIND_WALL;
      wall->collisionMode = IT_COLLISION_OUTLINE;
      const D3DVECTOR run{b.x - a.x, 0, b.z - a.z}, rise{0, 3, 0};
      wall->ITSetPosition(a.x, a.y, a.z);
      wall->ITSetDirection(&run, &rise);
      wall->ITUpdateFootprint(room->floorFootprint.get());
      room->SEAppendItem(wall);
    }
  }
  static CRItem* AddBox(CRSector* room, float x, float z, float half, const std::string& shape = "") {
    auto* item = new CRItem;
    item->ITInitialise(-1);
    item->ITCreateParts();
    item->kind = IT_KIND_ICON;
    item->collisionMode = IT_COLLISION_OUTLINE;
    item->ITSetSize(2 * half);
    item->ITSetPosition(x, 0.5f, z);
    if (!shape.empty()) {
      item->ITSetCurrentShape(shape.c_str());
      item->ITPrepareShapeGenerator();
    }
    item->ITUpdateFootprint(room->floorFootprint.get());
    room->SEAppendItem(item);
    return item;
  }
  void PlaceUser(float x, float z) {
    user->ITSetPosition(x, 1.4f, z);
    const D3DVECTOR front{1, 0, 0}, up{0, 1, 0};
    user->ITSetDirection(&front, &up);
    user->footprint->FPDeleteAllEdges();
    user->ITUpdateFootprint(nullptr);
  }
  // Queues one command for each moving item and the user, as input and statements would.
  void Feed() {
    int n = 0;
    for (CRItem* item = rooms.front()->items; item && n < movingCount; item = item->next) {
      if (item->kind != IT_KIND_ICON) continue;
      item->inputQueue->FIPushFIFOCommand(n % 2 ? 3 : 1, 0.05f);
      ++n;
    }
  }
  int movingCount = 0;
};

// One step of the path: forward, with a quarter turn every 20 steps.
void WalkStep(BenchWorld& w, int i) {
  CRSector* room = w.rooms.front();
  CRItem* user = w.user.get();
  user->ITSetGlideSpeed(0.0f);
  const int command = i % 20 == 19 ? 4 : 1;
  const D3DVECTOR none{};
  room->SESetMotion(command, command == 1 ? kStep : 0.5f, &none, user, user);
  user->inputQueue->FIClearFIFOCommandPipe();
  room->SEMoveItem(user, command, 0);
}

// A room's worth of moving items must step within this on one core.
constexpr double kStepGoalMs = 2.0;

// A box of a shape file, written once into the process's scratch folder.
const std::string& BoxShape() {
  static const std::string path =
      whtest::ExtrudedShape(worldbench::Scratch() / "box.rsf", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0f);
  return path;
}

// The processor time this thread has taken, in milliseconds.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One world step; the processor time of a step beside the goal.
void RunSteps(benchmark::State& state, BenchWorld& w) {
  const double start = ThreadCpuMs();
  for (auto _ : state) {
    w.Feed();
    benchmark::DoNotOptimize(w.world.WOStep());
  }
  const double ms = (ThreadCpuMs() - start) / static_cast<double>(state.iterations());
  state.counters["step_cpu_ms"] = ms;
  state.counters["of_goal"] = ms / kStepGoalMs;
}

// CTest's brief run (TALVO_BENCH_SMOKE) takes one small world with movers: building the worlds of
// 50 rooms of 1,000 items takes minutes on a loaded machine.
bool Smoke() { return std::getenv("TALVO_BENCH_SMOKE") != nullptr; }

void WorldStepCases(benchmark::internal::Benchmark* b) {
  if (Smoke()) {
    b->Args({1, 100, 10});
    return;
  }
  b->ArgsProduct({{1, 10, 50}, {10, 100, 1000}, {0, 10, 100}});
}

void BM_WorldStep(benchmark::State& state) {
  BenchWorld w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  RunSteps(state, w);
}
BENCHMARK(BM_WorldStep)->Apply(WorldStepCases)->Unit(benchmark::kMicrosecond);

// The same with the moving items shapes of a shape file.
void BM_ShapeStep(benchmark::State& state) {
  BenchWorld w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
               BoxShape());
  RunSteps(state, w);
}
BENCHMARK(BM_ShapeStep)->Args({1, Smoke() ? 100 : 1000, Smoke() ? 10 : 100})->Unit(benchmark::kMicrosecond);

void BM_TalvoCollisionStep(benchmark::State& state) {
  BenchWorld w(1, 0, 0);
  int i = 0;
  for (auto _ : state) {
    if (i % kPathSteps == 0) w.PlaceUser(5.0f, 5.0f);
    WalkStep(w, i++);
  }
}
BENCHMARK(BM_TalvoCollisionStep)->Unit(benchmark::kMicrosecond);

// Microseconds per step, the best of a few passes over the path: on a shared machine a pass that
// lost the processor says nothing about either side.
template <typename F>
double MicrosPerStep(F step) {
  constexpr int kSteps = kPathSteps * 10;
  constexpr int kPasses = 5;
  double best = 0.0;
  for (int pass = 0; pass < kPasses; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) step(i);
    const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    best = pass == 0 ? micros : std::min(best, micros);
  }
  return best / kSteps;
}

void BM_IrrlichtCollisionStep(benchmark::State& state) {
  IrrlichtRoom room(kSide, kStep, kPathSteps);
  int i = 0;
  for (auto _ : state) room.Step(i++);
  // Both on the same path, one after the other: microseconds per step and their ratio.
  BenchWorld w(1, 0, 0);
  const double talvo = MicrosPerStep([&](int k) {
    if (k % kPathSteps == 0) w.PlaceUser(5.0f, 5.0f);
    WalkStep(w, k);
  });
  IrrlichtRoom other(kSide, kStep, kPathSteps);
  const double irrlicht = MicrosPerStep([&](int k) { other.Step(k); });
  state.counters["talvo_us"] = talvo;
  state.counters["irrlicht_us"] = irrlicht;
  state.counters["ratio"] = talvo / irrlicht;
}
BENCHMARK(BM_IrrlichtCollisionStep)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- REPLACE at every tick

// Items whose one-row statements REPLACE themselves at every ping, so that each REPLACEs a one-row
// file at every tick, beside items that hold `others` rows between them (92,520 with the 5,000
// replacing items' rows are within the world's bound of rows). A REPLACE is held to that bound;
// its tick should cost the same whatever else the world holds.
void BM_ReplaceStep(benchmark::State& state) {
  const int replacers = Smoke() ? 100 : 5000;
  const long others = state.range(0);
  constexpr long kRowsPerFile = 20000;  // rows of a file that items hold the others' rows from
  BenchWorld w(1, 0, 0);
  CRSector* room = w.rooms.front();
  const std::filesystem::path folder = worldbench::Scratch() / "replacing";
  std::filesystem::create_directories(folder);
  const std::string one = (folder / "one.rvc").string();
  std::ofstream(one, std::ios::binary) << "ON ping REPLACE " << one << "\r\n";
  for (long held = 0, file = 0; held < others; held += kRowsPerFile, ++file) {
    const std::string path = (folder / ("rows" + std::to_string(file) + ".rvc")).string();
    std::ofstream rows(path, std::ios::binary);
    for (long r = 0; r < std::min(kRowsPerFile, others - held); ++r) rows << "ON select NULL\r\n";
    rows.close();
    CRItem* item = BenchWorld::AddBox(room, 9.0f, 9.0f, 0.1f);
    item->ITSetAlwaysActive(0);
    item->ITLoadStatements(path.c_str());
  }
  std::vector<CRItem*> replacing;
  for (int i = 0; i < replacers; ++i) {
    CRItem* item = BenchWorld::AddBox(room, 0.5f + (i % 30) * 0.3f, 0.5f + (i / 30 % 30) * 0.3f, 0.1f);
    item->ITLoadStatements(one.c_str());
    room->SEUpdateRunList(item);
    replacing.push_back(item);
  }
  const double start = ThreadCpuMs();
  for (auto _ : state) {
    for (CRItem* item : replacing) item->inputQueue->FIPushFIFOCommand(CMD_PING, -1.0f);
    benchmark::DoNotOptimize(w.world.WOStep());
  }
  long replaced = 0;
  for (CRItem* item : replacing) replaced += item->statements ? 1 : 0;
  if (replaced != replacers) state.SkipWithError("an item lost its statements");
  state.counters["step_cpu_ms"] = (ThreadCpuMs() - start) / static_cast<double>(state.iterations());
  state.counters["replacing"] = replacers;
  state.counters["other_rows"] = static_cast<double>(others);
}
BENCHMARK(BM_ReplaceStep)->Arg(0)->Arg(Smoke() ? 1000 : 92520)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------ one tick of a loaded world

// A world of rooms side by side, the icons spread over them, the user in the first, loaded through
// the engine into the OpenGL driver.
std::string SplitWorld(int rooms, int items) {
  worldbench::CaseWorld world("tick" + std::to_string(rooms) + "x" + std::to_string(items));
  if (!world.file) return world.path.string();
  const std::filesystem::path& grey = world.grey;
  FILE* file = world.file.get();
  constexpr float kRoomSide = 32.0f;
  int written = 0;
  for (int r = 0; r < rooms; ++r) {
    if (r == 0) {
      worldbench::WriteHall(file, kRoomSide, grey);
    } else {
      CRoomProp room;
      room.RPInitialise();
      std::snprintf(room.name, RK_ROOMNAME, "Room %d", r);
      room.walls = 4;
      room.wallLength = kRoomSide;
      room.position = {(kRoomSide + 4.0f) * static_cast<float>(r), 0.0f, 0.0f};
      for (char* t : {room.wallTexture, room.floorTexture, room.ceilingTexture})
        RUSafeStrncpy(t, grey.c_str(), RK_TEXT - 1);
      FFWriteRoomProp(file, &room);
    }
    if (r == 0) {
      CItemProp user;
      user.IPInitialise();
      user.IPSetToTheUser(kRoomSide);
      FFWriteItemProp(file, &user);
    }
    const int here = items / rooms + (r < items % rooms ? 1 : 0);
    for (int i = 0; i < here; ++i, ++written) {
      CItemProp item;
      item.IPInitialise();
      item.itemIndex = 100 + written;
      item.roomIndex = -1;
      std::snprintf(item.title, sizeof item.title, "Icon %d", written);
      item.scale = 0.5f;
      item.position = {(kRoomSide + 4.0f) * static_cast<float>(r) - 2.0f - static_cast<float>(i % 28),
                       1.0f, 2.0f + static_cast<float>(i / 28 % 28)};
      item.forward = {0, 0, -1};
      item.up = {0, 1, 0};
      RUSafeStrncpy(item.textureFile, grey.c_str(), RK_TEXT - 1);
      FFWriteItemProp(file, &item);
    }
  }
  return world.path.string();
}

// One tick split into its parts: the world step (statements, commands and motion of the moving
// icons), the collision tests within it (the same step with collision tests off, as the screen
// saver runs, taken from it), and the rendered frame; the tick beside a 50 ms host timer. The
// driver draws a frame only when something in view moved: "drawn" is the share of ticks whose frame
// was drawn, so a row with no moving item times the frame a resting world costs (nothing drawn).
void BM_TickSplit(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0)), items = static_cast<int>(state.range(1));
  const int moving = static_cast<int>(state.range(2));
  worldbench::Engine engine;
  if (!engine.Restart(SplitWorld(rooms, items)) || RAPLoadWorld() != 1) {
    state.SkipWithError("the world does not load");
    return;
  }
  CRWorld* world = WHState().world;
  const auto feed = [&] {
    int n = 0;
    for (CRItem* item = WHState().currentRoom->items; item && n < moving; item = item->next) {
      if (item->kind != IT_KIND_ICON) continue;
      item->inputQueue->FIPushFIFOCommand(n % 2 ? 3 : 1, 0.05f);
      ++n;
    }
  };
  using Clock = std::chrono::steady_clock;
  double step = 0, free = 0, render = 0;
  const int shownBefore = engine.host.FrameCount();
  for (auto _ : state) {
    feed();
    auto t0 = Clock::now();
    world->WOStep();
    auto t1 = Clock::now();
    world->WORenderFrame();
    auto t2 = Clock::now();
    WHState().screensaverMode = 1;
    feed();
    auto t3 = Clock::now();
    world->WOStep();
    auto t4 = Clock::now();
    WHState().screensaverMode = 0;
    step += std::chrono::duration<double, std::micro>(t1 - t0).count();
    render += std::chrono::duration<double, std::micro>(t2 - t1).count();
    free += std::chrono::duration<double, std::micro>(t4 - t3).count();
  }
  const double n = static_cast<double>(state.iterations());
  constexpr double kTimerMicros = 50000.0;
  state.counters["step_us"] = step / n;
  state.counters["collision_us"] = std::max(0.0, step - free) / n;
  state.counters["render_us"] = render / n;
  state.counters["drawn"] = (engine.host.FrameCount() - shownBefore) / n;
  state.counters["tick_of_50ms"] = (step + render) / n / kTimerMicros;
}

// CTest's brief run (TALVO_BENCH_SMOKE) takes the smallest world only: each case loads its world.
void TickSplitCases(benchmark::internal::Benchmark* b) {
  if (Smoke()) {
    b->Args({1, 10, 0});
    return;
  }
  for (int rooms : {1, 10, 50})
    for (int items : {10, 100, 1000})
      for (int moving : {0, 10, 100})
        if (items >= rooms && moving <= items) b->Args({rooms, items, moving});
}
BENCHMARK(BM_TickSplit)->Apply(TickSplitCases)->Unit(benchmark::kMillisecond);

}  // namespace
