// Loading and saving a world of 100 rooms and 10,000 items, beside reading the same file's bytes
// alone: the load's bytes per second against the plain read's is the figure to watch.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/replacefile.h"
#include "recordkit/tagfile.h"
#include "scratchfolder.h"

namespace {

constexpr int kRooms = 100;
constexpr int kItemsPerRoom = 100;

std::string WorldPath() {
  static const std::filesystem::path folder = systest::ProcessScratchFolder("talvo_tagfile_bench");
  return (folder / "world.rwq").string();
}

// Writes a world file as the world engine saves one: world block, then each room and its items.
bool SaveWorld(const std::string& path) {
  platform::sys::ReplaceFile file;
  if (!file.Open(path, false)) return false;
  CWorldProp world;
  world.WPInitialise();
  std::strcpy(world.name, "Generated World");
  tagMarkerItem marker;
  world.markers->MLInitMarker(&marker);
  for (int i = 0; i < 10; ++i) {
    std::snprintf(marker.name, sizeof marker.name, "goto: Room %d [%d]", i, i);
    marker.indexNumber = i;
    world.markers->MLAddMarker(&marker);
  }
  bool ok = FFWriteWorldProp(file.File(), &world);
  for (int r = 0; r < kRooms && ok; ++r) {
    CRoomProp room;
    room.RPInitialise();
    room.RPSeedProperties("?TALVOHOMEDIR?media");
    room.roomIndex = r;
    std::snprintf(room.name, sizeof room.name, "Room %d", r);
    ok = FFWriteRoomProp(file.File(), &room);
    for (int i = 0; i < kItemsPerRoom && ok; ++i) {
      CItemProp item;
      item.IPInitialise();
      item.itemIndex = i + 2;
      item.roomIndex = r;
      std::snprintf(item.title, sizeof item.title, "Document %d of room %d", i, r);
      std::snprintf(item.target, sizeof item.target, "?TALVORWQDIR?docs\\room%d\\doc%d.txt", r, i);
      std::strcpy(item.textureFile, "?TALVOHOMEDIR?media\\doc.ico");
      item.position = {static_cast<float>(i % 10) - 4.5f, 1.4f, static_cast<float>(i / 10) - 4.5f};
      item.lightOn = i % 7 == 0;
      ok = FFWriteItemProp(file.File(), &item);
    }
  }
  return ok && file.Commit();
}

long FileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

int g_items = 0;
int CountItem(CItemProp*) { return ++g_items, 1; }
int AcceptRoom(CRoomProp*) { return 1; }
int AcceptWorld(CWorldProp*) { return 1; }

void BM_SaveWorld(benchmark::State& state) {
  const std::string path = WorldPath();
  for (auto _ : state)
    if (!SaveWorld(path)) state.SkipWithError("the world could not be saved");
  const long bytes = FileSize(path);
  std::remove(path.c_str());
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * kRooms * kItemsPerRoom);
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond);

void BM_LoadWorld(benchmark::State& state) {
  const std::string path = WorldPath();
  if (!SaveWorld(path)) state.SkipWithError("the world could not be saved");
  for (auto _ : state) {
    g_items = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    CWorldProp world;
    CRoomProp room;
    CItemProp item;
    world.WPInitialise();
    room.RPInitialise();
    item.IPInitialise();
    FFReadTagFile(f, &world, AcceptWorld, &room, AcceptRoom, &item, CountItem, FF_MODE_ALL);
    std::fclose(f);
    if (g_items != kRooms * kItemsPerRoom) state.SkipWithError("items went missing");
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  state.SetItemsProcessed(state.iterations() * kRooms * kItemsPerRoom);
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond);

// The same file's bytes read line by line and nothing else.
void BM_ReadBytesOnly(benchmark::State& state) {
  const std::string path = WorldPath();
  if (!SaveWorld(path)) state.SkipWithError("the world could not be saved");
  char* line = nullptr;
  size_t capacity = 0;
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    size_t total = 0;
    ssize_t got;
    while ((got = getline(&line, &capacity, f)) >= 0) total += static_cast<size_t>(got);
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
  std::free(line);
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadBytesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
