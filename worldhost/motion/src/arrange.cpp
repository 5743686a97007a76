// CRSector: arranging the room's launchable items on the slots of the arrangement walk, and
// bringing back items that left the room (fixed ones to their home pose, loose ones onto free
// slots, one just placed outside its walls in from the nearest wall), with the place test both use.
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
constexpr int kStepsIn = 16;              // steps in from the nearest wall: a corner takes a few
constexpr float kLeastClearance = 0.01f;  // from the walls of a room narrower than the item
constexpr float kClearanceSlack = 1e-3f;
constexpr float kNoLength = 1e-6f;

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

// The end of the outline's edge that starts at v.
const D3DVECTOR& EdgeEnd(const CRFootPrint& outline, const CRVertex* v) {
  return (v->next ? v->next : outline.first)->attrib->position;
}

// The nearest point of the outline's walls to a point of the floor plan, how far it is, and the
// way into the room there.
struct WallPoint {
  float x, z, distance, inX, inZ;
};

// 1 when the room lies to the left of its walls on the floor plan (they run anticlockwise, x to
// z), else -1.
float RoomSide(const CRFootPrint& outline) {
  float winding = 0.0f;
  for (const CRVertex* v = outline.first; v; v = v->next) {
    const D3DVECTOR &a = v->attrib->position, &b = EdgeEnd(outline, v);
    winding += a.x * b.z - b.x * a.z;
  }
  return winding > 0.0f ? 1.0f : -1.0f;
}

WallPoint NearestWall(const CRFootPrint& outline, float left, float x, float z) {
  WallPoint best{x, z, INFINITY, 0.0f, 0.0f};
  for (const CRVertex* v = outline.first; v; v = v->next) {
    const D3DVECTOR &a = v->attrib->position, &b = EdgeEnd(outline, v);
    const float dx = b.x - a.x, dz = b.z - a.z, length = std::hypot(dx, dz);
    if (length < kNoLength) continue;
    const float t = std::clamp(((x - a.x) * dx + (z - a.z) * dz) / (length * length), 0.0f, 1.0f);
    const float px = a.x + t * dx, pz = a.z + t * dz, distance = std::hypot(x - px, z - pz);
    if (distance < best.distance) best = {px, pz, distance, -dz / length * left, dx / length * left};
  }
  return best;
}

// Steps the point in from the nearest wall until it lies in the room at least clearance from every
// wall, and within the room's height; false, with the point as it was, when no such place is found.
bool StepIn(CRSector& room, D3DVECTOR* point, float clearance) {
  D3DVECTOR at = *point;
  const float low = room.boundsMin.y, high = room.boundsMax.y;
  if (!(at.y > low && at.y < high)) {
    const float upright = std::min(clearance, (high - low) / 2.0f);
    at.y = std::clamp(at.y, low + upright, high - upright);
  }
  const CRFootPrint& outline = *room.floorFootprint;
  const float left = RoomSide(outline);
  for (int step = 0; step <= kStepsIn; ++step) {
    const WallPoint wall = NearestWall(outline, left, at.x, at.z);
    if (room.SEIsPointInRoom(&at) && wall.distance + kClearanceSlack >= clearance) {
      *point = at;
      return true;
    }
    at.x = wall.x + wall.inX * clearance;
    at.z = wall.z + wall.inZ * clearance;
  }
  return false;
}

// Whether a cube of side size at p overlaps the user standing in the room: an item there would
// hold the user fast, as every move of theirs would collide with it.
bool OnTheUser(const CRSector& room, const D3DVECTOR& p, float size) {
  const float h = size / 2.0f;
  for (CRItem* other = room.items; other; other = other->next) {
    D3DRMBOX* box = nullptr;
    if (!other->ITIsTheUser() || !other->footprint || !other->footprint->FPGetBox(&box) || !box) continue;
    return p.x - h < box->max.x && p.x + h > box->min.x && p.y - h < box->max.y && p.y + h > box->min.y &&
           p.z - h < box->max.z && p.z + h > box->min.z;
  }
  return false;
}

// The first place of the room's arrangement walk where an item of that size (item itself, where it
// is in the room already, aside) is in nobody's way, the user's included, as Arrange gives it.
bool FirstFreePlace(CRSector& room, CRItem* item, float size, D3DVECTOR* at) {
  room.SEArrangeReset();
  room.SEArrangeStart();
  tagRoomSlot slot{};
  if (!room.SEFirstSlot(size, &slot)) return false;
  while (room.SEOverlapsAt(item, &slot.position, size + kClearance, 0, 1))
    if (!room.SENextSlot(size, &slot)) return false;
  *at = item ? PlaceFor(item, slot.position) : slot.position;
  return true;
}

// The walls rule for an item of that size at point (item: where it is in the room already): in by
// the least amount, unless that would put it on the user, who stands by that wall; then at the
// first free place of the room's arrangement walk (in by the least amount still where none is free).
bool KeepWithin(CRSector& room, CRItem* item, D3DVECTOR* point, float size) {
  D3DVECTOR at = *point;
  if (!StepIn(room, &at, size / 2.0f) && !StepIn(room, &at, kLeastClearance)) return false;
  if (OnTheUser(room, at, size)) FirstFreePlace(room, item, size, &at);
  *point = at;
  return true;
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

int CRSector::SEKeepPointWithinWalls(D3DVECTOR* point, float size) {
  if (!point || !SEHasOutline()) return 0;
  if (SEIsPointInRoom(point)) return 1;
  return KeepWithin(*this, nullptr, point, size) ? 1 : 0;
}

int CRSector::SEKeepWithinWalls(CRItem* item) {
  if (!item || !SEHasOutline()) return 0;
  if (SEIsPointInRoom(&item->pose.position)) return 1;
  if (!KeepWithin(*this, item, &item->pose.position, item->size)) return 0;
  Settle(item, this);
  return 1;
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
