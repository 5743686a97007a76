// CRItem: the pose (position, front, up), turning, looking, rolling, levelling, carrying with a
// group parent, and the camera zoom of the item that runs it.
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>
#include <utility>

#include "blockweights.h"
#include "corekit/footprint.h"
#include "corekit/framerotation.h"
#include "corekit/vectormath.h"
#include "engine.h"
#include "numberchange.h"
#include "viewkit/viewkit.h"
#include "worldhost/item.h"
#include "worldhost/world.h"

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr float kDefaultZoom = 1.1f;
constexpr float kZoomStep = 0.05f;
constexpr float kZoomInLimit = 0.1f;
constexpr float kZoomOutLimit = 2.0f;
constexpr float kLevelMinimum = 0.01f;

D3DVECTOR Turned(const D3DVECTOR& v, const D3DVECTOR& axis, float angle) {
  // Starts as v, so v comes back unchanged should the rotation leave the result unwritten.
  D3DVECTOR out = v;
  RUVectorRotate(&out, &v, &axis, angle);
  return out;
}

D3DVECTOR Normalised(D3DVECTOR v) {
  RUVectorNormalise(&v);
  return v;
}

D3DVECTOR Minus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Plus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The turning operations answer 1 once the pose has changed; orienting a frame that the item may
// not have yet is the driver's business.

// The world's focus point, when the running world has one.
bool FocusPoint(D3DVECTOR* out) {
  CRWorld* world = WHState().world;
  return world && world->WOGetFocusPoint(out);
}

// One step of the zoom: 0.05 for the default magnitude -1, else magnitude steps of 0.05.
float ZoomStep(float magnitude) { return magnitude == -1.0f ? kZoomStep : magnitude * kZoomStep; }

}  // namespace

// Changes the pose alone; the frame moves when ITApplyPosition is called.
int CRItem::ITSetPosition(float x, float y, float z) {
  pose.position = {x, y, z};
  return 1;
}

int CRItem::ITGetPosition(D3DVECTOR* out) {
  *out = pose.position;
  return 1;
}

int CRItem::ITApplyPosition() {
  return WHDriver().VVSetPosition(frameId, pose.position.x, pose.position.y, pose.position.z);
}

// The vectors are taken as they come: nothing here normalises them or makes them perpendicular.
// The frame follows at ITApplyOrientation.
int CRItem::ITSetDirection(const D3DVECTOR* front, const D3DVECTOR* up) {
  pose.front = *front;
  pose.up = *up;
  return 1;
}

int CRItem::ITApplyOrientation() {
  // Copies are handed to the driver, so the pose stays as it is whatever the driver does with
  // them.
  D3DVECTOR front = pose.front, up = pose.up;
  return WHDriver().VVSetOrientation(frameId, &front, &up) ? 1 : 0;
}

// Turns front (and up when asked) about the axis and normalises them; then orients the frame.
int CRItem::TurnAbout(const D3DVECTOR* axis, float angle, bool turnUp) {
  // The axis may be the item's own up vector, as in ITTurn. That works because up is not written
  // when turnUp is false.
  pose.front = Normalised(Turned(pose.front, *axis, angle));
  if (turnUp) pose.up = Normalised(Turned(pose.up, *axis, angle));
  ITApplyOrientation();
  return 1;
}

int CRItem::ITTurn(const D3DVECTOR* roomUp, float angle, int motionMode, int flags) {
  if ((flags & IT_TURN_ABOUT_PARENT) && groupParent)
    return ITRotateAboutParent(groupParent, 0, angle);
  const bool followsFloor = motionMode == 0 || motionMode == 2;
  // Other items, and the user in other motion modes, turn about their own up vector, which
  // therefore needs no turning itself.
  if (!ITIsTheUser() || !followsFloor) return TurnAbout(&pose.up, angle, false);
  D3DVECTOR axis = *roomUp;
  D3DVECTOR focus;
  // Around a focus point, up is the direction away from it: with the focus at the origin and the
  // user at (0, 5, 0) the axis is (0, 1, 0). Up is turned as well, since a user looking up or down
  // is not in line with this axis.
  if (FocusPoint(&focus)) axis = Normalised(Minus(pose.position, focus));
  return TurnAbout(&axis, angle, true);
}

