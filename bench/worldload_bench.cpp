// Loading a world of 10, 100, 1,000 and 10,000 icons through the engine (records into rooms and
// items, each built into the OpenGL driver's scene) as a user reopens one: the previous world is
// closed, the engine started and the world loaded, all three timed (counters close_ms and load_ms
// give the close and the load alone). Icons share one picture, or each shows a picture of its own.
// Beside it the tag-file reader alone on the same file with callbacks that do nothing, the first
// frame after a load, and a group file of 6,000 items read into a world. After the table the
// goals: a load of 10,000 icons within 12 times one of 1,000, and a close within the load of the
// same world. Last, the save of the largest world the bounds let in, whose written file is read back
// and judged as the next load would (check_ms, beside the rest of the save, bare_ms), with the
// goal that the check adds at most a fifth to the save. And the second File > Save of a session,
// with its picture, as the user waits for it at every save after the first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corekit/contentbounds.h"
#include "corekit/texthelp.h"
#include "goalreport.h"
#include "recordkit/tagfile.h"
#include "worldbench.h"
#include "worldhost/lifecycle.h"
#include "worldhost/viewpoint.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;
using worldbench::Engine;
using worldbench::Scratch;
using worldbench::WriteBmp;

constexpr int kMemberOfGroupRead = 2;  // [IGP] of a member in a group file

