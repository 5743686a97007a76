#include "pointerroutes.h"

#include "envkit/installdirs.h"
#include "talvoapp.h"
#include "worldhost/display.h"
#include "worldhost/tick.h"

namespace {

CRDisplay* Display() {
  CTalvoApp* app = CTalvoApp::Instance();
  return app ? app->Display() : nullptr;
}

constexpr int kRefused = 2;

}  // namespace

int DKLaunchAt(int, QPoint) { return kRefused; }
int DKSelectAt(int, QPoint) { return kRefused; }
int DKAfterSelectAt(int, QPoint) { return kRefused; }

int DKCursorMovedTo(int, QPoint at) {
  CRDisplay* display = Display();
  if (!display) return kRefused;
  display->RDStoreCurrentCursorLoc(at.x(), at.y());
  return 1;
}

bool DKPropertyAt(int, QPoint, int*) { return false; }
int DKAfterPropertyAt(int, QPoint) { return kRefused; }
int DKSelectUnderCursor() { return kRefused; }
int DKAfterSelectUnderCursor() { return kRefused; }
int DKJoystickTrigger(int, int* code) {
  if (code) *code = 0;
  return kRefused;
}

int DKNewItem(const std::string&) { return kRefused; }

bool DKFirstMarkerName(std::string*) { return false; }
bool DKNextMarkerName(std::string*) { return false; }
int DKGoToMarker(const std::string&) { return kRefused; }

int DKProcessPickup() { return 0; }
int DKReloadForDisplayChange() { return 0; }
int DKWaitForSubTasks(int) { return 1; }
int DKTerminateUndoFiles() { return RSDeleteAllRUDFiles() ? 1 : kRefused; }
int DKAutoWallPaper() { return 1; }