int CRItem::ITPitch(float angle, int flags) {
  if ((flags & IT_TURN_ABOUT_PARENT) && groupParent)
    return ITRotateAboutParent(groupParent, 1, angle);
  // Front turned a quarter circle about up gives the sideways axis, which is the one to tilt
  // about.
  const D3DVECTOR side = Turned(pose.front, pose.up, kHalfPi);
  return TurnAbout(&side, angle, true);
}

int CRItem::ITLookUp(const D3DVECTOR* roomUp, float angle) {
  double t = 0.0;
  RUGetAngleBetweenVectors(roomUp, &pose.front, &t);
  if (t > 0.0 && t < std::numbers::pi - 2.0 * angle) {
    const D3DVECTOR side = Turned(pose.front, pose.up, kHalfPi);
    TurnAbout(&side, -angle, true);
  }
  return 1;
}

int CRItem::ITLookDown(const D3DVECTOR* roomUp, float angle) {
  double t = 0.0;
  RUGetAngleBetweenVectors(roomUp, &pose.front, &t);
  if (t > 2.0 * angle && t < std::numbers::pi) {
    const D3DVECTOR side = Turned(pose.front, pose.up, kHalfPi);
    TurnAbout(&side, angle, true);
  }
  return 1;
}

int CRItem::ITRoll(float angle, int flags) {
  if ((flags & IT_TURN_ABOUT_PARENT) && groupParent)
    return ITRotateAboutParent(groupParent, 2, angle);
  // Front is the axis of a roll, so only up has to turn.
  pose.up = Turned(pose.up, pose.front, angle);
  ITApplyOrientation();
  return 1;
}

int CRItem::ITAutoLevel(const D3DVECTOR* roomFront, const D3DVECTOR* roomUp) {
  D3DVECTOR focus;
  if (FocusPoint(&focus)) {
    const D3DVECTOR localUp = Normalised(Minus(pose.position, focus));
    D3DVECTOR axis{};
    double angle = 0.0;
    int kind = -1;
    // Up takes the direction away from the focus, and front is turned by the same rotation so that
    // the angle between them stays. With any other kind the pose is left as it is.
    if (RUVectorGetRotation(&pose.up, &localUp, &axis, &angle, &kind) && kind == 2) {
      pose.up = localUp;
      pose.front = Turned(pose.front, axis, static_cast<float>(angle));
    }
  } else {
    pose.front.y = 0.0f;
    float length = 0.0f;
    RUVectorMagnitude(&pose.front, &length);
    // Dropping the height leaves the heading: (0.6, 0.8, 0) becomes (0.6, 0, 0) and then (1, 0,
    // 0). Looking almost straight up or down leaves 0.01 or less, too short to give a heading, so
    // the room's front is used.
    pose.front = length > kLevelMinimum ? Normalised(pose.front) : *roomFront;
    pose.up = *roomUp;
  }
  ITApplyOrientation();
  return 1;
}

// Swings the item round the parent like a rigid arm, turning its position and its own directions
// by the same angle. The axis kinds are 0 for the parent's up, 1 for its side and 2 for its front;
// another kind answers 0 before anything has changed.
int CRItem::ITRotateAboutParent(CRItem* parent, int axisKind, float angle) {
  if (!parent) return 0;
  D3DVECTOR axis;
  switch (axisKind) {
    case 0:
      axis = parent->pose.up;
      break;
    case 1:
      axis = Turned(parent->pose.front, parent->pose.up, kHalfPi);
      break;
    case 2:
      axis = parent->pose.front;
      break;
    default:
      return 0;
  }
  // Only the offset from the parent is turned: with the parent at (1, 0, 0) and the item at (3, 0,
  // 0), half a turn about an upright axis makes the offset (-2, 0, 0) and the position (-1, 0, 0).
  const D3DVECTOR offset = Turned(Minus(pose.position, parent->pose.position), axis, angle);
  pose.position = Plus(parent->pose.position, offset);
  pose.front = Normalised(Turned(pose.front, axis, angle));
  pose.up = Normalised(Turned(pose.up, axis, angle));
  ITApplyPosition();
  ITApplyOrientation();
  return 1;
}

int CRItem::ITGetDirectionToFocus(D3DVECTOR* out) {
  D3DVECTOR focus;
  if (!FocusPoint(&focus)) return 0;
  *out = Normalised(Minus(focus, pose.position));
  return 1;
}

