#include "doorbound.h"

#include <algorithm>

#include "engine.h"
#include "recordsin.h"
#include "worldhost/item.h"
#include "worldhost/world.h"

namespace {

WHDoor* g_outermostDoor = nullptr;

}  // namespace

bool WHWorldFitsItsFile(const std::vector<CRItem*>& leaving) {
  CRWorld* world = WHState().world;
  if (!world) return true;
  std::uint64_t written = world->WOWrittenBytes();
  // Weighed with the world just now: what each leaving block holds is its bytes in the file.
  for (const CRItem* item : leaving) written -= std::min(written, item->heldCount.OwnBytes());
  return world->WOMayHoldFile(written) == 1;
}

WHDoor::WHDoor() : since_(CRItem::ITNextSerial()), outer_(g_outermostDoor) {
  if (!outer_) g_outermostDoor = this;
}

WHDoor::~WHDoor() {
  if (g_outermostDoor == this) g_outermostDoor = nullptr;
}

bool WHDoor::Passed() {
  if (outer_ || WHWorldFitsItsFile()) return true;
  WHDeleteItemsMadeSince(since_);
  return false;
}
