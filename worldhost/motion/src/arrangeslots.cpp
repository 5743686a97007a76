// CRSector: the arrangement walk. Slots run from a first slot on the room's wall, along a row, then
// row by row and column by column, by the turns and steps of the world's arrangement record; a
// slot counts only while its position lies inside the room.
#include <cmath>
#include <numbers>

#include "corekit/footprint.h"
#include "corekit/panels.h"
#include "engine.h"
#include "vectors.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

using whvec::Plus;
using whvec::Scaled;
using whvec::Turned;

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kStartSize = 1.0f;
// SEArrangeSetup takes these in order as shares of the apothem along direction, of the apothem
// along the side axis, and of the height along up. The -0.4 counts from mid-height, so the first
// slot lies a tenth of the height above the footprint's centre.
constexpr float kFirstAcross = 0.0f, kFirstUp = -0.8f, kFirstAlong = -0.4f;
constexpr float kLevelMinimum = 0.01f;
constexpr int kStepRight = 13;

// Statement motion codes the walk understands.
enum {
  kTurnLeft = 3, kTurnRight = 4, kLookUp = 7, kLookDown = 8, kTurnUp = 41, kTurnDown = 42,
  kRollLeft = 43, kRollRight = 44,
  kForward = 1, kBackward = 2, kUp = 5, kDown = 6, kLevel = 11, kShiftLeft = 12, kShiftRight = 13,
};

// The side of a pose: its front turned a quarter about its up.
D3DVECTOR SideOf(const D3DVECTOR& front, const D3DVECTOR& up) { return Turned(front, up, kHalfPi); }

// Null while there is no world: SEArrangeSetup then uses its arguments as they are, and SENextSlot
// returns 0.
CRArrange* Arrangement() {
  CRWorld* world = WHState().world;
  return world ? &world->arrangement : nullptr;
}

}  // namespace

int CRSector::SEArrangeStart() { return SEArrangeSetup(kFirstAcross, kFirstUp, kFirstAlong); }

// Places only the position of the current slot. Its front and up, and the row and column starts,
// stay as they were; SEFirstSlot then copies the current slot into both starts, so it has to run
// before SENextSlot falls back on them.
int CRSector::SEArrangeSetup(float a, float b, float c) {
  float x = a, y = b, z = c;
  if (CRArrange* record = Arrangement()) {
    record->CAInitialise();
    record->CASetFirstPosition(a, b, c);
    record->CAGetFirstPosition(&x, &y, &z);
  }
  D3DVECTOR centre{};
  // Testing sides here also keeps the division below from dividing by zero. With active at 0,
  // SEFirstSlot and SENextSlot both refuse.
  if (!floorFootprint || sides < 1 || !floorFootprint->FPCalcCentreOfGravity(&centre)) {
    arrangement.active = 0;
    return 0;
  }
  const float q = std::numbers::pi_v<float> / static_cast<float>(sides);
  // Distance from the centre of a regular polygon to the middle of a side: 4 sides of length 10
  // give tan(pi/4) = 1 and an apothem of 5.
  const float apothem = sideLength / (2.0f * std::tan(q));
  const D3DVECTOR side = SideOf(direction, up);
  D3DVECTOR p = Plus(centre, Scaled(up, height / 2.0f));
  p = Plus(p, Scaled(direction, apothem * x));
  p = Plus(p, Scaled(side, apothem * y));
  p = Plus(p, Scaled(up, height * z));
  arrangement.current.position = p;
  arrangement.active = 1;
  arrangement.lastSize = kStartSize;
  return 1;
}

int CRSector::SEFirstSlot(float size, tagRoomSlot* out) {
  if (!arrangement.active || !out) return 0;
  *out = arrangement.current;
  arrangement.lastSize = size;
  arrangement.rowStart = arrangement.columnStart = arrangement.current;
  return 1;
}

