// Holding an item across steps that may take it away. The tick's walks (a pass over a room's
// items, a group's run of its members, the run list) run steps — commands, statements, REPLACE,
// doors, moves — that may delete, cut, move or replace any item, group or room. A walk keeps what it
// comes back to only as a hold and asks the hold after each step whether that very item is still
// there; the hold answers from the lists that link items and never touches one that is gone.
//
// Whatever takes an item out of a room's or a group's list, deletes an item or deletes a room says
// so (WHItemHold::ListsChanged); until something does, a hold answers without looking.
#pragma once

#include <cstdint>

#include "worldhost/item.h"

class CRSector;

class WHItemHold {
 public:
  WHItemHold() = default;
  // The item, which the room's list links now (null: nothing is held).
  WHItemHold(CRSector* room, CRItem* item)
      : room_(room), item_(room ? item : nullptr), serial_(item_ ? item_->serial : 0), seen_(changes_) {}
  // The member, which the group lists now; group and member may stand in any room.
  WHItemHold(CRItem* group, CRItem* member)
      : group_(group), groupSerial_(group ? group->serial : 0), item_(group ? member : nullptr),
        serial_(item_ ? item_->serial : 0), seen_(changes_) {}

  // The item while the room's list still links it (a member: while some room links it and its
  // group, wherever it stands, still lists it); else null.
  CRItem* Get() const { return !item_ || seen_ == changes_ ? item_ : Looked(); }
  // The item while any room's list links it (it may have moved on); else null.
  CRItem* Live() const { return !item_ || seen_ == changes_ ? item_ : LookedAnywhere(); }
  CRSector* Room() const { return room_; }  // null for a member

  static void ListsChanged() { ++changes_; }

 private:
  CRItem* Looked() const;
  CRItem* LookedAnywhere() const;

  CRSector* room_ = nullptr;
  CRItem* group_ = nullptr;
  uint64_t groupSerial_ = 0;
  CRItem* item_ = nullptr;
  uint64_t serial_ = 0;
  mutable uint64_t seen_ = 0;  // the changes up to which Get() found the item there

  static inline uint64_t changes_ = 0;  // the engine runs on one thread
};
