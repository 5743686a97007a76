// CRLocation: where the user last entered a room, and the zone that entry made current. Rooms
// and items can be limited to zones: a zone list is a text of comma-separated numbers (a room's
// [BRL], an item's [BID]); an empty list binds to no zone, so it is never hidden by zone. The
// location enumerates the rooms and items that entering shows or hides; the engine applies them.
//
// Every operation answers an int: 1 for success or yes, 0 for failure, no or the end.
#pragma once

#include "corekit/d3dtypes.h"
#include "corekit/limits.h"

class CRSector;
class CRItem;

enum { LO_LIST = RU_MAX_PATH + 1 };  // a zone list: 260 characters and the terminator

class CRLocation {
 public:
  CRLocation() { LOInitialise(); }
  ~CRLocation() = default;

  int LOInitialise();  // zone -1, the rest zero
  // Stores the entry; a room whose list starts with a number above 0 makes it the world's zone
  // and the location's, any other room keeps the world's current zone.
  int LOEnterRoom(CRSector* room, const D3DVECTOR* position, const D3DVECTOR* direction);
  int LOGetZone() const { return m_zone; }
  CRSector* LOGetRoom() const { return m_room; }

  // Enumerations over the world's rooms (and their items) in list order; a first call restarts,
  // a next call goes on after the last answer.
  int LOFirstRoomToShow(CRSector** room);
  int LONextRoomToShow(CRSector** room);
  int LOFirstRoomToHide(CRSector** room);
  int LONextRoomToHide(CRSector** room);
  int LOFirstItemToShow(CRSector** room, CRItem** item);
  int LONextItemToShow(CRSector** room, CRItem** item);
  int LOFirstItemToHide(CRSector** room, CRItem** item);
  int LONextItemToHide(CRSector** room, CRItem** item);
  int LOFirstLitItemInZone(CRSector** room, CRItem** item);
  int LONextLitItemInZone(CRSector** room, CRItem** item);

  // Whether the list holds the number.
  static int LOListHasNumber(const char* list, int number);
  // Whether the sky shows in the current zone: always without a zone, else when the engine's sky
  // zone list holds it.
  int LOIsZoneListed();
  // Appends each number of other that list lacks, as "%d,", while list is shorter than 252
  // characters; a number that would carry list past 260 characters is not appended. list holds
  // LO_LIST characters.
  static int LOMergeLists(char* list, const char* other);

 private:
  enum class Walk { RoomsToShow, RoomsToHide, ItemsToShow, ItemsToHide, LitItems };
  int RoomStep(Walk walk, bool first, CRSector** room);
  int ItemStep(Walk walk, bool first, CRSector** room, CRItem** item);
  bool Wants(Walk walk, CRSector* room) const;
  bool Wants(Walk walk, CRItem* item) const;
  bool HasZone() const { return m_zone != -1 && m_zone != 0; }

  int m_zone = -1;
  CRSector* m_room = nullptr;
  D3DVECTOR m_position{};
  D3DVECTOR m_direction{};
  CRSector* m_roomCursor = nullptr;
  CRItem* m_itemCursor = nullptr;
};
