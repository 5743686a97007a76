/*
 * Hands the windows' events and requests to the engine's RAP calls, unpacking Qt points and
 * strings into the plain integers and C strings those take. The int routes return the engine's
 * result unchanged, while the bool routes turn 1 into true and anything else into false. No state
 * is kept here, so callers see to the order, such as the first marker name before the next ones.
 */
#include "pointerroutes.h"

#include "corekit/limits.h"
#include "worldhost/integrity.h"
#include "worldhost/itemcalls.h"
#include "worldhost/pointer.h"
#include "worldhost/recording.h"
#include "worldhost/tick.h"
#include "worldhost/undo.h"
#include "worldhost/wizards.h"

int DKLaunchAt(int flags, QPoint at) { return RAPLaunchAtLocation(flags, at.x(), at.y()); }
int DKSelectAt(int flags, QPoint at) { return RAPSelectAtLocation(flags, at.x(), at.y()); }
int DKAfterSelectAt(int flags, QPoint at) { return RAPAfterSelectAtLocation(flags, at.x(), at.y()); }
int DKCursorMovedTo(int flags, QPoint at) { return RAPOnChangeCursorLocation(flags, at.x(), at.y()); }

bool DKPropertyAt(int flags, QPoint at, int* kind) {
  int menu = 0;
  if (RAPPropertyAtLocation(flags, at.x(), at.y(), &menu) != 1) return false;
  // Written only on a hit, so a miss leaves the caller's value as it was.
  if (kind) *kind = menu;
  return true;
}

int DKAfterPropertyAt(int flags, QPoint at) { return RAPAfterPropertyAtLocation(flags, at.x(), at.y()); }
int DKSelectUnderCursor() { return RAPSelectUnderCursor(); }
int DKAfterSelectUnderCursor() { return RAPAfterSelectUnderCursor(); }

int DKJoystickTrigger(int button, int* code) {
  int bound = 0;
  const int result = RAPJoy1Trigger(button, &bound);
  // Written whatever the result; it is 0 when the engine set no code.
  if (code) *code = bound;
  return result;
}

int DKNewItem(const std::string& path) { return RAPNewItem(path.c_str()); }

bool DKFirstMarkerName(std::string* name) {
  // One more than the longest path, for the closing zero.
  char text[RU_MAX_PATH + 1] = "";
  if (RAPGetFirstMarkerName(text) != 1) return false;
  *name = text;
  return true;
}

bool DKNextMarkerName(std::string* name) {
  char text[RU_MAX_PATH + 1] = "";
  if (RAPGetNextMarkerName(text) != 1) return false;
  *name = text;
  return true;
}

int DKGoToMarker(const std::string& name) { return RAPGoToMarker(name.c_str()); }

int DKProcessPickup() { return RAPProcessPickup(); }
int DKReloadForDisplayChange() { return RAPReloadForDisplayChange(); }
int DKTerminateUndoFiles() { return RAPTerminateRUD(); }
int DKAutoWallPaper() { return RAPAutoWallPaper(); }
int DKReDraw() { return RAPReDraw(); }
