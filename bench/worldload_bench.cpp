// Loading a world of 10, 100, 1,000 and 10,000 icons through the engine (records into rooms and
// items, each built into the OpenGL driver's scene; the load grows in step with the items), beside
// the tag-file reader alone on the same file with callbacks that do nothing: the build's time over
// the parse's is the figure. Worlds whose icons each show a picture of their own report the
// textures' share apart, and the first frame after a load is timed on its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "corekit/texthelp.h"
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

void Load(benchmark::State& state, bool pictures) {
  const std::string world = World(static_cast<int>(state.range(0)), pictures);
  Engine engine;
  for (auto _ : state) {
    state.PauseTiming();
    if (!engine.Restart(world)) state.SkipWithError("the engine does not start");
    state.ResumeTiming();
    if (RAPLoadWorld() != 1) state.SkipWithError("the world does not load");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WorldLoad(benchmark::State& state) { Load(state, false); }
void BM_WorldLoadOwnPictures(benchmark::State& state) { Load(state, true); }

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

void BM_FirstFrame(benchmark::State& state) {
  const std::string world = World(static_cast<int>(state.range(0)), false);
  Engine engine;
  for (auto _ : state) {
    state.PauseTiming();
    if (!engine.Restart(world) || RAPLoadWorld() != 1) state.SkipWithError("the world does not load");
    state.ResumeTiming();
    if (RAPRenderFrame() != 1) state.SkipWithError("no frame");
  }
}

BENCHMARK(BM_TagFileParse)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldLoad)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldLoadOwnPictures)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
