// Go-to markers: the world stores named views (room, pose, map view and zooms) and sends items
// to them; the procedural calls do so for the user.
#include <cstdio>

#include "blockweights.h"
#include "corekit/commandfifo.h"
#include "corekit/markers.h"
#include "doorbound.h"
#include "engine.h"
#include "inputitem.h"
#include "snapshots.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr int kCmdGoTo = 35;  // recorded for a go-to so that playback goes there too

void EmptyQueue(CRFIFO* queue) {
  if (queue) queue->FIClearFIFOCommandPipe();
}

// World, current room and user, as every marker call needs them.
bool Ready(CRWorld** world, CRSector** room, CRItem** user) {
  WHEngineState& state = WHState();
  *world = state.world;
  *room = state.currentRoom;
  *user = state.user;
  return *world && *room && *user;
}

int CopyName(char* out, const tagMarkerItem* marker) {
  if (!out || !marker) return 0;
  std::snprintf(out, RU_MAX_MARKERNAME + 1, "%s", marker->name);
  return 1;
}

}  // namespace

// ------------------------------------------------------------------------------ the world's side

int CRWorld::WOSetMarker(CRSector* room, CRItem* item) {
  if (!markers || !room || !item) return 0;
  tagMarkerItem marker;
  markers->MLInitMarker(&marker);
  marker.indexNumber = 1;  // the first of an empty list
  markers->MLGetNextIndexNumber(&marker.indexNumber);
  std::snprintf(marker.name, sizeof marker.name, "goto: %s [%d]", room->name, marker.indexNumber);
  marker.room = room->id;
  marker.position = item->pose.position;
  marker.direction = item->pose.front;
  marker.up = item->pose.up;
  marker.mapView = m_mapView;
  // The zoom in use is the one of the view that is on; the other one is the item's stored one.
  marker.walkingZoom = m_mapView ? item->walkingZoom : item->zoom;
  marker.mapZoom = m_mapView ? item->zoom : item->mapZoom;
  if (!markers->MLAddMarker(&marker)) return 0;
  WORecordChanged();
  // The marker stays only where the world's file can take it.
  if (WHWorldFitsItsFile()) return 1;
  tagMarkerItem* added = nullptr;
  if (markers->MLFindMarkerByNumber(&added, marker.indexNumber)) markers->MLDeleteSelectedMarker();
  WORecordChanged();
  return 0;
}

int CRWorld::WOGoToMarker(const char* name, CRSector* room, CRItem* item) {
  tagMarkerItem* marker = nullptr;
  CRSector* target = nullptr;
  if (!markers || !name || !item || !markers->MLFindMarkerByName(&marker, name) || !marker) return 0;
  if (!WOFindRoom(marker->room, &target) || !target) return 0;
  // The item's block may grow by its pose and zooms at their longest, and by its ids in another
  // room (weighed on its way there); the user's weighs so already. Statements send items to
  // markers tick after tick: a refusal is said once.
  if (!item->ITIsTheUser() && !WOMayGrowBy(WHMostGrowthOfFloats(kPoseFloats + kZoomFloats), Said::kOnce)) return 0;
  // Copied: moving the item must not depend on the list's selection.
  const tagMarkerItem to = *marker;

  item->pose.position = to.position;
  item->pose.front = to.direction;
  item->pose.up = to.up;
  item->walkingZoom = to.walkingZoom;
  item->mapZoom = to.mapZoom;
  item->zoom = to.mapView ? to.mapZoom : to.walkingZoom;
  item->ITWrittenChanged();  // its zooms, which a pose committed where it stood would not tell
  const int result = WOMoveItemToRoom(room, item, to.room);

  item->ITApplyPosition();
  item->ITApplyOrientation();
  if (room) item->ITUpdateFootprint(room->floorFootprint.get());
  item->ITCommitPose();
  item->ITSaveHomePose();
  item->ITSetGlideSpeed(0.0f);
  EmptyQueue(item->inputQueue.get());
  EmptyQueue(item->outputQueue.get());
  EmptyQueue(item->heldQueue.get());

  if (item->ITIsTheUser()) {
    RAPSetMapView(to.mapView);
    // Switching the view swaps the user's zooms; the marker's own stand.
    item->walkingZoom = to.walkingZoom;
    item->mapZoom = to.mapZoom;
    item->zoom = to.mapView ? to.mapZoom : to.walkingZoom;
    if (WHHasDriver()) WHDriver().VVSetZoomFactor(item->zoom);
  }
  return result;
}

int CRWorld::WOFirstMarkerName(char* name) {
  tagMarkerItem* marker = nullptr;
  return markers && markers->MLSelectFirstMarker(&marker) ? CopyName(name, marker) : 0;
}

int CRWorld::WONextMarkerName(char* name) {
  tagMarkerItem* marker = nullptr;
  return markers && markers->MLSelectNextMarker(&marker) ? CopyName(name, marker) : 0;
}

// --------------------------------------------------------------------------- the procedural calls

int RAPSetMarker() {
  CRWorld* world;
  CRSector* room;
  CRItem* user;
  if (!Ready(&world, &room, &user) || !world->WOSetMarker(room, user)) return 2;
  WHRefreshSnapshots();
  return 1;
}

int RAPGoToMarker(const char* name) {
  CRWorld* world;
  CRSector* room;
  CRItem* user;
  if (!Ready(&world, &room, &user) || !world->WOGoToMarker(name, room, user)) return 2;
  WHRecordInput(kCmdGoTo, 0, name);
  return 1;
}

int RAPGetFirstMarkerName(char* name) {
  CRWorld* world;
  CRSector* room;
  CRItem* user;
  return Ready(&world, &room, &user) ? world->WOFirstMarkerName(name) : 0;
}

int RAPGetNextMarkerName(char* name) {
  CRWorld* world;
  CRSector* room;
  CRItem* user;
  return Ready(&world, &room, &user) ? world->WONextMarkerName(name) : 0;
}