int CRSector::SENextSlot(float size, tagRoomSlot* out) {
  CRArrange* record = Arrangement();
  if (!arrangement.active || !record || !out) return 0;
  tagRoomArrangement& walk = arrangement;
  // One turn and one step of the walk: a step code moves by the sizes of both neighbours times
  // the distance; no step code moves right by the distance alone.
  auto advance = [&](int turnCode, float turns, int stepCode, float distance) {
    // The turn comes first because SEStepSlot moves along the slot's own, already turned axes.
    if (turnCode) SETurnSlot(turnCode, turns);
    // With a last size of 1, a size of 2 and a distance of 0.1, a coded step is 0.3 long; without
    // a code it is 0.1.
    if (stepCode)
      SEStepSlot(stepCode, (walk.lastSize + size) * distance);
    else
      SEStepSlot(kStepRight, distance);
    // Only the slot's position is tested; the size plays no part, so an item may reach past the
    // wall.
    return SEIsPointInRoom(&walk.current.position) != 0;
  };
  int turnCode = 0, stepCode = 0;
  float turns = 0.0f, distance = 0.1f;
  int found = 0;
  record->CAGetDeltaOrientation(&turnCode, &turns);
  record->CAGetDeltaTranslation(&stepCode, &distance);
  if (advance(turnCode, turns, stepCode, distance)) {
    found = 1;
  } else {
    // Going back drops the failed turn and step. lastSize still belongs to the slot before this
    // call, not to the one that began the row.
    walk.current = walk.rowStart;
    record->CAGetDRowOrientation(&turnCode, &turns);
    record->CAGetDRowTranslation(&stepCode, &distance);
    if (advance(turnCode, turns, stepCode, distance)) {
      walk.rowStart = walk.current;
      found = 1;
    } else {
      walk.current = walk.columnStart;
      record->CAGetDColOrientation(&turnCode, &turns);
      record->CAGetDColTranslation(&stepCode, &distance);
      if (advance(turnCode, turns, stepCode, distance)) {
        // A new column also begins a new row, so later row steps start from here.
        walk.columnStart = walk.rowStart = walk.current;
        found = 1;
      }
    }
  }
  // Runs on failure too: out is then untouched, while current stays at the last position tried.
  walk.lastSize = size;
  if (found) *out = walk.current;
  return found;
}

// Replaces position and orientation together, but leaves active and the row and column starts
// alone.
int CRSector::SESetSlot(float size, const tagRoomSlot* slot) {
  if (!slot) return 0;
  arrangement.current = *slot;
  arrangement.lastSize = size;
  return 1;
}

int CRSector::SESetLastSize(float size) {
  arrangement.lastSize = size;
  return 1;
}

int CRSector::SESetRowStart() {
  arrangement.rowStart = arrangement.current;
  return 1;
}

int CRSector::SEGetRowStart(tagRoomSlot* out) {
  if (!out) return 0;
  *out = arrangement.rowStart;
  return 1;
}

int CRSector::SESetColumnStart() {
  arrangement.columnStart = arrangement.current;
  return 1;
}

int CRSector::SEGetColumnStart(tagRoomSlot* out) {
  if (!out) return 0;
  *out = arrangement.columnStart;
  return 1;
}

// Turns are whole revolutions, so 0.25 is a quarter turn. An unknown code returns 0 and changes
// nothing.
int CRSector::SETurnSlot(int code, float turns) {
  tagRoomSlot& slot = arrangement.current;
  const float x = turns * kTwoPi;
  const D3DVECTOR side = SideOf(slot.front, slot.up);
  switch (code) {
    case kTurnLeft: slot.front = Turned(slot.front, slot.up, -x); return 1;
    case kTurnRight: slot.front = Turned(slot.front, slot.up, x); return 1;
    case kLookUp: case kTurnUp:
      // Front and up turn about the side taken before either changed, which keeps the angle
      // between them.
      slot.front = Turned(slot.front, side, x);
      slot.up = Turned(slot.up, side, x);
      return 1;
    case kLookDown: case kTurnDown:
      slot.front = Turned(slot.front, side, -x);
      slot.up = Turned(slot.up, side, -x);
      return 1;
    case kRollLeft: slot.up = Turned(slot.up, slot.front, -x); return 1;
    case kRollRight: slot.up = Turned(slot.up, slot.front, x); return 1;
    default: return 0;
  }
}

int CRSector::SEStepSlot(int code, float d) {
  tagRoomSlot& slot = arrangement.current;
  const D3DVECTOR side = SideOf(slot.front, slot.up);
  switch (code) {
    case kForward: slot.position = Plus(slot.position, Scaled(slot.front, d)); return 1;
    case kBackward: slot.position = Plus(slot.position, Scaled(slot.front, -d)); return 1;
    case kUp: slot.position = Plus(slot.position, Scaled(slot.up, d)); return 1;
    case kDown: slot.position = Plus(slot.position, Scaled(slot.up, -d)); return 1;
    case kLevel: {
      // Dropping y levels the front: (0.6, 0.8, 0) has length 0.6 left and becomes (1, 0, 0). A
      // front pointing almost straight up or down leaves too little to normalise, so the room's
      // direction replaces it. The position and d are not used.
      D3DVECTOR level{slot.front.x, 0.0f, slot.front.z};
      float length = 0.0f;
      RUVectorMagnitude(&level, &length);
      if (length > kLevelMinimum) {
        RUVectorNormalise(&level);
        slot.front = level;
      } else {
        slot.front = direction;
      }
      slot.up = up;
      return 1;
    }
    case kShiftLeft: slot.position = Plus(slot.position, Scaled(side, -d)); return 1;
    case kShiftRight: slot.position = Plus(slot.position, Scaled(side, d)); return 1;
    default: return 0;
  }
}
