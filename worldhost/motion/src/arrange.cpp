// CRSector: arranging the room's launchable items on the slots of the arrangement walk, and
// bringing back items that left the room (fixed ones to their home pose, loose ones onto free
// slots), with the place test both use.
#include <algorithm>
#include <cmath>

#include "corekit/footprint.h"
#include "engine.h"
#include "groupwalk.h"
#include "vectors.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"

using whvec::Minus;

namespace {

constexpr float kClearance = 0.6f;       // room kept around an arranged item
constexpr float kRecoverShapeSize = 1.0f;
constexpr float kUserLift = 1.4f;        // the user stands this far above the floor
constexpr float kWallMatch = 0.001f;
constexpr float kEscapeSpan = 2.02f;

// An item that arranging and recovery leave alone wherever it is.
bool Settled(CRItem* item) { return item->ITIsArchitecture() || item->ITIsFixed() || item->ITIsChild(); }

bool Touch(const D3DRMBOX& a, const D3DRMBOX& b) {
  return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
         a.min.z <= b.max.z && a.max.z >= b.min.z;
}

bool Related(CRItem* item, CRItem* other) {
  if (!item) return false;
  return other == item || other == item->groupParent || other->groupParent == item;
}

// The slot's place for the item: the slot less the item's shape centre offset.
D3DVECTOR PlaceFor(CRItem* item, const D3DVECTOR& slot) {
  D3DVECTOR offset{};
  if (!item->ITGetShapeCentreOffset(&offset, 1)) return slot;
  return Minus(slot, offset);
}

// Moves the item's frame to its pose, rebuilds its footprint and keeps the pose as committed and
// home pose.
void Settle(CRItem* item, CRSector* room) {
  item->ITApplyPosition();
  item->ITApplyOrientation();
  item->ITUpdateFootprint(room->floorFootprint.get());
  item->ITCommitPose();
  item->ITSaveHomePose();
}

}  // namespace

// ----------------------------------------------------------------------------------- place test

int CRSector::SEOverlapsAt(CRItem* item, const D3DVECTOR* p, float s, int all, int big) {
  if (!p) return 0;
  const float h = s / 2.0f;
  const D3DRMBOX cube{{p->x - h, p->y - h, p->z - h}, {p->x + h, p->y + h, p->z + h}};
  for (CRItem* other = items; other; other = other->next) {
    if (other->ITIsArchitecture() || Related(item, other) || !other->footprint) continue;
    D3DRMBOX* box = nullptr;
    if (!other->footprint->FPGetBox(&box) || !box) continue;
    if (!all && !other->ITHasNothingToLaunch()) {
      const bool inTheWay = other->ITIsTheUser() || other->ITIsSidekin() || other->ITIsArranged() ||
                            (big && other->size >= height);
      if (!inTheWay) continue;
    }
    if (Touch(cube, *box)) return 1;
  }
  return 0;
}

int CRSector::SEOverlaps(CRItem* item, const D3DVECTOR* p, float s, int all, int big) {
  if (SEOverlapsAt(item, p, s, all, big)) return 1;
  if (!item || !item->ITIsGroup()) return 0;
  CRItem* child = nullptr;
  for (int more = item->ITFirstChild(&child); more; more = item->ITNextChild(&child))
    if (SEOverlapsAt(child, &child->pose.position, child->size, all, big)) return 1;
  return 0;
}

// ------------------------------------------------------------------------------------ arranging

int CRSector::SEArrangeItems() {
  if (roomFrame == -1 || !items) return 0;
  SEClearItemMarks();
  SEArrangeReset();
  SEArrangeStart();
  tagRoomSlot slot{};
  bool alive = SEFirstSlot(items->size, &slot) != 0;
  for (CRItem* item = items; item && alive; item = item->next) {
    if (item->ITIsTheUser() || item->ITIsSidekin() || Settled(item) || item->ITHasNothingToLaunch()) continue;
    if (item->ITIsGroup()) {
      SERestartGroup(item);
      SECommitGroupPoses(item);
      alive = SEPlaceGroup(item, &slot) != 0;
    } else {
      alive = SEPlaceItem(item, &slot) != 0;
    }
  }
  SEClearItemMarks();
  return 1;
}

int CRSector::SEPlaceItem(CRItem* item, tagRoomSlot* slot) {
  if (!item || !slot) return 0;
  if (item->size >= height) return 1;  // as large as the walls: stays where it is
  const float size = item->size;
  SESetLastSize(size);
  while (SEOverlaps(item, &slot->position, size + kClearance, 0, 1))
    if (!SENextSlot(size, slot)) return 0;
  item->pose = {PlaceFor(item, slot->position), slot->front, slot->up};
  Settle(item, this);
  item->ITSetArranged(1);
  return SENextSlot(size, slot);
}

