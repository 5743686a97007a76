// What the engine keeps of the helper programs it started: one entry per request whose answer it
// still expects, kept for the whole process (answers may arrive across reloads), the title-tip font
// handed to the item wizards, and whether a wait for outstanding requests goes on.
#pragma once

#include <string>
#include <vector>

#include "corekit/limits.h"

struct WHHelperRequest {
  std::string file;      // the request file; also the text of its channel slot
  std::string task;      // the task word posted with it
  int handle = 0;        // the host's handle of the helper
  bool ended = false;    // the helper has ended; an answer may still wait in its slot
  std::string wallList;  // "NEWSPACESMITH": the wall-list file the engine named in [JWL]
};

struct WHHelperState {
  std::vector<WHHelperRequest> requests;
  char titleTipFont[RU_MAX_PATH + 1] = "";  // remembered from the icon wizard's last answer
  bool waiting = false;                     // RAPWaitForSubTaskCompletion armed
};

WHHelperState& WHHelpers();

// Takes the request posted with file out of the list into out; false when it is not one of ours.
bool WHTakeHelperRequest(const char* file, WHHelperRequest* out);

// Frees the slot of a request that will not be answered: withdraws it, lowers the pending count
// and deletes its request file (and its wall-list file). false when the slot was not posted or
// taken any more (an answer waits in it).
bool WHWithdrawRequest(const WHHelperRequest& request);

// Deletes a wall list written for a new-room request, and the world forgets it.
void WHDeleteWallList(const std::string& path);
