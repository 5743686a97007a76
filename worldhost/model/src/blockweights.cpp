#include "blockweights.h"

#include <cstring>
#include <limits>
#include <string>

#include "corekit/segments.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
#include "texts.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldnames.h"

namespace {

// The build a save states: release 1, build 480; [UBF] as the record had it.
constexpr int kSavedRelease = 1, kSavedBuild = 480, kKeepFurther = -1;

// The numbers whose text is the longest of their kind: "-2147483648", and a float's "%.6f" of
// -3.4e38 (39 digits before the point); and the shortest, "0" and "0.000000".
constexpr std::int32_t kLongestWhole = std::numeric_limits<std::int32_t>::min();
constexpr float kLongestFloat = -std::numeric_limits<float>::max();
constexpr std::size_t kLongestWholeText = 11, kShortestWholeText = 1;
constexpr std::size_t kLongestFloatText = 47, kShortestFloatText = 8;
// A segment that grows can start a line of its own and push the rest of its line onto the next:
// two line breaks more at most.
constexpr std::uint64_t kLineBreaksAdded = 2 * 2;

std::uint64_t MostGrowth(std::size_t from, std::size_t to) {
  const char* const anyTag = "[TAG]";
  const std::size_t before = RUSegmentLength(anyTag, from), after = RUSegmentLength(anyTag, to);
  return (after > before ? after - before : 0) + kLineBreaksAdded;
}

// Bytes counted by one stream that lives as long as the process: weighing a block makes none.
template <class Write>
std::uint64_t Counted(Write write) {
  static WHByteCounter counter;
  FILE* file = counter.File();
  if (!file) return 0;
  const std::uint64_t before = counter.Bytes();
  if (!write(file)) return 0;
  return counter.Bytes() - before;
}

}  // namespace

WHByteCounter::WHByteCounter() {
  cookie_io_functions_t counting{};
  counting.write = [](void* cookie, const char*, size_t size) -> ssize_t {
    *static_cast<std::uint64_t*>(cookie) += size;
    return static_cast<ssize_t>(size);
  };
  // Where the stream stands is what it counted: the only place it is asked for.
  counting.seek = [](void* cookie, off64_t* offset, int whence) {
    if (whence != SEEK_CUR || *offset != 0) return -1;
    *offset = static_cast<off64_t>(*static_cast<std::uint64_t*>(cookie));
    return 0;
  };
  file_ = fopencookie(&bytes_, "w", counting);
  if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
}

WHByteCounter::~WHByteCounter() {
  if (file_) std::fclose(file_);
}

void WHWorldRecordAsSaved(CRWorld& world, CWorldProp* record) {
  world.WOFillRecord(record);
  record->WPSetBuildNumbers(kSavedRelease, 0, 0, kSavedBuild, kKeepFurther);
  const std::string name = WHWorldName();
  const bool named = WHIsNamedWorld(name.c_str()) && name.size() < sizeof record->savedAs;
  WHCopyText(record->savedAs, named ? name.c_str() : "");
}

void WHRoomRecordAsSaved(CRWorld& world, CRSector& room, CRoomProp* record) {
  char media[RU_MAX_PATH + 1] = "";
  RSGetMediaDir(media);
  record->RPSeedProperties(media);
  room.SEFillRecord(record);
  if (!room.customFloor) return;
  CRGenList* vertices = nullptr;
  if (world.WOVertexListFromFootprint(room.floorFootprint.get(), &vertices)) record->floorVertices = vertices;
}

void WHWorldRecordAtItsLongest(CWorldProp* record) {
  record->itemCount = record->mapView = record->wdm = kLongestWhole;
  record->fogOn = record->fogColor = record->background = record->sunColor = record->ambientColor = kLongestWhole;
  record->fogStart = record->fogClipDistance = kLongestFloat;
  std::memset(record->savedAs, 'n', sizeof record->savedAs - 1);
  record->savedAs[sizeof record->savedAs - 1] = '\0';
}

void WHUserRecordAtItsLongest(CItemProp* record) {
  record->roomIndex = kLongestWhole;
  for (D3DVECTOR* v : {&record->position, &record->forward, &record->up}) *v = {kLongestFloat, kLongestFloat, kLongestFloat};
  record->topClearance = record->bottomClearance = kLongestFloat;
  record->zoom = record->walkingZoom = record->mapZoom = kLongestFloat;
}

std::uint64_t WHMostGrowthOfWholes(int count) {
  static const std::uint64_t each = MostGrowth(kShortestWholeText, kLongestWholeText);
  return static_cast<std::uint64_t>(count) * each;
}

std::uint64_t WHMostGrowthOfFloats(int count) {
  static const std::uint64_t each = MostGrowth(kShortestFloatText, kLongestFloatText);
  return static_cast<std::uint64_t>(count) * each;
}

std::uint64_t WHMostGrowthOfText(std::size_t from, std::size_t to) { return MostGrowth(from, to); }

std::uint64_t WHWeighWorldBlock(void* owner) {
  // Weighed only when what it writes changed (CRWorld::WORecordChanged): written out, go-to markers
  // and all, into the counter.
  CWorldProp record;
  if (record.WPInitialise() != 1) return 0;
  WHWorldRecordAsSaved(*static_cast<CRWorld*>(owner), &record);
  WHWorldRecordAtItsLongest(&record);
  return Counted([&](FILE* file) { return FFWriteWorldProp(file, &record); });
}

std::uint64_t WHWeighRoomBlock(void* owner) {
  CRWorld* world = WHState().world;
  if (!world) return 0;
  CRoomProp record;
  record.RPInitialise();
  WHRoomRecordAsSaved(*world, *static_cast<CRSector*>(owner), &record);
  return FFRoomPropBytes(&record);
}

std::uint64_t WHWeighItemBlock(void* owner) {
  CRItem* item = static_cast<CRItem*>(owner);
  CItemProp record;
  record.IPInitialise();
  if (!item->ITFillRecord(&record)) return 0;
  if (item->ITIsTheUser()) WHUserRecordAtItsLongest(&record);
  return FFItemPropBytes(&record);
}
