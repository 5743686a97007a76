#include "talvodoc.h"

#include <chrono>
#include <string>
#include <thread>

#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "exitsignals.h"
#include "fatalend.h"
#include "envkit/installdirs.h"
#include "platform/sys/paths.h"
#include "platform/sys/savetarget.h"
#include "platform/ui/ids.h"
#include "pointerroutes.h"
#include "telluser.h"
#include "worldargument.h"
#include "worldhost/display.h"
#include "worldhost/lifecycle.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/wizards.h"
#include "worldhost/worldfiles.h"

namespace {
constexpr int kWorldLoaded = 1;        // the display record's load type once the world has loaded
constexpr int kSaveAsStarted = 2;      // RAPFileSave started the Save As helper
constexpr auto kPickupStep = std::chrono::milliseconds(100);  // between looks for the Save As answer
constexpr int kSaveFailed = 0;         // RAPFileSave's out when the world was not saved
enum : unsigned int { kMsgNone = 5, kMsgNotSaved = 86 };
enum { kTypeShown = 2 };
constexpr const char* kSaveAsHint = "Save as... keeps the world in a file of your own.";
constexpr const char* kDefaultWorldHint = "This is TALVO's default world: ";
constexpr const char* kSaveAsBox = "Save As";  // the helper's box that asks where to keep the world
}  // namespace

namespace {

// The file the world runs from; "" for a world without one.
std::string WorldFile(const CRDisplay* display) { return display ? display->RDGetRWQFile() : ""; }

// Where the world's own file cannot take the save, the way to keep the world is a file of the
// user's: the install's own world is seldom theirs to write, and a world marked read-only stays as
// it is. Empty for any other world.
std::string SaveAsOffer(const CRDisplay* display) {
  const std::string world = WorldFile(display);
  if (world.empty()) return "";
  char installed[RU_MAX_PATH + 1] = "";
  if (RSGetDefaultWorld(installed) && DKSameWorld(world, installed)) return std::string(kDefaultWorldHint) + kSaveAsHint;
  using Refusal = platform::sys::SaveTarget::Refusal;
  if (platform::sys::PlanSave(platform::sys::NativePath(world)).refusal == Refusal::kReadOnly) return kSaveAsHint;
  return "";
}

// Waits for the Save As box's answer and applies it; a signal meanwhile ends the wait. Whether the
// answer came (false: the signal came first).
bool AwaitSaveAs() {
  while (RAPCountOutstandingHelpers() > 0 && !DKExitSignals::Pending()) {
    DKProcessPickup();
    std::this_thread::sleep_for(kPickupStep);
  }
  return RAPCountOutstandingHelpers() == 0;
}

// A signal ended the program before the Save As box had an answer (or kept it from asking): the
// world goes unsaved, which is said on stderr and in the error log, as the desktop's own boxes are
// when a signal closes them.
void TellNotSavedAtSignal(CTalvoInfo* info, const CRDisplay* display) {
  const std::string world = RAPIsCurrentWorldNamed() ? WorldFile(display) : "";
  const std::string which = !world.empty() ? world : "The world has no file of its own yet.";
  DKTellUnanswered(info, DKExitSignals::Received(), kSaveAsBox, "The world was not saved.\n\n" + which);
}

// Whether the new world is still without a file after the Save As box's answer, for a reason the
// catalogue holds: its message, which the world's run after the answer leaves as it was (it takes
// back only the info type). A box that was cancelled leaves none.
bool NotKept(CTalvoInfo* info) {
  unsigned int pending = kMsgNone;
  return info && !RAPIsCurrentWorldNamed() && info->RIGetInfoMessage(&pending) && pending != kMsgNone;
}

// Says why the new world is not kept yet (the pending failure, which it takes) and asks whether to
// try again; true for Retry.
bool AskToTryAgain(CTalvoInfo* info) {
  const std::string why = info ? DKTakePendingMessage(*info).Told() : std::string();
  const std::string text = "TALVO is closing, and the new world is not kept." + (why.empty() ? "" : "\n\n" + why) +
                           "\n\nRetry asks again where to keep it: choose another place, or free some room first "
                           "where a folder is full. Cancel closes TALVO without keeping the world.";
  return DKTellUser(nullptr, text, "TALVO Message",
                    platform::ui::MB_RETRYCANCEL | platform::ui::MB_ICONEXCLAMATION) == platform::ui::IDRETRY;
}

// A new world at the end is kept where the Save As box says. Where the box cannot open (its request
// cannot be written, as in a full folder) or the file chosen did not take the world, the user is told
// why and may mend it and try again, or let the world go. Cancel in the box keeps nothing.
void KeepNewWorld(CTalvoInfo* info, const CRDisplay* display) {
  for (;;) {
    const bool asked = WIZFileSaveAs() == 1;  // a box that could not open has said why
    if (asked && !AwaitSaveAs()) return TellNotSavedAtSignal(info, display);
    if (DKExitSignals::Pending()) return TellNotSavedAtSignal(info, display);
    if (asked && !NotKept(info)) return;
    if (!AskToTryAgain(info)) return;
  }
}

}  // namespace

