// CRWorld: looking around with the mouse. A press toggles mouse look (or starts drag look while
// the button is held); offsets of more than 4 pixels become the user's movement input through
// the input routine, and the pointer is pulled back to the warp point. Where the host cannot
// move the pointer, the next offset is taken from the last pointer event instead.
#include "pointerhelpers.h"
#include "worldhost/hosttable.h"
#include "worldhost/inputmap.h"
#include "worldhost/modes.h"
#include "worldhost/tick.h"
#include "worldhost/world.h"

namespace {

// An offset counts once it passes this many pixels either way.
constexpr int kDeadZone = 4;
// The warp point keeps this far from the view's edges.
constexpr int kEdgeMargin = 12;
// Input flags of the looks: 4 marks mouse input, 2 more (6) a fine step with the control key.
constexpr int kLookFlags = 4, kFineLookFlags = 6;

bool ModeIsOn(int mode) { return mode != 0 && mode != -1; }

int ModeOf(CRInputMap* map, int which) {
  int mode = -1;
  return map && map->IMGetModeBinding(which, &mode) ? mode : -1;
}

// The codes that an offset gives in a binding mode (1 look, 2 walk, 3 the mode's own bindings),
// sent as user input. 1 when any was sent.
int LookInput(CRInputMap& map, int which, int flags, int dx, int dy) {
  const int mode = ModeOf(&map, which);
  int up = 0, down = 0, right = 0, left = 0;
  switch (mode) {
    case 1: up = 7, down = 8, right = 4, left = 3; break;
    case 2: up = 1, down = 2, right = 4, left = 3; break;
    case 3:
      map.IMGetBinding(which, IM_FORWARD, &up);
      map.IMGetBinding(which, IM_BACKWARD, &down);
      map.IMGetBinding(which, IM_RIGHT, &right);
      map.IMGetBinding(which, IM_LEFT, &left);
      break;
    default: return 0;
  }
  const int inputFlags = (flags & WO_MOUSE_CONTROL) ? kFineLookFlags : kLookFlags;
  int sent = 0;
  auto send = [&](int code) {
    RAPUserInput(code, inputFlags);
    sent = 1;
  };
  if (dy < -kDeadZone) send(up);
  else if (dy > kDeadZone) send(down);
  if (dx > kDeadZone) send(right);
  else if (dx < -kDeadZone) send(left);
  return sent;
}

// Pulls the pointer back to the warp point; the point the next offset is measured from: the warp
// point, or where the pointer is when the host cannot move it.
void ReturnPointer(CRInputMap& map, int x, int y, int* atX, int* atY) {
  int homeX = x, homeY = y;
  map.IMGetCursorHome(&homeX, &homeY);
  *atX = x, *atY = y;
  const CRDisplay* display = WHState().display;
  const RHHostTable& host = RHGetHostTable();
  if (display && host.warpPointer(host.context, display->RDGetActiveWin(), homeX, homeY)) *atX = homeX, *atY = homeY;
}

}  // namespace

int CRWorld::WOMouseLookPress(int x, int y) {
  CRInputMap* map = m_inputMap.get();
  if (!map || !ModeIsOn(ModeOf(map, IM_MODE_NORMAL))) return 0;
  map->IMSaveMouseLook();
  if (map->IMIsMouseLook()) {
    map->IMSetMouseLook(0);
  } else {
    map->IMSetMouseLook(1);
    if (!WOSetWarpPoint(x, y)) map->IMRestoreMouseLook();
  }
  return 1;
}

int CRWorld::WODragLookPress(int x, int y) {
  CRInputMap* map = m_inputMap.get();
  if (!map || !ModeIsOn(ModeOf(map, IM_MODE_DRAG))) return 0;
  map->IMSetDragLook(WOSetWarpPoint(x, y));
  return 1;
}

int CRWorld::WOSetWarpPoint(int x, int y) {
  CRInputMap* map = m_inputMap.get();
  const CRDisplay* display = WHState().display;
  if (!map) return 0;
  // The view's client area; the render rectangle when the host cannot tell.
  int width = renderRect[2] - renderRect[0], height = renderRect[3] - renderRect[1];
  const RHHostTable& host = RHGetHostTable();
  if (display) host.clientSize(host.context, display->RDGetActiveWin(), &width, &height);
  if (map->IMIsCentreCursor() && display && display->RDIsPointVisible(width / 2, height / 2)) {
    map->IMSetCursorHome(width / 2, height / 2);
    return 1;
  }
  if (x <= kEdgeMargin || x >= width - kEdgeMargin || y <= kEdgeMargin || y >= height - kEdgeMargin) return 0;
  map->IMSetCursorHome(x, y);
  return 1;
}

int CRWorld::WOMouseLookInput(int flags, int dx, int dy) {
  CRInputMap* map = m_inputMap.get();
  if (!map || !ModeIsOn(ModeOf(map, IM_MODE_NORMAL)) || !map->IMIsMouseLook()) return 0;
  return LookInput(*map, IM_MODE_NORMAL, flags, dx, dy);
}

int CRWorld::WODragLookInput(int flags, int dx, int dy) {
  CRInputMap* map = m_inputMap.get();
  if (!map || !ModeIsOn(ModeOf(map, IM_MODE_DRAG))) return 0;
  return LookInput(*map, IM_MODE_DRAG, flags, dx, dy);
}

int CRWorld::WOMouseLookMove(int flags, int x, int y) {
  CRInputMap* map = m_inputMap.get();
  const CRDisplay* display = WHState().display;
  int cx = 0, cy = 0;
  if (!map || !display || !display->RDRetrieveCurrentCursorLoc(&cx, &cy)) {
    WHStoreCurrent(x, y);
    return 1;
  }
  const int dx = x - cx, dy = y - cy;
  if (!WOMouseLookInput(flags, dx, dy)) {
    WHStoreCurrent(x, y);
    return 1;
  }
  if (flags & WO_MOUSE_SHIFT) WOMouseLookInput(flags, dx, dy);
  RAPUpdateCursor(WHLookCursor(*map));
  int atX = x, atY = y;
  ReturnPointer(*map, x, y, &atX, &atY);
  WHStoreCurrent(atX, atY);
  return 1;
}

int CRWorld::WODragLookMove(int flags, int x, int y) {
  CRInputMap* map = m_inputMap.get();
  const CRDisplay* display = WHState().display;
  int cx = 0, cy = 0, atX = x, atY = y;
  if (map && display && display->RDRetrieveClickedCursorLoc(&cx, &cy) &&
      WODragLookInput(flags, x - cx, y - cy)) {
    if (flags & WO_MOUSE_SHIFT) WODragLookInput(flags, x - cx, y - cy);
    RAPUpdateCursor(WH_CURSOR_LOOK);
    ReturnPointer(*map, x, y, &atX, &atY);
  }
  WHStoreCurrent(atX, atY);
  WHStoreClicked(atX, atY);
  return 1;
}
