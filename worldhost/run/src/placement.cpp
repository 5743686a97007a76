// Placing new items and groups with a room's arrangement walk: the first slot or a given place,
// the next free slot after it, a group read from a file carried to its item's place, and a new
// item kept within its room's walls.
#include "engine.h"
#include "groupwalk.h"
#include "recordkit/itemprop.h"
#include "recordsin.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

enum { kFirstSlot = 1, kAnyItemInTheWay = 1, kBigItemsInTheWay = 1 };

}  // namespace

int RAPFindPlace(CRSector* room, float size, D3DVECTOR* position, D3DVECTOR* front, D3DVECTOR* up, int mode) {
  if (!WHState().world || !room || !position || !front || !up) return 2;
  room->SEArrangeReset();
  room->SEArrangeStart();
  tagRoomSlot slot{*position, *front, *up};
  if (mode != kFirstSlot) return room->SESetSlot(size, &slot) ? 1 : 2;
  if (!room->SEFirstSlot(size, &slot)) return 2;
  *position = slot.position;
  *front = slot.front;
  *up = slot.up;
  return 1;
}

int RAPFindPlaceNear(float size, D3DVECTOR* position, D3DVECTOR* front, D3DVECTOR* up) {
  return RAPFindPlace(WHState().currentRoom, size, position, front, up, 0);
}

int RAPFindNextPlace(CRSector* room, float size, D3DVECTOR* position, D3DVECTOR* front, D3DVECTOR* up) {
  if (!WHState().world || !room || !position || !front || !up) return 2;
  tagRoomSlot slot{};
  do {
    if (!room->SENextSlot(size, &slot)) return 2;
  } while (room->SEOverlaps(nullptr, &slot.position, size, kAnyItemInTheWay, kBigItemsInTheWay));
  *position = slot.position;
  *front = slot.front;
  *up = slot.up;
  return 1;
}

int RAPFindNextPlaceHere(float size, D3DVECTOR* position, D3DVECTOR* front, D3DVECTOR* up) {
  return RAPFindNextPlace(WHState().currentRoom, size, position, front, up);
}

void WHKeepWithinWalls(CRSector* room, CRItem* item) {
  if (room && item) ForGroupMembers(item, [room](CRItem* each) { return room->SEKeepWithinWalls(each), 1; });
}

int RAPPlaceGroup(CItemProp* record) {
  const WHEngineState& state = WHState();
  CRSector* room = nullptr;
  CRItem* group = nullptr;
  if (!record || !state.world || !state.world->WOFindRoom(state.groupRoomId, &room) || !room ||
      !room->SEFindItem(state.groupItemId, &group) || !group)
    return 2;
  return room->SEMoveGroup(group, record) ? 1 : 2;
}