int DKSaveWorld(CTalvoInfo* info, const CRDisplay* display, DKSaveFailureTold told) {
  // Nothing an earlier report left stays pending: what the catalogue holds after the save is the
  // save's own.
  if (info) {
    info->RISetInfoType(0);
    info->RISetInfoMessage(kMsgNone);
    info->RISetComment("");
  }
  int result = -1;
  RAPFileSave(&result);
  if (result != kSaveFailed || !info) return result;
  // The reason: the engine's comment on its "not saved" (the file and the system's word on it),
  // or the text of another message it left, with its comment.
  unsigned int pending = kMsgNone;
  info->RIGetInfoMessage(&pending);
  char comment[RU_MAX_PATH + 1] = "";
  info->RIGetComment(comment);
  std::string reason = comment;
  if (pending != kMsgNone && pending != kMsgNotSaved) {
    std::string text;
    info->RIGetInfoText(text);
    reason = reason.empty() ? text : text + "\n" + reason;
  }
  // On the reason's line: the notice shows the comment's first line alone.
  if (const std::string offer = SaveAsOffer(display); !offer.empty())
    reason += (reason.empty() ? "" : reason.back() == '.' ? " " : ". ") + offer;
  // The comment first, so that the error log's entry for the message carries it.
  info->RISetInfoType(kTypeShown);
  info->RISetComment(reason.c_str());
  info->RISetInfoMessage(kMsgNotSaved);
  if (told == DKSaveFailureTold::kOnStderr) DKTellOnStderr(DKTakePendingMessage(*info).Told());
  else RAPCheckError();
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
  // A world without a file is saved through the Save As box, which nobody may answer after a signal.
  const bool mayAsk = !owner || owner->MayAskOnClose();
  if (!mayAsk && !RAPIsCurrentWorldNamed() && (!owner || owner->SavesOnClose()) && RAPIsAutosaveActive())
    TellNotSavedAtSignal(owner ? owner->Info() : nullptr, owner ? owner->Display() : nullptr);
  if ((!owner || owner->SavesOnClose()) && RAPIsAutosaveActive() && (mayAsk || RAPIsCurrentWorldNamed())) {
    // What the save tells in a notice (a picture it could not write) is read after the end.
    if (owner && mayAsk) owner->NoticesOutliveTheEnd();
    // A new world, which only the Save As box can keep: the user gets a way back where it fails.
    if (mayAsk && !RAPIsCurrentWorldNamed()) {
      KeepNewWorld(owner ? owner->Info() : nullptr, owner ? owner->Display() : nullptr);
      RAPTerminate();
      return;
    }
    // A save that fails here says so like the Save command: the world's changes are about to go.
    const CRDisplay* display = owner ? owner->Display() : nullptr;
    const int result = DKSaveWorld(owner ? owner->Info() : nullptr, display,
                                   mayAsk ? DKSaveFailureTold::kInNotice : DKSaveFailureTold::kOnStderr);
    // The box's answer is applied before the world ends: Cancel keeps nothing, a signal meanwhile
    // ends the wait. A world its file cannot take is offered the box as the notice said.
    if (result == kSaveAsStarted || (result == kSaveFailed && mayAsk && !DKExitSignals::Pending() &&
                                     !SaveAsOffer(display).empty() && WIZFileSaveAs() == 1)) {
      const std::string before = WorldFile(display);
      if (!AwaitSaveAs()) TellNotSavedAtSignal(owner ? owner->Info() : nullptr, display);
      DKFollowSavedStartWorld(before, WorldFile(display));
      // A file chosen in the box that did not take the world: no notice outlives the end, so the
      // end's own box says why.
      if (CTalvoInfo* info = owner ? owner->Info() : nullptr) {
        int pending = 0;
        if (info->RIGetInfoType(&pending) && pending != 0)
          DKTellUser(nullptr, DKTakePendingMessage(*info).Told(), "TALVO Message",
                     platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
      }
    }
  }
  RAPTerminate();
}
