/*
 * Keeps the mouse, drag and joystick settings in memory and answers lookups on them. IMInitialise
 * fills in the defaults, and IMLoad then overwrites most of them through RSGetMouseConfigCmd.
 * IMLoad doesn't check those reads, so a field that a read leaves alone keeps its earlier value;
 * initialise first. The lookups that take pointers return 0 and write nothing when a pointer is
 * null or the mode or direction is unknown.
 */
#include "worldhost/inputmap.h"

#include "envkit/inputbindings.h"

namespace {

constexpr int kModeOff = -1;

// Both 0 and -1 count as off; any other value, even another negative one, is on.
bool IsOn(int mode) { return mode != 0 && mode != kModeOff; }

// The order must match the fields array in LoadMode, which pairs names and fields by index: name 3
// fills right, name 4 left.
constexpr const char* kNormalNames[5] = {"KeyMseNormal", "KeyMseNormForward", "KeyMseNormBackward",
                                          "KeyMseNormRight", "KeyMseNormLeft"};
constexpr const char* kDragNames[5] = {"KeyMseDrag", "KeyMseDragForward", "KeyMseDragBackward", "KeyMseDragRight",
                                        "KeyMseDragLeft"};
constexpr const char* kButtonNames[4] = {"KeyJoyButtonOne", "KeyJoyButtonTwo", "KeyJoyButtonThree",
                                          "KeyJoyButtonFour"};

}  // namespace

// A mouse mode's five settings: the mode, then forward, backward, right and left.
void CRInputMap::LoadMode(const char* const (&names)[5], MouseMode& m) {
  int32_t* fields[5] = {&m.mode, &m.forward, &m.backward, &m.right, &m.left};
  for (int k = 0; k < 5; ++k) RSGetMouseConfigCmd(names[k], fields[k]);
}

int CRInputMap::IMInitialise() {
  normal = {kModeOff, 1, 2, 4, 3};
  centreCursor = 0;
  crossHair = 0;
  drag = {kModeOff, 1, 2, 4, 3};
  joystickMode = 0;
  for (int32_t& button : joystickButtons) button = 0;
  dragLook = 0;
  mouseLook = 0;
  savedMouseLook = 0;
  cursorHomeX = 12;
  cursorHomeY = 12;
  return 1;
}

int CRInputMap::IMLoad() {
  LoadMode(kNormalNames, normal);
  if (IsOn(normal.mode)) {
    RSGetMouseConfigCmd("KeyMseCenterCursor", &centreCursor);
    RSGetMouseConfigCmd("KeyMseCrossHair", &crossHair);
  } else {
    // With the normal mode off, both flags are cleared, so values from an earlier load can't
    // linger.
    centreCursor = 0;
    crossHair = 0;
  }
  LoadMode(kDragNames, drag);
  for (int k = 0; k < 4; ++k) RSGetMouseConfigCmd(kButtonNames[k], &joystickButtons[k]);
  // A load also drops the look state and its saved copy, so IMRestoreMouseLook right after it
  // gives 0. The cursor home is kept.
  dragLook = 0;
  mouseLook = 0;
  savedMouseLook = 0;
  return 1;
}

int CRInputMap::IMGetModeBinding(int mode, int* out) {
  if (!out) return 0;
  switch (mode) {
    case IM_MODE_NORMAL: *out = normal.mode; return 1;
    case IM_MODE_DRAG: *out = drag.mode; return 1;
    case IM_MODE_JOYSTICK: *out = joystickMode; return 1;
    default: return 0;
  }
}

int CRInputMap::IMGetBinding(int mode, int direction, int* out) {
  if (!out) return 0;
  if (mode == IM_MODE_JOYSTICK) {
    // For the joystick, direction is a button number from 1 to 4: 3 reads joystickButtons[2].
    if (direction < 1 || direction > 4) return 0;
    *out = joystickButtons[direction - 1];
    return 1;
  }
  if (mode != IM_MODE_NORMAL && mode != IM_MODE_DRAG) return 0;
  const MouseMode& m = mode == IM_MODE_NORMAL ? normal : drag;
  switch (direction) {
    case IM_FORWARD: *out = m.forward; return 1;
    case IM_BACKWARD: *out = m.backward; return 1;
    case IM_RIGHT: *out = m.right; return 1;
    case IM_LEFT: *out = m.left; return 1;
    default: return 0;
  }
}

int CRInputMap::IMSetMouseLook(int flag) {
  mouseLook = flag;
  return 1;
}
int CRInputMap::IMIsMouseLook() { return mouseLook; }
// There is one slot, not a stack: a second save replaces the first, and restoring leaves the slot
// filled.
int CRInputMap::IMSaveMouseLook() {
  savedMouseLook = mouseLook;
  return 1;
}
int CRInputMap::IMRestoreMouseLook() {
  mouseLook = savedMouseLook;
  return 1;
}
int CRInputMap::IMSetDragLook(int flag) {
  dragLook = flag;
  return 1;
}
int CRInputMap::IMIsDragLook() { return dragLook; }
int CRInputMap::IMSetCursorHome(int x, int y) {
  cursorHomeX = x;
  cursorHomeY = y;
  return 1;
}
int CRInputMap::IMGetCursorHome(int* x, int* y) {
  if (!x || !y) return 0;
  *x = cursorHomeX;
  *y = cursorHomeY;
  return 1;
}
int CRInputMap::IMIsCentreCursor() { return centreCursor; }
int CRInputMap::IMIsCrossHair() { return crossHair; }
