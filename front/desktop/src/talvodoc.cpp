#include "talvodoc.h"

#include <string>

#include "corekit/talvoinfo.h"
#include "pointerroutes.h"
#include "worldhost/display.h"
#include "worldhost/lifecycle.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/worldfiles.h"

namespace {
constexpr int kWorldLoaded = 1;        // the display record's load type once the world has loaded
constexpr int kSaveAsStarted = 2;      // RAPFileSave started the Save As helper
constexpr int kPickupStepMs = 500;
constexpr int kSaveFailed = 0;         // RAPFileSave's out when the world was not saved
enum : unsigned int { kMsgNone = 5, kMsgNotSaved = 86 };
enum { kTypeShown = 2 };
}  // namespace

int DKSaveWorld(CTalvoInfo* info) {
  int result = -1;
  RAPFileSave(&result);
  if (result != kSaveFailed || !info) return result;
  unsigned int pending = kMsgNone;
  std::string reason;
  info->RIGetInfoMessage(&pending);
  if (pending != kMsgNone && pending != kMsgNotSaved) info->RIGetInfoText(reason);
  info->RISetInfoType(kTypeShown);
  info->RISetInfoMessage(kMsgNotSaved);
  info->RISetComment(reason.c_str());
  RAPCheckError();
  return result;
}

bool CTalvoDoc::OnOpenDocument(const std::string& path) {
  const CRDisplay* display = owner ? owner->Display() : nullptr;
  if (display && display->RDIsReadyForGraphics() && display->RDGetLoadType() == kWorldLoaded) {
    DKNewItem(path);
    RAPSendToBack();
  }
  return true;
}

void CTalvoDoc::DeleteContents() {
  if ((!owner || owner->SavesOnClose()) && RAPIsAutosaveActive()) {
    // A save that fails here says so like the Save command: the world's changes are about to go.
    const int result = DKSaveWorld(owner ? owner->Info() : nullptr);
    if (result == kSaveAsStarted) DKWaitForSubTasks(kPickupStepMs);
  }
  RAPTerminate();
}
