// CRSector: moving and turning an item by one command, with floor following (gravity towards the
// floor, or towards the world's focus point). Moves go through the collision test
// (collision.cpp), and the saver's camera keeps within the rooms (roomreach.cpp); turns have none.
#include <algorithm>

#include "commands.h"
#include "corekit/footprint.h"
#include "corekit/sound.h"
#include "corekit/vectormath.h"
#include "engine.h"
#include "roomreach.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr float kFocusTurn = -0.3f;  // how strongly an item turns towards the focus point

// Modes 2 and 3 leave out fixed items and mode 3 the user too, while the default case takes the
// user alone, without asking whether it is fixed.
bool FollowsFloor(int motionMode, CRItem* item) {
  switch (motionMode) {
    case 1: return false;
    case 2: return !item->ITIsFixed();
    case 3: return !item->ITIsFixed() && !item->ITIsTheUser();
    default: return item->ITIsTheUser();  // 0 and any value above 3
  }
}

}  // namespace

// Returns 0 only for a null item: a move refused by the room limit or the collision test still
// gives 1, so the result does not tell whether the item moved.
int CRSector::SEMoveItem(CRItem* item, int command, int flags) {
  if (!item) return 0;
  D3DVECTOR move{item->motionDirection.x * item->stepLength, item->motionDirection.y * item->stepLength,
                 item->motionDirection.z * item->stepLength};
  // This runs before the switch for every command. A turn drops the changed move, but the focus
  // pull may already have turned the item.
  SEFollowFloorFor(item, &move);
  const float step = item->stepLength;
  // A command handed down by a group turns the member about its parent, so that the group turns as
  // a whole.
  const int turnFlags = (flags & CMD_FLAG_FROM_GROUP) ? IT_TURN_ABOUT_PARENT : 0;
  switch (command) {
    case CMD_FORWARD: case CMD_BACKWARD: case CMD_UP: case CMD_DOWN: case CMD_DRAG:
    case CMD_SHIFTLEFT: case CMD_SHIFTRIGHT: {
      if (!WHMayMoveWithinRooms(item, move)) {
        item->ITSetGlideSpeed(0.0f);  // the saver's camera stops at the rooms' edge
        break;
      }
      CRWorld* world = WHState().world;
      // The test gets the move by pointer and the lines below add what it leaves there, so the
      // position must not be worked out before this call.
      if (SECollide(item, world ? world->WOFirstRoom() : this, &move, 3, flags)) {
        item->ITSetMoved(1);
        item->ITSetPosition(item->pose.position.x + move.x, item->pose.position.y + move.y,
                            item->pose.position.z + move.z);
        item->ITApplyPosition();
      }
      break;
    }
    case CMD_TURNLEFT: item->ITTurn(&up, -step, motionMode, turnFlags); item->ITSetMoved(1); break;
    case CMD_TURNRIGHT: item->ITTurn(&up, step, motionMode, turnFlags); item->ITSetMoved(1); break;
    case CMD_LOOKUP: item->ITLookUp(&up, step); item->ITSetMoved(1); break;
    case CMD_LOOKDOWN: item->ITLookDown(&up, step); item->ITSetMoved(1); break;
    case CMD_AUTOLEVEL: item->ITAutoLevel(&direction, &up); item->ITSetMoved(1); break;
    case CMD_TURNUP: item->ITPitch(-step, turnFlags); item->ITSetMoved(1); break;
    case CMD_TURNDOWN: item->ITPitch(step, turnFlags); item->ITSetMoved(1); break;
    case CMD_ROLLLEFT: item->ITRoll(step, turnFlags); item->ITSetMoved(1); break;
    case CMD_ROLLRIGHT: item->ITRoll(-step, turnFlags); item->ITSetMoved(1); break;
    default: break;
  }
  item->ITUpdateFootprint(floorFootprint.get());
  return 1;
}

