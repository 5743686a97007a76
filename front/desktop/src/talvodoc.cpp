#include "talvodoc.h"

#include "pointerroutes.h"
#include "talvoapp.h"
#include "worldhost/display.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "worldhost/worldfiles.h"

namespace {
constexpr int kWorldLoaded = 1;        // the display record's load type once the world has loaded
constexpr int kSaveAsStarted = 2;      // RAPFileSave started the Save As helper
constexpr int kPickupStepMs = 500;
}  // namespace

bool CTalvoDoc::OnOpenDocument(const std::string& path) {
  CTalvoApp* app = CTalvoApp::Instance();
  const CRDisplay* display = app ? app->Display() : nullptr;
  if (display && display->RDIsReadyForGraphics() && display->RDGetLoadType() == kWorldLoaded) {
    DKNewItem(path);
    RAPSendToBack();
  }
  return true;
}

void CTalvoDoc::DeleteContents() {
  const CTalvoApp* app = CTalvoApp::Instance();
  if ((!app || app->SavesOnClose()) && RAPIsAutosaveActive()) {
    int result = -1;
    RAPFileSave(&result);
    if (result == kSaveAsStarted) DKWaitForSubTasks(kPickupStepMs);
  }
  RAPTerminate();
}
