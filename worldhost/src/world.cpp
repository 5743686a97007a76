#include "worldhost/world.h"

#include <algorithm>

#include "corekit/lightfog.h"
#include "worldhost/location.h"
#include "worldhost/sector.h"

int CRWorld::WOInitialise() {
  m_firstRoom = nullptr;
  m_runList.clear();
  m_hasFocus = false;
  m_firstLight = nullptr;
  m_zone = -1;
  return 1;
}

int CRWorld::WOAppendRoom(CRSector* room) {
  if (!room) return 0;
  room->next = nullptr;
  CRSector** link = &m_firstRoom;
  while (*link) link = &(*link)->next;
  *link = room;
  return 1;
}

int CRWorld::WORunListAdd(CRItem* item, CRSector* room) {
  if (!item || WORunListHolds(item)) return 0;
  m_runList.emplace_back(item, room);
  return 1;
}

int CRWorld::WORunListRemove(CRItem* item) {
  return std::erase_if(m_runList, [item](const auto& entry) { return entry.first == item; }) ? 1
                                                                                              : 0;
}

int CRWorld::WORunListHolds(CRItem* item) {
  return std::any_of(m_runList.begin(), m_runList.end(),
                     [item](const auto& entry) { return entry.first == item; })
             ? 1
             : 0;
}

int CRWorld::WOSetFocusPoint(const D3DVECTOR* point) {
  m_hasFocus = point != nullptr;
  if (point) m_focus = *point;
  return 1;
}

int CRWorld::WOGetFocusPoint(D3DVECTOR* out) {
  if (!m_hasFocus) return 0;
  if (out) *out = m_focus;
  return 1;
}

int CRWorld::WOSetFirstLight(CRLight* light) {
  m_firstLight = light;
  return 1;
}

int CRWorld::WOIsFirstLightDynamic() {
  return m_firstLight && m_firstLight->LHIsDynamicLight() ? 1 : 0;
}

int CRWorld::WOSetZone(int zone) {
  m_zone = zone;
  return 1;
}


int CRWorld::WOCollectRoomLists(char* out) {
  if (!out) return 0;
  out[0] = '\0';
  for (CRSector* room = m_firstRoom; room; room = room->next)
    CRLocation::LOMergeLists(out, room->zoneList);
  return 1;
}
