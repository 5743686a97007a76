// Where the screen saver's camera may go: a spot of the floor plan is clear when it and the points
// round about it at the camera's clearance lie on the floor of rooms the world shows (of one room
// or of several: the walls between them do not count, the camera passes them).
#include "roomreach.h"

#include <cmath>
#include <numbers>

#include "corekit/vectormath.h"
#include "engine.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

// The camera's near plane lies 0.7 ahead of it and reaches about 0.85 from it at its corners: a
// camera this far from the rooms' outside never shows what lies beyond their walls.
constexpr float kClearance = 1.0f;
constexpr int kPointsAround = 8;
constexpr float kLevel = 0.001f;  // a front with less than this along the floor looks straight up or down

bool OnShownFloor(CRSector& room, float x, float z) {
  if (!room.shown || room.boundsState != 2) return false;
  // The floor plan only: any height within the room's own.
  const D3DVECTOR point{x, (room.boundsMin.y + room.boundsMax.y) / 2.0f, z};
  return room.SEIsPointInRoom(&point) != 0;
}

bool WithinRooms(float x, float z) {
  const CRWorld* world = WHState().world;
  for (CRSector* room = world ? world->WOFirstRoom() : nullptr; room; room = room->next)
    if (OnShownFloor(*room, x, z)) return true;
  return false;
}

// Where a spot of the floor plan lies: off the rooms, on them but nearer their outside than the
// clearance, or clear.
enum class Reach { kOutside, kByEdge, kClear };

Reach ReachAt(float x, float z) {
  if (!WithinRooms(x, z)) return Reach::kOutside;
  for (int i = 0; i < kPointsAround; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / kPointsAround;
    if (!WithinRooms(x + kClearance * static_cast<float>(std::cos(angle)),
                     z + kClearance * static_cast<float>(std::sin(angle))))
      return Reach::kByEdge;
  }
  return Reach::kClear;
}

bool IsClear(float x, float z) { return ReachAt(x, z) == Reach::kClear; }

}  // namespace

bool WHMayMoveWithinRooms(CRItem* item, const D3DVECTOR& move) {
  const WHEngineState& state = WHState();
  if (!state.screensaverMode || !state.keepUserInRooms || !item || !item->ITIsTheUser()) return true;
  const D3DVECTOR& at = item->pose.position;
  const float x = at.x + move.x, z = at.z + move.z;
  const Reach target = ReachAt(x, z);
  if (target == Reach::kClear) return true;
  // A world may start the camera by a wall: it moves within the rooms until it is clear.
  return target == Reach::kByEdge && !IsClear(at.x, at.z);
}

int RAPIsUserClearAhead(float distance) {
  const CRItem* user = WHState().user;
  if (!WHState().world || !user) return 0;
  D3DVECTOR along{user->pose.front.x, 0.0f, user->pose.front.z};
  float length = 0.0f;
  RUVectorMagnitude(&along, &length);
  const float scale = length < kLevel ? 0.0f : distance / length;
  return IsClear(user->pose.position.x + along.x * scale, user->pose.position.z + along.z * scale) ? 1 : 0;
}