// One new room (the engine makes its walls, floor and ceiling), the user and n icons; with
// pictures, each icon shows a picture of its own.
std::string World(int n, bool pictures) {
  const fs::path folder = Scratch() / ((pictures ? "pictured" : "plain") + std::to_string(n));
  const fs::path path = folder / "world.rwq";
  if (fs::exists(path)) return path.string();
  fs::create_directories(folder);
  const fs::path grey = folder / "grey.bmp";
  WriteBmp(grey, 0x808080);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  worldbench::WriteHall(file.get(), 64.0f, grey);
  CItemProp user;
  user.IPInitialise();
  user.IPSetToTheUser(64.0f);
  FFWriteItemProp(file.get(), &user);
  for (int i = 0; i < n; ++i) {
    CItemProp item;
    item.IPInitialise();
    item.itemIndex = 100 + i;
    std::snprintf(item.title, sizeof item.title, "Icon %d", i);
    item.scale = 1.0f;
    item.position = {-1.0f - static_cast<float>(i % 60), 1.0f, 2.0f + static_cast<float>(i / 60)};
    item.forward = {0, 0, -1};
    item.up = {0, 1, 0};
    const fs::path picture = folder / ("p" + std::to_string(i) + ".bmp");
    if (pictures) WriteBmp(picture, 0x010101u * static_cast<uint32_t>(i % 250) + 0x400000u);
    RUSafeStrncpy(item.textureFile, (pictures ? picture : grey).c_str(), RK_TEXT - 1);
    FFWriteItemProp(file.get(), &item);
  }
  return path.string();
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Arguments: the icons, and 1 when each shows a picture of its own.
void BM_WorldLoad(benchmark::State& state) {
  if (state.range(0) >= 10000 && goalreport::Smoke()) {
    state.SkipWithError("set aside in the brief run: the 10,000-icon worlds load only in a full run");
    return;
  }
  const std::string world = World(static_cast<int>(state.range(0)), state.range(1) != 0);
  Engine engine;
  if (!engine.Restart(world) || RAPLoadWorld() != 1) {
    state.SkipWithError("the world does not load");
    return;
  }
  double close = 0, load = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    RAPTerminate();
    const Clock::time_point closed = Clock::now();
    if (!engine.Restart(world) || RAPLoadWorld() != 1) state.SkipWithError("the world does not load");
    const Clock::time_point loaded = Clock::now();
    close += Milliseconds(closed - start);
    load += Milliseconds(loaded - closed);
    state.SetIterationTime(std::chrono::duration<double>(loaded - start).count());
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["close_ms"] = close / runs;
  state.counters["load_ms"] = load / runs;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A group file of n items: the group item, then its members.
std::string GroupFile(int n) {
  const fs::path path = Scratch() / ("group" + std::to_string(n) + ".riq");
  if (fs::exists(path)) return path.string();
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  for (int i = 0; i < n; ++i) {
    CItemProp item;
    item.IPInitialise();
    std::snprintf(item.title, sizeof item.title, i == 0 ? "Group" : "Member %d", i);
    item.scale = 0.5f;
    item.position = {-1.0f - static_cast<float>(i % 60), 1.0f, 2.0f + static_cast<float>(i / 60)};
    item.forward = {0, 0, -1};
    item.up = {0, 1, 0};
    item.isg = i == 0;
    item.groupIndex = i == 0 ? -1 : kMemberOfGroupRead;
    FFWriteItemProp(file.get(), &item);
  }
  return path.string();
}

// A group file of as many items as the argument read into a world of 10 icons, as a paste of a
// group does (the world is loaded afresh for each read, untimed). One read first, untimed: the
// first read of a size in a process also takes the memory for it from the system, which would
// weigh on a row of few reads more than on one of many.
void BM_GroupRead(benchmark::State& state) {
  const std::string world = World(10, false), group = GroupFile(static_cast<int>(state.range(0)));
  Engine engine;
  if (!engine.Restart(world) || RAPLoadWorld() != 1 || RAPReadGroupFile(group.c_str()) != 1) {
    state.SkipWithError("the group file does not load");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const bool loaded = engine.Restart(world) && RAPLoadWorld() == 1;
    state.ResumeTiming();
    if (!loaded || RAPReadGroupFile(group.c_str()) != 1) {
      state.SkipWithError(loaded ? "the group file does not load" : "the world does not load");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

int Ignore(CWorldProp*) { return 1; }
int Ignore(CRoomProp*) { return 1; }
int Ignore(CItemProp*) { return 1; }

void BM_TagFileParse(benchmark::State& state) {
  const std::string world = World(static_cast<int>(state.range(0)), false);
  for (auto _ : state) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(world.c_str(), "rb"), &std::fclose);
    CWorldProp w;
    CRoomProp r;
    CItemProp i;
    w.WPInitialise();
    r.RPInitialise();
    i.IPInitialise();
    benchmark::DoNotOptimize(FFReadTagFile(file.get(), &w, &Ignore, &r, &Ignore, &i, &Ignore, FF_MODE_ALL));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Icons beside the room, its walls, floor and ceiling and the figures: within a few blocks of the
// most a world may hold.
constexpr int kLargestWorldIcons = corekit::kMostWorldBlocks - 10;

// The save of the largest world over its own file, timed whole (the written file read back and
// judged included) and with the check alone beside it.
void BM_WorldSave(benchmark::State& state) {
  if (goalreport::Smoke()) {
    state.SkipWithError("set aside in the brief run: the largest world is saved only in a full run");
    return;
  }
  const std::string world = World(kLargestWorldIcons, false);
  Engine engine;
  if (!engine.Restart(world) || RAPLoadWorld() != 1) {
    state.SkipWithError("the world does not load");
    return;
  }
  const std::string saved = (Scratch() / "saved.rwq").string();
  double save = 0, check = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (RAPSaveWorld(saved.c_str()) != 1) {
      state.SkipWithError("the world is not saved");
      break;
    }
    const Clock::time_point written = Clock::now();
    if (!WHWorldFileRefusal(saved.c_str()).empty()) state.SkipWithError("the saved world would not load");
    const Clock::time_point judged = Clock::now();
    save += Milliseconds(written - start);
    check += Milliseconds(judged - written);
    state.SetIterationTime(std::chrono::duration<double>(written - start).count());
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["check_ms"] = check / runs;
  state.counters["bare_ms"] = (save - check) / runs;
  state.SetItemsProcessed(state.iterations() * kLargestWorldIcons);
}

// File > Save of the running world, as the desktop asks for it: 1 when the world was saved.
int FileSave() {
  int out = -1;
  return RAPFileSave(&out) == 1 && out == 1 ? 1 : 0;
}

// The view the picture beside a saved world is taken of.
constexpr int kViewWidth = 640, kViewHeight = 480;

// The second File > Save of a session, and each one after it: the world of as many icons as the
// argument written over its file, whose copy the session's first save kept already, and its
// picture of a 640 x 480 view beside it over the one the session wrote. The world lies in a folder
// of its own; its first save is made untimed. CPU time is the process's (the driver renders the
// picture on threads of its own).
void BM_SecondSave(benchmark::State& state) {
  const int icons = static_cast<int>(state.range(0));
  const fs::path folder = Scratch() / ("secondsave" + std::to_string(icons));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path world = folder / "world.rwq";
  fs::copy_file(World(icons, false), world);
  Engine engine(kViewWidth, kViewHeight);
  if (!engine.Restart(world.string()) || RAPLoadWorld() != 1 || FileSave() != 1) {
    state.SkipWithError("the world does not load, or its first save fails");
    return;
  }
  for (auto _ : state) {
    if (FileSave() != 1) {
      state.SkipWithError("the world is not saved");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * icons);
}

void BM_FirstFrame(benchmark::State& state) {
  const std::string world = World(static_cast<int>(state.range(0)), false);
  Engine engine;
  for (auto _ : state) {
    state.PauseTiming();
    const bool loaded = engine.Restart(world) && RAPLoadWorld() == 1;
    state.ResumeTiming();
    if (!loaded || RAPRenderFrame() != 1) {
      state.SkipWithError(loaded ? "no frame" : "the world does not load");
      break;
    }
  }
}

// A fixed amount of work for each case, about 2 s or more of it on a quiet machine.
BENCHMARK(BM_TagFileParse)->Arg(10)->Iterations(goalreport::Work(40000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagFileParse)->Arg(100)->Iterations(goalreport::Work(4000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagFileParse)->Arg(1000)->Iterations(goalreport::Work(400))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldLoad)->Args({10, 0})->Args({10, 1})->Args({100, 0})->Args({100, 1})
    ->Iterations(goalreport::Work(200))->UseManualTime()->Unit(benchmark::kMillisecond);
// The brief run too loads the 1,000-icon worlds again and again: together more rooms and items
// than one world may hold, as a user reopening worlds reaches in time.
constexpr int kLoadsPastTheBound = corekit::kMostWorldBlocks / 1000 + 1;
BENCHMARK(BM_WorldLoad)->Args({1000, 0})->Args({1000, 1})
    ->Iterations(goalreport::Smoke() ? kLoadsPastTheBound : 60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldLoad)->Args({10000, 0})->Args({10000, 1})
    ->Iterations(goalreport::Work(6))->UseManualTime()->Unit(benchmark::kMillisecond);
// Four times the items in a group file take four times as long to read.
BENCHMARK(BM_GroupRead)->Arg(1500)->Iterations(goalreport::Work(20))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupRead)->Arg(6000)->Iterations(goalreport::Work(5))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldSave)->Iterations(goalreport::Work(5))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondSave)->Arg(100)->Arg(1000)->Iterations(goalreport::Work(200))->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame)->Arg(10)->Arg(100)->Arg(1000)->Iterations(goalreport::Work(80))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using goalreport::Goal;
  std::vector<Goal> goals;
  for (const char* pictures : {"0", "1"}) {
    const std::string which = *pictures == '1' ? ", a picture each" : ", one picture";
    const std::string big = std::string("BM_WorldLoad/10000/") + pictures;
    const std::string small = std::string("BM_WorldLoad/1000/") + pictures;
    goals.push_back({"load 10,000 / 1,000 icons" + which, {big, "load_ms"}, {small, "load_ms"}, 12});
    goals.push_back({"close / load, 10,000 icons" + which, {big, "close_ms"}, {big, "load_ms"}, 1});
  }
  goals.push_back({"group read 6,000 / 1,500 items", {"BM_GroupRead/6000"}, {"BM_GroupRead/1500"}, 5});
  goals.push_back({"largest world's save: its check / the rest", {"BM_WorldSave", "check_ms"},
                   {"BM_WorldSave", "bare_ms"}, 0.2});
  return goalreport::Main(argc, argv, goals);
}
