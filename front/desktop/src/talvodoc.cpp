#include "talvodoc.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "exitsignals.h"
#include "fatalend.h"
#include "envkit/installdirs.h"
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
constexpr auto kPickupStep = std::chrono::milliseconds(100);  // between looks for the Save As answer
constexpr int kSaveFailed = 0;         // RAPFileSave's out when the world was not saved
enum : unsigned int { kMsgNone = 5, kMsgNotSaved = 86 };
enum { kTypeShown = 2 };
constexpr const char* kSaveAsHint = "Save as... keeps the world in a file of your own.";
constexpr const char* kDefaultWorldHint = "This is TALVO's default world: ";
constexpr const char* kSaveAsBox = "Save As";  // the helper's box that asks where to keep the world
constexpr const char* kEndCaption = "TALVO Message";
constexpr const char* kNotSaved = "The world was not saved.";
constexpr const char* kSaveAsNotOpened = "The Save As box could not be opened.";
}  // namespace

namespace {

// The file the world runs from; "" for a world without one.
std::string WorldFile(const CRDisplay* display) { return display ? display->RDGetRWQFile() : ""; }

// The world file the save command saves into without asking; "" for a new world and for a world
// of a folder or a special name, which only the Save As box can keep.
std::string OwnFile(const CRDisplay* display) {
  const std::string world = WorldFile(display);
  return RAPIsCurrentWorldNamed() && RUFileHasEnding(world.c_str(), ".rwq") ? world : "";
}

// Where the world's own file cannot take the save, the way to keep the world is a file of the
// user's: the install's own world is seldom theirs to write, a world marked read-only stays as it
// is, and one whose folder is gone (or re-pointed) has no file to save to. Empty for any other world.
std::string SaveAsOffer(const CRDisplay* display) {
  const std::string world = WorldFile(display);
  if (world.empty()) return "";
  char installed[RU_MAX_PATH + 1] = "";
  if (RSGetDefaultWorld(installed) && DKSameWorld(world, installed)) return std::string(kDefaultWorldHint) + kSaveAsHint;
  return RAPWorldFileRefusesSaves() && !RAPWorldFitsNoFile() ? kSaveAsHint : "";
}

// What became of a Save As box.
enum class Asked { kKept, kNotKept, kNotOpened, kSignal };

// Waits for the Save As box's answer and applies it; a signal meanwhile ends the wait. The box asks
// again where a file chosen does not take the world: kKept once one did.
Asked AwaitSaveAs() {
  bool applied = false;
  while (RAPCountOutstandingHelpers() > 0 && !DKExitSignals::Pending()) {
    applied = DKProcessPickup() == 1 || applied;
    std::this_thread::sleep_for(kPickupStep);
  }
  if (RAPCountOutstandingHelpers() > 0) return Asked::kSignal;
  return applied && RAPIsCurrentWorldNamed() ? Asked::kKept : Asked::kNotKept;
}

// The world that ran: its file, or that it has none.
std::string WhichWorld(const CRDisplay* display) {
  const std::string world = RAPIsCurrentWorldNamed() ? WorldFile(display) : "";
  return !world.empty() ? world : "The world has no file of its own yet.";
}

// A signal ended the program before the Save As box had an answer (or kept it from asking): the
// world goes unsaved, which is said on stderr and in the error log, as the desktop's own boxes are
// when a signal closes them.
void TellNotSavedAtSignal(CTalvoInfo* info, const CRDisplay* display) {
  DKTellUnanswered(info, DKExitSignals::Received(), kSaveAsBox, std::string(kNotSaved) + "\n\n" + WhichWorld(display));
}

// The end goes on without the world: said on stderr and in the error log, with why (the user's
// word, or the signal that closed the end's box).
void TellEndedUnsaved(CTalvoInfo* info, const CRDisplay* display, const std::string& why) {
  DKTellAndLog(info, std::string(kNotSaved) + "\n\n" + WhichWorld(display), why);
}

// The Save As box at the end, and its answer applied: a world kept in another file is the next
// start's where it was the start's. Where the box cannot open, why is left pending.
Asked SaveAsAtTheEnd(const CRDisplay* display) {
  const std::string before = WorldFile(display);
  if (WHRequestSaveAs() != 1) return Asked::kNotOpened;
  const Asked asked = AwaitSaveAs();
  if (asked == Asked::kKept) DKFollowSavedStartWorld(before, WorldFile(display));
  return asked;
}

// The failure the catalogue holds, taken out; none when nothing is pending.
std::optional<DKPendingMessage> TakePending(CTalvoInfo* info) {
  int pending = 0;
  if (!info || !info->RIGetInfoType(&pending) || pending == 0) return std::nullopt;
  return DKTakePendingMessage(*info);
}

// The failure the catalogue holds, as the user reads it; "" when none is pending (it is taken).
std::string TakeFailure(CTalvoInfo* info) {
  const std::optional<DKPendingMessage> failure = TakePending(info);
  return failure ? failure->Told() : "";
}

// Why the Save As box did not open, as the user reads it: that it did not, with the cause the
// engine gave (its temp folder full, say), or else what the engine said of its request.
std::string WhySaveAsDidNotOpen(CTalvoInfo* info) {
  std::optional<DKPendingMessage> failure = TakePending(info);
  if (!failure) return kSaveAsNotOpened;
  failure->text = failure->comment.empty() ? std::string(kSaveAsNotOpened) + " " + failure->text : kSaveAsNotOpened;
  return failure->Told();
}

// How the end may go on with a world not saved.
enum class Way {
  kNewWorld,  // a world without a file of its own: Save As or End without saving
  kRetry,     // its own file may take it once the cause is mended: Retry as well
  kNoRetry,   // nothing the user may change lets its own file take it (its folder deleted or
              // replaced, another user's file or folder in the way): Save As or End without saving
  kNoFile,    // no file takes the world as it is (it holds more than a world's file may): only End
              // without saving, and what to remove before the next save
};

// How the world not saved may be kept: the way for its own file, as things stand now.
Way WayOn(bool ownFile) {
  if (RAPWorldFitsNoFile()) return Way::kNoFile;
  if (!ownFile) return Way::kNewWorld;
  return RAPWorldFileBeyondMending() ? Way::kNoRetry : Way::kRetry;
}

// Asks how the end goes on with the world not saved (why: the last failure, "" for none):
// kDKEndSaveAs, IDRETRY (saved in its own file again), kDKEndWithoutSaving, or IDCANCEL when nobody
// answered. ownFile: the world has a file of its own.
int AskHowToGoOn(const std::string& why, Way way, bool ownFile) {
  using platform::ui::BoxButton;
  const std::string told = why.empty() ? "" : why + "\n\n";
  const BoxButton saveAs{kDKEndSaveAs, "&Save as..."}, endWithoutSaving{kDKEndWithoutSaving, "&End without saving"};
  if (way == Way::kNoFile)
    return DKAskUser(nullptr,
                     told + (ownFile ? "TALVO is closing, and the world holds more than a world's file may: no file "
                                       "can take it as it is. End without saving closes TALVO, and what changed in "
                                       "the world since it was last saved is lost. Its file stays as it was: to "
                                       "keep the world, open it again, remove what is said above and save it."
                                     : "TALVO is closing, and the new world holds more than a world's file may: no "
                                       "file can take it as it is. End without saving closes TALVO, and the new "
                                       "world is lost."),
                     kEndCaption, platform::ui::MB_ICONEXCLAMATION, {endWithoutSaving});
  if (way == Way::kRetry)
    return DKAskUser(nullptr,
                     told + "TALVO is closing. Save as... keeps the world in another file; Retry saves it in its "
                            "own file again once the cause is mended; End without saving closes TALVO, and what "
                            "changed in the world since it was last saved is lost.",
                     kEndCaption, platform::ui::MB_ICONEXCLAMATION,
                     {saveAs, BoxButton{kDKEndRetry, "&Retry"}, endWithoutSaving});
  if (way == Way::kNoRetry)
    return DKAskUser(nullptr,
                     told + "TALVO is closing, and the world's own file cannot take it. Save as... keeps "
                            "the world in another file; End without saving closes TALVO, and what changed in the "
                            "world since it was last saved is lost.",
                     kEndCaption, platform::ui::MB_ICONEXCLAMATION, {saveAs, endWithoutSaving});
  return DKAskUser(nullptr,
                   told + "TALVO is closing, and the new world is not kept. Save as... asks where to keep it: "
                          "choose another place, or free some room first where a folder is full. End without "
                          "saving closes TALVO, and the new world is lost.",
                   kEndCaption, platform::ui::MB_ICONEXCLAMATION, {saveAs, endWithoutSaving});
}

// The world is kept before the end: saved in its own file, or, for a new world, where the Save As
// box says. A save that fails (or a box that cannot open, or is cancelled) is told in one box with
// its cause, which offers Save As, Retry and End without saving until the world is kept or the
// user ends without it (only End without saving where no file takes the world as it is); a signal
// meanwhile ends it unsaved, which is said.
void KeepTheWorld(CTalvoInfo* info, const CRDisplay* display) {
  const bool ownFile = !OwnFile(display).empty();
  // The first try is what Retry does for a world with a file of its own, Save As for any other.
  int next = ownFile ? kDKEndRetry : kDKEndSaveAs;
  std::string why;  // the last failure told
  for (;;) {
    if (next == kDKEndRetry) {
      if (DKSaveWorld(info, display, DKSaveFailureTold::kByCaller) != kSaveFailed) return;
      why = TakeFailure(info);
    } else if (!RAPWorldFitsNoFile()) {  // else the Save As box could only refuse every file
      const Asked asked = SaveAsAtTheEnd(display);
      if (asked == Asked::kKept) return;
      if (asked == Asked::kSignal) return TellNotSavedAtSignal(info, display);
      if (asked == Asked::kNotOpened) why = WhySaveAsDidNotOpen(info);
      else if (std::string failure = TakeFailure(info); !failure.empty()) why = std::move(failure);
    }
    if (DKExitSignals::Pending()) return TellNotSavedAtSignal(info, display);
    next = AskHowToGoOn(why, WayOn(ownFile), ownFile);
    if (next == kDKEndWithoutSaving) return TellEndedUnsaved(info, display, "End without saving was chosen.");
    if (next == platform::ui::IDCANCEL) {
      const std::string signal = DKExitSignals::Received();
      return TellEndedUnsaved(info, display,
                              signal.empty() ? "Nobody could be asked how to go on."
                                             : signal + " ended TALVO before the world was saved.");
    }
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
  else if (told == DKSaveFailureTold::kInNotice) RAPCheckError();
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
  CTalvoInfo* const info = owner ? owner->Info() : nullptr;
  const CRDisplay* const display = owner ? owner->Display() : nullptr;
  if ((!owner || owner->SavesOnClose()) && RAPIsAutosaveActive()) {
    if (!owner || owner->MayAskOnClose()) {
      // What the save tells in a notice (a picture it could not write) is read after the end.
      if (owner) owner->NoticesOutliveTheEnd();
      KeepTheWorld(info, display);
    } else if (!OwnFile(display).empty()) {
      // A signal ended the program: nobody is asked, and a save that fails says why on stderr.
      DKSaveWorld(info, display, DKSaveFailureTold::kOnStderr);
    } else {
      // Only the Save As box could keep it, which nobody may answer after a signal.
      TellNotSavedAtSignal(info, display);
    }
  }
  RAPTerminate();
}
