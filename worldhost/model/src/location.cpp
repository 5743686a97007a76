/*
 * Tracks a room, a position, a direction and a zone, and finds which rooms and items their
 * comma-separated zone lists call to be shown or hidden there. LOEnterRoom settles the zone that
 * Wants compares with; RoomStep and ItemStep walk the world's linked rooms and hand out one match
 * a call. The walks share their cursors, so a First call comes before its Next calls and two walks
 * must not be interleaved.
 */
#include "worldhost/location.h"

#include <cstdio>
#include <cstring>

#include "corekit/texthelp.h"
#include "engine.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr size_t kMergeLimit = 252;

CRSector* FirstRoom() {
  CRWorld* world = WHState().world;
  return world ? world->WOFirstRoom() : nullptr;
}

// Calls f with each number of the list, in order, until f answers true; whether it did.
template <typename F>
bool AnyNumber(const char* list, F f) {
  if (!list) return false;
  for (const char* p = list; *p;) {
    int value = 0;
    if (RUSafeATOI(p, &value)) {
      if (f(value)) return true;
      // The rest of the entry is skipped up to its comma; otherwise 12 would be read again as 2.
      const char* comma = std::strchr(p, ',');
      if (!comma) break;
      p = comma + 1;
    } else {
      // No number can be read here: moving on by one character passes over stray text and keeps
      // the scan from standing still.
      ++p;
    }
  }
  return false;
}

}  // namespace

int CRLocation::LOInitialise() {
  m_zone = -1;
  m_room = nullptr;
  m_position = m_direction = {0.0f, 0.0f, 0.0f};
  m_roomCursor = nullptr;
  m_itemCursor = nullptr;
  return 1;
}

// A null position or direction leaves the old one standing. Only the start of the room's list
// counts: "3,5," makes the zone 3 and tells the world, while an empty list, or one starting with
// 0, takes the world's zone, or -1 without a world.
int CRLocation::LOEnterRoom(CRSector* room, const D3DVECTOR* position, const D3DVECTOR* direction) {
  m_room = room;
  if (position) m_position = *position;
  if (direction) m_direction = *direction;
  CRWorld* world = WHState().world;
  int first = 0;
  if (room && RUSafeATOI(room->zoneList, &first) && first > 0) {
    m_zone = first;
    if (world) world->WOSetZone(first);
  } else {
    m_zone = world ? world->WOGetZone() : -1;
  }
  return 1;
}

int CRLocation::LOListHasNumber(const char* list, int number) {
  return AnyNumber(list, [number](int value) { return value == number; }) ? 1 : 0;
}

int CRLocation::LOIsZoneListed() {
  return !HasZone() || LOListHasNumber(WHState().skyZoneList, m_zone) ? 1 : 0;
}

// Adds the numbers that list lacks: "1,2," with "2,3," becomes "1,2,3,". list needs space for
// LO_LIST characters and must be empty or end in a comma, since numbers go straight after its last
// character.
int CRLocation::LOMergeLists(char* list, const char* other) {
  if (!list) return 0;
  AnyNumber(other, [list](int value) {
    size_t length = std::strlen(list);
    if (length >= kMergeLimit) return true;
    if (LOListHasNumber(list, value)) return false;
    char number[16];
    const int n = std::snprintf(number, sizeof number, "%d,", value);
    // Copying n + 1 characters takes the closing null along. A number that does not fit is left
    // out whole, never cut.
    if (n > 0 && length + static_cast<size_t>(n) <= LO_LIST - 1) std::memcpy(list + length, number, n + 1);
    return false;
  });
  return 1;
}

// ---------------------------------------------------------------------------------- enumerations

bool CRLocation::Wants(Walk walk, CRSector* room) const {
  switch (walk) {
    case Walk::RoomsToShow:
      return !room->shown && LOListHasNumber(room->zoneList, m_zone);
    case Walk::RoomsToHide:
      // A room with an empty list matches neither walk, so it keeps the state it has.
      return HasZone() && room->shown && room->zoneList[0] &&
             !LOListHasNumber(room->zoneList, m_zone);
    default:
      return false;
  }
}

bool CRLocation::Wants(Walk walk, CRItem* item) const {
  switch (walk) {
    case Walk::ItemsToShow:
      return !item->shown && LOListHasNumber(item->zoneList, m_zone);
    case Walk::ItemsToHide:
      return HasZone() && item->shown && item->zoneList[0] &&
             !LOListHasNumber(item->zoneList, m_zone);
    case Walk::LitItems:
      return item->face.lof && LOListHasNumber(item->zoneList, m_zone);
    default:
      return false;
  }
}

int CRLocation::RoomStep(Walk walk, bool first, CRSector** room) {
  CRSector* candidate = first ? FirstRoom() : (m_roomCursor ? m_roomCursor->next : nullptr);
  for (; candidate; candidate = candidate->next) {
    if (Wants(walk, candidate)) {
      m_roomCursor = candidate;
      *room = candidate;
      return 1;
    }
  }
  // With the cursor gone, further Next calls answer 0 instead of starting over.
  m_roomCursor = nullptr;
  return 0;
}

// The item handed out must stay in its list until the following call, which reads its next
// pointer; its shown flag may change meanwhile.
int CRLocation::ItemStep(Walk walk, bool first, CRSector** room, CRItem** item) {
  CRSector* r = first ? FirstRoom() : m_roomCursor;
  CRItem* candidate = first ? (r ? r->items : nullptr) : (m_itemCursor ? m_itemCursor->next : nullptr);
  while (r) {
    for (; candidate; candidate = candidate->next) {
      if (Wants(walk, candidate)) {
        m_roomCursor = r;
        m_itemCursor = candidate;
        *room = r;
        *item = candidate;
        return 1;
      }
    }
    r = r->next;
    candidate = r ? r->items : nullptr;
  }
  m_roomCursor = nullptr;
  m_itemCursor = nullptr;
  return 0;
}

int CRLocation::LOFirstRoomToShow(CRSector** room) { return RoomStep(Walk::RoomsToShow, true, room); }
int CRLocation::LONextRoomToShow(CRSector** room) { return RoomStep(Walk::RoomsToShow, false, room); }
int CRLocation::LOFirstRoomToHide(CRSector** room) { return RoomStep(Walk::RoomsToHide, true, room); }
int CRLocation::LONextRoomToHide(CRSector** room) { return RoomStep(Walk::RoomsToHide, false, room); }
int CRLocation::LOFirstItemToShow(CRSector** room, CRItem** item) {
  return ItemStep(Walk::ItemsToShow, true, room, item);
}
int CRLocation::LONextItemToShow(CRSector** room, CRItem** item) {
  return ItemStep(Walk::ItemsToShow, false, room, item);
}
int CRLocation::LOFirstItemToHide(CRSector** room, CRItem** item) {
  return ItemStep(Walk::ItemsToHide, true, room, item);
}
int CRLocation::LONextItemToHide(CRSector** room, CRItem** item) {
  return ItemStep(Walk::ItemsToHide, false, room, item);
}
int CRLocation::LOFirstLitItemInZone(CRSector** room, CRItem** item) {
  return ItemStep(Walk::LitItems, true, room, item);
}
int CRLocation::LONextLitItemInZone(CRSector** room, CRItem** item) {
  return ItemStep(Walk::LitItems, false, room, item);
}
