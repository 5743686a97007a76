// CRWorld: the running world, one per process. So far it holds what the rooms and items ask of
// it: the list of rooms, the run list of items whose statements run from anywhere, the focus
// point, the first light, and the zone last entered.
#pragma once

#include <utility>
#include <vector>

#include "corekit/d3dtypes.h"

class CRItem;
class CRSector;
class CRLight;

class CRWorld {
 public:
  CRWorld() = default;
  CRWorld(const CRWorld&) = delete;
  CRWorld& operator=(const CRWorld&) = delete;

  int WOInitialise();

  // Rooms, in list order (linked through CRSector::next); the world does not own them here.
  int WOAppendRoom(CRSector* room);
  CRSector* WOFirstRoom() const { return m_firstRoom; }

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
};
