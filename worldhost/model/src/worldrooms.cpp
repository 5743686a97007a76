// CRWorld: the list of rooms.
#include <cstdio>

#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr int kFirstEngineId = 1000;  // ids below come from world files and wizards

// Takes a room out of the scene and deletes it with its items (a room never drawn has no frame
// to take out, but its items are the world's all the same).
void Discard(CRSector* room, int sceneFrame) {
  room->SERemoveFromScene(sceneFrame);
  room->SEDeleteAllItems();
  delete room;
}

}  // namespace

int CRWorld::WOAppendRoom(CRSector* room) {
  if (!room) return 0;
  room->next = nullptr;
  CRSector** link = &m_firstRoom;
  while (*link) link = &(*link)->next;
  *link = room;
  room->heldCount.Join(&heldCount);
  WOSharedListsChanged();
  return 1;
}

int CRWorld::WOAddRoomToList(CRSector* room) {
  if (!room) return 0;
  if (room->id == -1) WONewRoomId(room);
  room->SEStampItems();
  return WOAppendRoom(room);
}

int CRWorld::WORemoveRoom(CRSector* room) {
  if (!m_firstRoom || !room) return 0;
  for (CRSector** link = &m_firstRoom; *link; link = &(*link)->next) {
    if (*link != room) continue;
    *link = room->next;
    Discard(room, sceneFrame);
    WOSharedListsChanged();
    return 1;
  }
  return 0;
}

int CRWorld::WODeleteAllRooms() {
  if (!m_firstRoom) return 0;
  // The head is cleared as well: a list that points at deleted rooms would be walked again.
  CRSector* room = m_firstRoom;
  m_firstRoom = nullptr;
  WOSharedListsChanged();
  while (room) {
    CRSector* next = room->next;
    Discard(room, sceneFrame);
    room = next;
  }
  return 1;
}

int CRWorld::WOFindRoom(int id, CRSector** out) {
  for (CRSector* room = m_firstRoom; room; room = room->next) {
    if (room->id != id) continue;
    if (out) *out = room;
    return 1;
  }
  if (out) *out = nullptr;
  return 0;
}

int CRWorld::WORoomHolding(CRItem* item, CRSector** out) {
  CRSector* room = nullptr;
  // Its room id names the room, unless two rooms were given one id: then each is asked.
  if (item && !(WOFindRoom(item->roomIndex, &room) && room->SEHoldsItem(item)))
    for (room = m_firstRoom; room && !room->SEHoldsItem(item); room = room->next) {
    }
  if (out) *out = item ? room : nullptr;
  return item && room ? 1 : 0;
}

int CRWorld::WONewRoomId(CRSector* room) {
  if (!room) return 0;
  int id = kFirstEngineId;
  while (WOFindRoom(id, nullptr)) ++id;
  room->id = id;
  room->SEWrittenChanged();
  return 1;
}

int CRWorld::WOGetRoomFrame(int id, int* frame) {
  CRSector* room = nullptr;
  if (!WOFindRoom(id, &room)) return 0;
  if (frame) *frame = room->roomFrame;
  return 1;
}

int CRWorld::WOCountItems(int* count) {
  int total = 0;
  for (CRSector* room = m_firstRoom; room; room = room->next) {
    int n = 0;
    room->SECountItems(&n);
    total += n;
  }
  if (count) *count = total;
  return 1;
}

int CRWorld::WOCheckIntegrity(char* message, FILE* log) {
  int result = 1;
  for (CRSector* room = m_firstRoom; room && result == 1; room = room->next)
    result = room->SECheckIntegrity(message, log);
  return result;
}

int CRWorld::WOStoreAllPositions() {
  int result = 1;
  for (CRSector* room = m_firstRoom; room && result == 1; room = room->next) result = room->SEStorePositions();
  return result;
}
