// CRWorld: the running world, one per process. So far it holds what the rooms and items ask of
// it: the list of rooms, the run list of items whose statements run from anywhere, the focus
// point, the first light, and the zone last entered.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "corekit/d3dtypes.h"

class CRItem;
class CRSector;
class CRLight;
class CRInputMap;

class CRWorld {
 public:
  CRWorld();
  ~CRWorld();
  CRWorld(const CRWorld&) = delete;
  CRWorld& operator=(const CRWorld&) = delete;

  int WOInitialise();

  // Rooms, in list order (linked through CRSector::next); the world does not own them here.
  int WOAppendRoom(CRSector* room);
  CRSector* WOFirstRoom() const { return m_firstRoom; }
  int WOCountItems(int* count);  // the items of every room

  // The run list: (item, room) pairs whose statements run while the user is elsewhere.
  int WORunListAdd(CRItem* item, CRSector* room);  // 0 when the item is in it already
  int WORunListRemove(CRItem* item);               // 0 when it was not
  int WORunListHolds(CRItem* item);

  // The point that floor following pulls towards and that turning and levelling use.
  int WOSetFocusPoint(const D3DVECTOR* point);  // null clears it
  int WOGetFocusPoint(D3DVECTOR* out);          // 0 without one

  // The world's first light (not owned); 0 without one.
  int WOSetFirstLight(CRLight* light);
  int WOIsFirstLightDynamic();

  // Modes of the host's menus: whom input drives (0 the user, 1 the selected item), the action
  // mode (2 normal, 3 extruder, 4 compose, 5 input recording, 8 film recording), the map view and
  // shimmer.
  int WOIsInputTarget(int target) const { return m_inputTarget == target ? 1 : 0; }
  int WOSetInputTarget(int target);
  int WOIsActionMode(int mode) const { return m_actionMode == mode ? 1 : 0; }
  int WOSetActionMode(int mode);  // also makes no group current
  int WOIsMapView() const { return m_mapView; }
  // Switches the map view: the user's zoom swaps between its walking and map values, the driver
  // is told, and redraw requests wait for the next step. 0 when the driver refuses.
  int WOSetMapView(int on);
  int WOIsStepPending() const { return m_stepPending; }
  int WOClearStepPending();
  int WOIsShimmer() const { return m_shimmer; }
  int WOSetShimmer(int flag);

  // The selection (at most one item) and the group current for compose operations.
  int WOClearSelection();  // 0 without a selected item
  int WOGetSelection(CRSector** room, CRItem** item);
  int WOForgetGroup();

  // Host events: the focus comes and goes, the palette and system colours change.
  CRInputMap* WOGetInputMap() const { return m_inputMap.get(); }
  int WOOnSetFocus();   // reads the mouse and joystick bindings again
  int WOOnKillFocus();  // mouse look off
  int WOOnPaletteChanged();
  int WOOnQueryNewPalette();
  int WOOnSysColorChange();

  // The zone entered last (-1 none).
  int WOSetZone(int zone);
  int WOGetZone() const { return m_zone; }

  // Every room's zone list merged into one ([BWD], [BWL]); out holds 261 characters.
  int WOCollectRoomLists(char* out);

 private:
  CRSector* m_firstRoom = nullptr;
  std::vector<std::pair<CRItem*, CRSector*>> m_runList;
  bool m_hasFocus = false;
  D3DVECTOR m_focus{};
  CRLight* m_firstLight = nullptr;
  int m_zone = -1;
  int m_inputTarget = 0;
  int m_actionMode = 2;
  int m_mapView = 0;
  int m_stepPending = 0;
  int m_shimmer = 1;
  CRSector* m_selectedRoom = nullptr;
  CRItem* m_selectedItem = nullptr;
  CRItem* m_currentGroup = nullptr;
  std::unique_ptr<CRInputMap> m_inputMap;
};
