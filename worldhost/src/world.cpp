#include "worldhost/world.h"

#include <algorithm>

#include "corekit/lightfog.h"
#include "engine.h"
#include "viewkit/viewkit.h"
#include "worldhost/inputmap.h"
#include "worldhost/item.h"
#include "worldhost/location.h"
#include "worldhost/sector.h"

CRWorld::CRWorld() = default;
CRWorld::~CRWorld() = default;

int CRWorld::WOInitialise() {
  m_firstRoom = nullptr;
  m_runList.clear();
  m_hasFocus = false;
  m_firstLight = nullptr;
  m_zone = -1;
  m_inputTarget = 0;
  m_actionMode = 2;
  m_mapView = 0;
  m_stepPending = 0;
  m_shimmer = 1;
  m_selectedRoom = nullptr;
  m_selectedItem = nullptr;
  m_currentGroup = nullptr;
  m_inputMap = std::make_unique<CRInputMap>();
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


// ------------------------------------------------------------------------------------------ modes

int CRWorld::WOSetInputTarget(int target) {
  m_inputTarget = target;
  return 1;
}

int CRWorld::WOSetActionMode(int mode) {
  m_actionMode = mode;
  WOForgetGroup();
  return 1;
}

int CRWorld::WOSetMapView(int on) {
  on = on ? 1 : 0;
  CRItem* user = WHState().user;
  if (on != m_mapView) {
    m_mapView = on;
    if (user) user->ITSwapZoomForMapView(on);
  }
  if (!WHDriver().VVSetMapView(on)) return 0;
  if (user) {
    user->ITApplyPosition();
    user->ITApplyOrientation();
    user->ITApplyZoom();
  }
  m_stepPending = 1;
  return 1;
}

int CRWorld::WOClearStepPending() {
  m_stepPending = 0;
  return 1;
}

int CRWorld::WOSetShimmer(int flag) {
  m_shimmer = flag;
  return 1;
}

// -------------------------------------------------------------------------------------- selection

int CRWorld::WOClearSelection() {
  if (!m_selectedItem) return 0;
  if (m_selectedRoom) m_selectedRoom->SEDeselectItem(m_selectedItem);
  m_selectedRoom = nullptr;
  m_selectedItem = nullptr;
  return 1;
}

int CRWorld::WOGetSelection(CRSector** room, CRItem** item) {
  if (!m_selectedItem) return 0;
  if (room) *room = m_selectedRoom;
  if (item) *item = m_selectedItem;
  return 1;
}

int CRWorld::WOForgetGroup() {
  m_currentGroup = nullptr;
  return 1;
}

// ------------------------------------------------------------------------------------ host events

int CRWorld::WOOnSetFocus() { return m_inputMap ? m_inputMap->IMLoad() : 1; }

int CRWorld::WOOnKillFocus() {
  if (m_inputMap) m_inputMap->IMSetMouseLook(0);
  return 1;
}

int CRWorld::WOOnPaletteChanged() { return WHDriver().VVOnPaletteChanged(); }
int CRWorld::WOOnQueryNewPalette() { return WHDriver().VVOnQueryNewPalette(); }
int CRWorld::WOOnSysColorChange() { return WHDriver().VVOnSysColorChange(); }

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

int CRWorld::WOCollectRoomLists(char* out) {
  if (!out) return 0;
  out[0] = '\0';
  for (CRSector* room = m_firstRoom; room; room = room->next)
    CRLocation::LOMergeLists(out, room->zoneList);
  return 1;
}
