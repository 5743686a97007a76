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
  std::uint64_t bytes = world->WOBoundBytes();
  // Weighed with the world just now: what each leaving block holds is its bytes in the file.
  for (const CRItem* item : leaving) bytes -= std::min(bytes, item->heldCount.OwnBytes());
  return world->WOMayHoldFile(bytes) == 1;
}

WHWeighedWhole::WHWeighedWhole() : world_(WHState().world) {
  if (world_) world_->WODoorOpens();
}

WHWeighedWhole::~WHWeighedWhole() {
  // A door may end the world it opened in (an answer that reloads it): the next one starts closed.
  if (world_ && world_ == WHState().world) world_->WODoorCloses();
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
