#include "doorbound.h"

#include "corekit/contentbounds.h"
#include "engine.h"
#include "recordkit/itemprop.h"
#include "recordkit/tagfile.h"
#include "recordsin.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldread.h"

namespace {

WHDoor* g_outermostDoor = nullptr;

// The world's file as weighed within the tick under way (WHWeighingKept), with what the doors
// brought since; unknown outside one, or once something weighed the world whole.
struct Weight {
  bool kept = false;
  bool known = false;
  std::uint64_t bytes = 0;
} g_weight;

// Keeps the weight found, while weights are kept. A weight past the bound is a count the writer
// stopped early: no weight of the world as it stands.
void KeepWeight(std::uint64_t bytes) {
  g_weight.known = g_weight.kept && bytes <= corekit::kMostWorldFileBytes;
  g_weight.bytes = bytes;
}

// The bytes of the blocks of the items made since the serial (figures aside: they are never made).
std::uint64_t WrittenBytesMadeSince(std::uint64_t serial) {
  std::uint64_t bytes = 0;
  for (CRSector* room = WHState().world ? WHState().world->WOFirstRoom() : nullptr; room; room = room->next)
    for (CRItem* item = room->items; item; item = item->next)
      if (item->serial >= serial) bytes += WHWrittenItemBytes(*item);
  return bytes;
}

}  // namespace

WHWeighingKept::WHWeighingKept() { g_weight = {true, false, 0}; }

WHWeighingKept::~WHWeighingKept() { g_weight = {}; }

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

std::uint64_t WHWrittenItemBytes(CRItem& item) {
  WHByteCounter counter;
  CItemProp record;
  record.IPInitialise();
  if (!counter.File() || !item.ITFillRecord(&record) || !FFWriteItemProp(counter.File(), &record)) return 0;
  return counter.Bytes();
}

bool WHWorldFitsItsFile(std::uint64_t leaving) {
  CRWorld* world = WHState().world;
  if (!world) return true;
  // The doors around this one weigh the world whole again: blocks may go once it has judged.
  g_weight.known = false;
  const std::uint64_t written = WHWrittenWorldBytes();
  return world->WOMayHoldFile(written > leaving ? written - leaving : 0) == 1;
}

WHDoor::WHDoor() : since_(CRItem::ITNextSerial()), outer_(g_outermostDoor) {
  if (!outer_) g_outermostDoor = this;
}

WHDoor::~WHDoor() {
  if (g_outermostDoor == this) g_outermostDoor = nullptr;
}

void WHDoor::NoteMade(const CRSector& room, CRItem& item) {
  if (g_outermostDoor) g_outermostDoor->made_.push_back({room.id, &item, item.serial});
}

std::uint64_t WHDoor::ComingBytes() const {
  // Every item made since the door opened was noted (none was made some other way, and none failed
  // half made): those still in their rooms are weighed as they stand; otherwise the world is walked.
  if (made_.size() != CRItem::ITNextSerial() - since_) return WrittenBytesMadeSince(since_);
  std::uint64_t bytes = 0;
  for (const Made& made : made_) {
    CRSector* room = nullptr;
    if (WHState().world->WOFindRoom(made.roomId, &room) && room->SEHoldsItem(made.item) &&
        made.item->serial == made.serial)
      bytes += WHWrittenItemBytes(*made.item);
  }
  return bytes;
}

bool WHDoor::Passed() {
  CRWorld* world = WHState().world;
  if (outer_ || !world) return true;
  // The world with what came in: the world as kept with what the door made, or weighed whole now.
  if (!g_weight.known) {
    const std::uint64_t written = WHWrittenWorldBytes();
    if (world->WOMayHoldFile(written) == 1) {
      KeepWeight(written);
      return true;
    }
    WHDeleteItemsMadeSince(since_);
    g_weight.known = false;
    return false;
  }
  const std::uint64_t before = g_weight.bytes, coming = ComingBytes();
  if (world->WOMayHoldFile(before + coming) == 1) {
    KeepWeight(before + coming);
    return true;
  }
  WHDeleteItemsMadeSince(since_);
  KeepWeight(before);
  return false;
}
