/*
 * Does the searching for holds once some list has changed. The held pointer is first looked for in
 * the lists of the world's rooms, and the item is read only after a list has vouched for it. The
 * serial then tells it from a newer item at the same address.
 */
#include "itemhold.h"

#include "engine.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

const CRSector* FirstRoom() {
  const CRWorld* world = WHState().world;
  return world ? world->WOFirstRoom() : nullptr;
}

bool InWorld(const CRSector* room) {
  for (const CRSector* r = FirstRoom(); r; r = r->next)
    if (r == room) return true;
  return false;
}

// Only pointers are compared until a list has vouched for them: a list links no item that is gone.
bool Linked(const CRItem* item) {
  for (const CRSector* r = FirstRoom(); r; r = r->next)
    if (r->linkedItems.count(item)) return true;
  return false;
}

}  // namespace

CRItem* WHItemHold::Looked() const {
  const bool there =
      group_ ? Linked(item_) && Linked(group_) && item_->serial == serial_ && group_->serial == groupSerial_ &&
                   group_->ITListsChild(item_)
             : InWorld(room_) && room_->SEHoldsItem(item_) && item_->serial == serial_;
  if (!there) return nullptr;
  // Until the next change Get answers without a search.
  seen_ = changes_;
  return item_;
}

CRItem* WHItemHold::LookedAnywhere() const {
  // Does not note the change as seen: Get would then return an item that has moved to another
  // room.
  return Linked(item_) && item_->serial == serial_ ? item_ : nullptr;
}
