#include "blockweights.h"

#include <string>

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

std::uint64_t WHWeighWorldBlock(void* owner) {
  // Weighed only when what it writes changed (CRWorld::WORecordChanged): written out, go-to markers
  // and all, into the counter.
  CWorldProp record;
  if (record.WPInitialise() != 1) return 0;
  WHWorldRecordAsSaved(*static_cast<CRWorld*>(owner), &record);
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
  CItemProp record;
  record.IPInitialise();
  if (!static_cast<CRItem*>(owner)->ITFillRecord(&record)) return 0;
  return FFItemPropBytes(&record);
}