int CRItem::ITTransformByFrame(const D3DVECTOR* translation, const D3DVECTOR* front,
                               const D3DVECTOR* up) {
  // Front and up must not point into this item's own pose, because the loop overwrites it while
  // still reading them. The position is rotated before the translation is added; the other way
  // round the translation would be rotated too. The frame is not updated here.
  for (D3DVECTOR* v : {&pose.position, &pose.front, &pose.up}) {
    D3DVECTOR in = *v;
    RUVectorRotateAgainstFrame(v, &in, front, up, 1);
  }
  pose.position = Plus(pose.position, *translation);
  return 1;
}

int CRItem::ITTransformWithParent(CRItem* parent) {
  if (!parent) return 0;
  return ITTransformByFrame(&parent->pose.position, &parent->pose.front, &parent->pose.up);
}

int CRItem::ITResetZoom() {
  if (!ITIsTheUser()) return 0;
  zoom = kDefaultZoom;
  ITApplyZoom();
  return 1;
}

int CRItem::ITZoomIn(float magnitude) {
  // The limit is tested before the step, so the last step can pass it: 0.12 goes to 0.07, and the
  // next call answers 0.
  if (!(zoom > kZoomInLimit)) return 0;
  return ZoomTo(zoom - ZoomStep(magnitude));
}

int CRItem::ITZoomOut(float magnitude) {
  if (!(zoom < kZoomOutLimit)) return 0;
  return ZoomTo(zoom + ZoomStep(magnitude));
}

int CRItem::ZoomTo(float to) {
  // When the change is refused the driver is not called, so the view keeps its old zoom.
  if (!WHChangeNumbers(*this, std::tie(zoom), std::tuple(to), WHMostGrowthOfFloats(1))) return 0;
  ITApplyZoom();
  return 1;
}

int CRItem::ITApplyZoom() { return WHDriver().VVSetZoomFactor(zoom); }

// Each view keeps its own zoom. Walking at 1.1 with a map zoom of 0.5, switching on gives 0.5; if
// that is changed to 0.4, switching off stores 0.4 for the map and brings back 1.1. Calls must
// alternate, as switching on twice would store the map's zoom as the walking one. The driver hears
// of it only through ITApplyZoom.
int CRItem::ITSwapZoomForMapView(int on) {
  if (on) {
    walkingZoom = zoom;
    zoom = mapZoom;
  } else {
    mapZoom = zoom;
    zoom = walkingZoom;
  }
  ITWrittenChanged();
  return 1;
}

int CRItem::ITCommitPose() { return CommitPose(pose, ClearanceNow()); }

tagItemClearance CRItem::ClearanceNow() const {
  // Starts from zeros, so without a footprint set stays 0, and CommitPose can compare clearances
  // byte by byte.
  tagItemClearance now{};
  if (footprint && footprint->FPGetClearance(&now.top, &now.bottom)) now.set = 1;
  return now;
}

// Finds the clearance at another pose by putting the item there for a moment. The footprint is
// updated a second time once the pose is back, or it would go on describing the trial pose.
tagItemClearance CRItem::ClearanceAt(const tagItemPose& at, CRFootPrint* floor) {
  if (std::memcmp(&at, &pose, sizeof at) == 0) return ClearanceNow();
  const tagItemPose standing = std::exchange(pose, at);
  ITUpdateFootprint(floor);
  const tagItemClearance there = ClearanceNow();
  pose = standing;
  ITUpdateFootprint(floor);
  return there;
}

int CRItem::CommitPose(const tagItemPose& to, const tagItemClearance& clearance) {
  // Its block writes the pose committed and its clearances: the same to the bit change nothing of it.
  if (std::memcmp(&committedPose, &to, sizeof to) == 0 &&
      std::memcmp(&committedClearance, &clearance, sizeof clearance) == 0)
    return 1;
  // Pose and clearance are handed over as one change, and the answer is 0 when it is refused.
  return WHChangeNumbers(*this, std::tie(committedPose, committedClearance), std::tuple(to, clearance),
                         WHMostGrowthOfFloats(kPoseFloats + kClearanceFloats))
             ? 1
             : 0;
}

int CRItem::ITShimmer(int, int flag) {
  // Items have no auxiliary frame to move, so the counter is all there is to it.
  constexpr int kShimmerSteps = 48;
  static int counter = 0;
  if (flag) counter = (counter + 1) % (kShimmerSteps + 1);
  return 1;
}
