#include "blockweights.h"

#include <charconv>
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

// Whether the world's name names a world file rather than a folder, a drive or a special world,
// as the world's record is written: looked up in the file system once for each name the world
// takes, not each time its block is weighed (every door weighs it).
bool NamedWorld(const std::string& name) {
  static std::string asked;
  static bool named = false;
  if (name != asked || asked.empty()) {
    named = WHIsNamedWorld(name.c_str());
    asked = name;
  }
  return named;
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

int WHDigitsWritten(int value) {
  char text[16];
  return static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text);
}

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
  const bool named = NamedWorld(name) && name.size() < sizeof record->savedAs;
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
  // Each door weighs the world's block, whose item count ([ICN]) a door changes: the block as last
  // weighed is kept, and a record that writes as it does, but for a count of as many digits, takes
  // as many bytes. The fill sets all that a save writes but for the defaults, which stay.
  static CWorldProp record, weighed;
  static std::uint64_t bytes = 0;
  static const bool initialised = record.WPInitialise() == 1 && weighed.WPInitialise() == 1;
  if (!initialised) return 0;
  WHWorldRecordAsSaved(*static_cast<CRWorld*>(owner), &record);
  const int count = record.itemCount;
  if (bytes && WHDigitsWritten(count) == WHDigitsWritten(weighed.itemCount)) {
    record.itemCount = weighed.itemCount;
    const bool alike = record.WPWritesAlike(&weighed) == 1;
    record.itemCount = count;
    if (alike) return bytes;
  }
  const std::uint64_t counted = Counted([&](FILE* file) { return FFWriteWorldProp(file, &record); });
  bytes = counted && weighed.WPCopyFrom(&record) ? counted : 0;
  return counted;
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