// On 0 the move is left as the caller made it.
int CRSector::SEFollowFloorFor(CRItem* item, D3DVECTOR* move) {
  if (!item || !move || !item->footprint || !FollowsFloor(motionMode, item)) return 0;
  D3DRMBOX* box = nullptr;
  if (!item->footprint->FPGetBox(&box) || !box) return 0;
  return SEFollowFloor(item, box, move);
}

// A pull.x other than zero switches to the focus point when the world has one; otherwise the sign
// of pull.y picks floor or ceiling. The focus pull is added to the move, whereas floor and ceiling
// replace its y, so a follower's own climb or descent is lost.
int CRSector::SEFollowFloor(CRItem* item, const D3DRMBOX* box, D3DVECTOR* move) {
  const float g = pull.y;
  CRWorld* world = WHState().world;
  D3DVECTOR focus{};
  if (pull.x != 0.0f && world && world->WOGetFocusPoint(&focus)) {
    D3DVECTOR d{};
    RUVectorSubtract(&d, &focus, &item->pose.position);
    // An item standing exactly on the focus point has no direction to be pulled in.
    float length = 0.0f;
    RUVectorMagnitude(&d, &length);
    if (length == 0.0f) return 1;
    // Scales d to the length of g whatever the distance: with g 0.5 and the focus 10 away, the
    // factor is 0.05.
    RUVectorScale(&d, &d, g / length);
    move->x += d.x;
    move->y += d.y;
    move->z += d.z;
    D3DVECTOR axis{};
    RUVectorCrossProduct(&item->pose.front, &d, &axis);
    float along = 0.0f;
    RUVectorDotProduct(&item->pose.front, &d, &along);
    float axisLength = 0.0f;
    RUVectorMagnitude(&axis, &axisLength);
    // The axis is zero when the front lies along the pull or g is 0, which leaves nothing to turn
    // about.
    if (axisLength > 0.0f) {
      // A front at 60 degrees to a pull of 0.5 gives along 0.25 and an angle of -0.075.
      const float angle = kFocusTurn * along;
      D3DVECTOR front{}, upTurned{};
      RUVectorRotate(&front, &item->pose.front, &axis, angle);
      // Front and up turn by the same angle about the same axis, which keeps the angle between
      // them.
      RUVectorRotate(&upTurned, &item->pose.up, &axis, angle);
      RUVectorNormalise(&front);
      RUVectorNormalise(&upTurned);
      item->ITSetDirection(&front, &upTurned);
      item->ITApplyOrientation();
    }
    return 1;
  }
  if (g < 0.0f) {
    // The gap between the box's top and the ceiling. With g -0.5, a gap of 2 lifts by 0.5 and one
    // of 0.2 by just 0.2; a top 0.1 above the ceiling comes down by 0.1 at once.
    const float c = position.y + height - box->max.y;
    if (ceilingOpening)
      move->y = -g;
    else
      move->y = c > 0.0f ? std::min(c, -g) : c;
  } else {
    // Negative while the box hangs above the floor. With g 0.5, a height of 2 falls by 0.5 and one
    // of 0.2 by 0.2, so it lands exactly; a box sunk 0.3 deep is raised in one step. A floor
    // opening skips this limit.
    const float f = position.y - box->min.y;
    if (floorOpening)
      move->y = -g;
    else
      move->y = f < 0.0f ? std::max(f, -g) : f;
  }
  return 1;
}

int CRSector::SEPlayStepSound(CRItem* item) {
  if (!item || !item->ITIsTheUser() || !walkSound[0] || !WHState().sound) return 0;
  return WHState().sound->SORequestSound(walkSound, 40);
}

// Serves any item, not just the user. WOSelect ignores the result, so an item without a sound is
// still selected.
int CRSector::SEPlaySelectSound(CRItem* item) {
  if (!item || !item->selectSound[0] || !WHState().sound) return 0;
  return WHState().sound->SORequestSound(item->selectSound, 110);
}
