// The procedural API's pointer calls: checks, then the world's pointer operations (pointer.cpp).
#include "worldhost/pointer.h"

#include "engine.h"
#include "renderfailure.h"
#include "report.h"
#include "worldhost/display.h"
#include "worldhost/modes.h"
#include "worldhost/world.h"

namespace {

// Given when no world with a current room is running or a needed position is not stored; 0 is a
// separate answer that only RAPReDraw gives.
constexpr int kFailed = 2;
constexpr int kTypeNone = 0;
constexpr int kRenderOk = 0;

// The running world with a current room, else null.
CRWorld* Running() { return WHState().currentRoom ? WHState().world : nullptr; }

bool Clicked(int* x, int* y) {
  const CRDisplay* display = WHState().display;
  return display && display->RDRetrieveClickedCursorLoc(x, y);
}

bool Current(int* x, int* y) {
  const CRDisplay* display = WHState().display;
  return display && display->RDRetrieveCurrentCursorLoc(x, y);
}

}  // namespace

int RAPLaunchAtLocation(int, int x, int y) {
  CRWorld* world = Running();
  if (!world) return kFailed;
  RAPSendToBack();
  // What the world reports is dropped: 1 says the call was passed on, even when nothing was
  // launched.
  world->WOLaunchAt(x, y);
  return 1;
}

int RAPPrintAtLocation() {
  CRWorld* world = Running();
  int x = 0, y = 0;
  if (!world || !Clicked(&x, &y)) return kFailed;
  RAPSendToBack();
  world->WOPrintAt(x, y);
  return 1;
}

int RAPOpenRunLocation() {
  int x = 0, y = 0;
  if (!Running() || !Clicked(&x, &y)) return kFailed;
  return RAPLaunchAtLocation(0, x, y);
}

int RAPSelectAtLocation(int flags, int x, int y) {
  CRWorld* world = Running();
  if (!world) return kFailed;
  RAPSendToBack();
  world->WOSelectAt(flags, x, y);
  return 1;
}

int RAPSelectUnderCursor() {
  CRWorld* world = Running();
  int x = 0, y = 0;
  if (!world || !Current(&x, &y)) return kFailed;
  RAPSendToBack();
  world->WOSelectAt(0, x, y);
  return 1;
}

int RAPAfterSelectAtLocation(int, int, int) {
  CRWorld* world = Running();
  if (!world) return kFailed;
  world->WOAfterSelect();
  return 1;
}

int RAPAfterSelectUnderCursor() {
  CRWorld* world = Running();
  int x = 0, y = 0;
  if (!world || !Current(&x, &y)) return kFailed;
  // The stored position is only a condition here; x and y are not passed on.
  world->WOAfterSelect();
  return 1;
}

int RAPOnChangeCursorLocation(int flags, int x, int y) {
  CRWorld* world = Running();
  if (!world) return kFailed;
  world->WOOnCursorMove(flags, x, y);
  return 1;
}

int RAPPropertyAtLocation(int, int x, int y, int* menu) {
  CRWorld* world = Running();
  if (!world) return kFailed;
  RAPSendToBack();
  world->WOPropertyAt(x, y, menu);
  return 1;
}

int RAPAfterPropertyAtLocation(int, int, int) {
  CRWorld* world = Running();
  if (!world) return kFailed;
  world->WOPropertyDone();
  return 1;
}

int RAPGetTextForScreen(int x, int y, char* buffer, int length) {
  // Emptied ahead of the checks, so a failed call, an inactive display or a point without text
  // leaves an empty string and not old text.
  if (buffer && length > 0) buffer[0] = '\0';
  CRWorld* world = Running();
  if (!world) return kFailed;
  if (WHState().displayActive) world->WOTextAt(x, y, buffer, length);
  return 1;
}

// Needs a world but, unlike the other calls, no current room.
int RAPReDraw() {
  WHEngineState& state = WHState();
  if (!state.world || !state.displayActive) {
    WHSetInfoType(kTypeNone);
    return 0;
  }
  // WORedraw also gives 1 for a pending step and for a window not ready for drawing, so the status
  // becomes kRenderOk then without a draw.
  if (state.world->WORedraw()) {
    if (state.display) state.display->RDSetRenderStatus(kRenderOk);
    WHSetInfoType(kTypeNone);
    return 1;
  }
  if (!state.display || !state.info) return kFailed;
  // WHOnRenderFailure decides: nonzero makes the failure kFailed, zero gives the same 0 as an
  // inactive display.
  return WHOnRenderFailure() ? kFailed : 0;
}