int CRSector::SEPlaceGroup(CRItem* group, tagRoomSlot* slot) {
  if (!group || !slot) return 0;
  if (group->size >= height) return 1;
  const float size = group->size;
  SESetLastSize(size);
  D3DVECTOR at = PlaceFor(group, slot->position);
  bool placed = false;
  for (;;) {
    if (!SEMoveGroupTo(group, &at, &slot->front, &slot->up)) break;
    if (!SEOverlaps(group, &group->pose.position, size + kClearance, 0, 1)) {
      placed = true;
      break;
    }
    if (!SENextSlot(size, slot)) break;
    at = slot->position;
  }
  if (!placed) {
    // Back where the group stood, frames and footprints included.
    SERevertGroupPoses(group);
    ForGroupMembers(group, [this](CRItem* i) { return i->ITRevertToCommitted(floorFootprint.get()), 1; });
    return 0;
  }
  SECommitGroupPoses(group);
  SEMarkGroupArranged(group);
  return SENextSlot(size, slot);
}

// ------------------------------------------------------------------------------------- recovery

int CRSector::SERecover(int kind) {
  if (kind == 0) return SERecoverFixed();
  if (kind == 1 || kind == 2) return SERecoverEscapees(kind);
  return 0;
}

int CRSector::SERecoverFixed() {
  int any = 0;
  for (CRItem* item = items; item; item = item->next) {
    if (!item->ITIsFixed() || item->ITIsAtHomePose()) continue;
    item->ITRevertToHome(floorFootprint.get());
    any = 1;
  }
  return any;
}

int CRSector::SERecoverEscapees(int kind) {
  const float span = std::max({boundsMax.x - boundsMin.x, boundsMax.z - boundsMin.z, 1.0f});
  if (!items) return 0;
  SEArrangeReset();
  const float ratio = (kEscapeSpan - span) / span;
  SEArrangeSetup(0.0f, ratio > 0.0f || ratio < -0.7f ? -0.7f : -0.8f, -0.4f);
  tagRoomSlot slot{};
  bool alive = SEFirstSlot(items->size, &slot) != 0;
  for (CRItem* item = items; item && alive; item = item->next) {
    if (Settled(item) || SEIsPointInRoom(&item->pose.position)) continue;
    if ((kind == 1) == (item->ITHasNothingToLaunch() != 0)) continue;
    if (item->ITIsGroup()) {
      SERestartGroup(item);
      SECommitGroupPoses(item);
      alive = SEPlaceGroupRecover(item, &slot) != 0;
    } else {
      alive = SEPlaceItemRecover(item, &slot) != 0;
    }
  }
  return 0;
}

int CRSector::SEPlaceItemRecover(CRItem* item, tagRoomSlot* slot) {
  if (!item || !slot) return 0;
  float size = item->size;
  if (item->shapeGenerator) {
    item->ITSetSize(kRecoverShapeSize);
    item->ITBuildFrame();
    size = kRecoverShapeSize;
  }
  D3DVECTOR at = PlaceFor(item, slot->position);
  while (SEOverlaps(item, &at, size, 1, 1)) {
    if (!SENextSlot(size, slot)) return 0;
    at = PlaceFor(item, slot->position);
  }
  item->pose = {at, slot->front, slot->up};
  if (item->ITIsTheUser()) item->pose.position.y = std::max(item->pose.position.y, position.y + kUserLift);
  Settle(item, this);
  return SENextSlot(size, slot);
}

int CRSector::SEPlaceGroupRecover(CRItem* group, tagRoomSlot* slot) {
  if (!group || !slot) return 0;
  const float size = group->size;
  SESetLastSize(size);
  for (;;) {
    const D3DVECTOR at = PlaceFor(group, slot->position);
    if (!SEMoveGroupTo(group, &at, &slot->front, &slot->up)) return 0;
    if (!SEOverlaps(group, &group->pose.position, size, 1, 1)) break;
    if (!SENextSlot(size, slot)) return 0;
  }
  SECommitGroupPoses(group);
  return SENextSlot(size, slot);
}

int CRSector::SEFindEscapee(int kind) {
  for (CRItem* item = items; item; item = item->next) {
    if (kind == 0) {
      if (item->ITIsFixed() && !item->ITIsAtHomePose()) return 1;
      continue;
    }
    if ((kind != 1 && kind != 2) || Settled(item) || SEIsPointInRoom(&item->pose.position)) continue;
    if ((kind == 1) != (item->ITHasNothingToLaunch() != 0)) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------- walls

int CRSector::SEFindWallAt(const D3DVECTOR* s, const D3DVECTOR* e, CRItem** out) {
  if (out) *out = nullptr;
  if (!s || !e) return 0;
  auto near = [](float a, float b) { return std::fabs(a - b) <= kWallMatch; };
  for (CRItem* item = items; item; item = item->next) {
    if (!item->ITIsWall()) continue;
    const D3DVECTOR& p = item->pose.position;
    const D3DVECTOR end = whvec::Plus(p, item->pose.front);
    if (near(p.x, s->x) && near(p.z, s->z) && near(end.x, e->x) && near(end.z, e->z)) {
      if (out) *out = item;
      return 1;
    }
  }
  return 0;
}
