// Picking up helper answers: once per host tick, one answer of a request the engine posted itself
// is read from the channel and applied by its task word; the slots of helpers that ended without
// answering are freed on the way.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "answers.h"
#include "engine.h"
#include "helperstate.h"
#include "linkbox/linkbox.h"
#include "platform/sys/paths.h"
#include "report.h"
#include "snapshots.h"
#include "worldhost/display.h"
#include "worldhost/hosttable.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "worldhost/tick.h"
#include "worldhost/wizards.h"
#include "worldhost/world.h"

namespace {

constexpr char kFinished[] = "SLAVEFINISH";

void DeleteFile(const std::string& path) {
  if (!path.empty()) unlink(platform::sys::NativePath(path).c_str());
}

// Frees the slots of started helpers that have ended without answering.
void WatchHelpers() {
  auto& requests = WHHelpers().requests;
  const RHHostTable& host = RHGetHostTable();
  for (auto it = requests.begin(); it != requests.end();) {
    if (!it->ended && host.helperRunning(host.context, it->handle)) {
      ++it;
      continue;
    }
    it->ended = true;
    // A helper that answered and ended leaves its answer in the slot for the pickup.
    if (WHWithdrawRequest(*it))
      it = requests.erase(it);
    else
      ++it;
  }
}

// Runs the world once after an answer. The run takes the info type back (to none once a frame is
// shown): a failure that the answer left to be shown (a file chosen in the Save As box that did not
// take the world) keeps its type, so that the host's next look shows it.
void RunAfterAnswer() {
  constexpr int kTypeNone = 0, kTypeShown = 2;
  const int pending = WHGetInfoType();
  RAPRunWorld();
  if (pending == kTypeShown && WHGetInfoType() == kTypeNone) WHSetInfoType(pending);
}

// Requests still listed run, or ended with an answer that waits in their slot.
bool AnyOutstanding() { return !WHHelpers().requests.empty(); }

// One waiting answer, or 0. The slot is freed by the read.
int PickUpOne() {
  WHEngineState& state = WHState();
  if (!state.world || !SMHasPending()) return 0;
  char text[SM_TEXT_SIZE] = "", direction[SM_WORD_SIZE] = "", task[SM_WORD_SIZE] = "";
  if (!SMReadAnswer(text, direction, task)) return 0;
  WHHelperRequest request;
  // Only an answer to a request the engine posted for a helper it started is taken; anything
  // else in a slot is dropped, and no file it names is touched.
  if (!WHTakeHelperRequest(text, &request)) return 0;
  if (state.display) state.display->RDSetCursor(RH_CURSOR_WAIT);
  SMRemovePending();
  int result = 0;
  // The task word is the one posted with the request; a slot that came back with another one
  // is not applied.
  if (std::strcmp(direction, kFinished) == 0 && request.task == task) result = WHApplyAnswer(request) == 1 ? 1 : 0;
  // A helper may have changed the file types.
  RAPDropFileTypes();
  RAPLoadFileTypes();
  DeleteFile(request.file);
  WHDeleteWallList(request.wallList);
  if (state.world && state.currentRoom) RunAfterAnswer();
  RAPSendToBack();
  if (state.display) state.display->RDSetCursor(0);
  if (result == 1 && state.currentRoom) WHRefreshSnapshots();
  return result;
}

}  // namespace

WHHelperState& WHHelpers() {
  static WHHelperState helpers;
  return helpers;
}

bool WHTakeHelperRequest(const char* file, WHHelperRequest* out) {
  auto& requests = WHHelpers().requests;
  auto found = std::find_if(requests.begin(), requests.end(),
                            [file](const WHHelperRequest& request) { return file && request.file == file; });
  if (found == requests.end()) return false;
  if (out) *out = *found;
  requests.erase(found);
  return true;
}

bool WHWithdrawRequest(const WHHelperRequest& request) {
  if (!SMWithdrawRequest(request.file.c_str())) return false;
  SMRemovePending();
  SMFlush();
  DeleteFile(request.file);
  WHDeleteWallList(request.wallList);
  return true;
}

void WHDeleteWallList(const std::string& path) {
  if (path.empty()) return;
  if (CRWorld* world = WHState().world) world->WODeleteWallList(path.c_str());
  DeleteFile(path);
}

int RAPProcessPickup() {
  WatchHelpers();
  const int result = PickUpOne();
  WHHelperState& helpers = WHHelpers();
  if (helpers.waiting && !AnyOutstanding()) helpers.waiting = false;
  return result;
}

int RAPWaitForSubTaskCompletion(int /*milliseconds*/) {
  if (!WHState().world) return 2;
  // The host's ticks do the waiting: each pickup checks again, and the wait ends once no started
  // helper runs and no answer of one waits.
  WatchHelpers();
  WHHelpers().waiting = AnyOutstanding();
  return 1;
}

int RAPIsWaitingForSubTasks() { return WHHelpers().waiting ? 1 : 0; }

int RAPCountOutstandingHelpers() { return static_cast<int>(WHHelpers().requests.size()); }
