#include "wizrequests.h"

#include "envkit/installdirs.h"
#include "linkbox/linkbox.h"
#include "recordkit/tagfile.h"
#include "report.h"
#include "snapshots.h"
#include "texts.h"

namespace {

enum : unsigned int { kMsgNone = 5, kMsgRoomNotWritten = 82, kMsgChannelFull = 202, kMsgNoTempName = 203 };
enum { kTypeShown = 2 };
constexpr const char* kGatherTask = "GATHERDIALOG";
constexpr const char* kGatherProgram = "iconharvest";

// Posts the request and counts it as outstanding; the file's name goes into file.
bool Post(const char* task, char* file) {
  if (!RSGetTempName(file)) {
    WHSetInfoMessage(kMsgNoTempName);
    return false;
  }
  if (!SMPostRequest(file, task)) {
    WHSetInfoMessage(kMsgChannelFull);
    return false;
  }
  SMAddPending();
  SMFlush();
  return true;
}

}  // namespace

int WIZGatherIcons(const char* folder, int roomId) {
  WHSetInfoType(kTypeShown);
  WHSetInfoMessage(kMsgNone);
  char file[RU_MAX_PATH + 1] = "";
  if (!folder || !Post(kGatherTask, file)) return 0;
  CRoomProp record;
  record.RPInitialise();
  record.RPCopyFrom(&WHSnap().room);
  record.joinMode = 0;
  WHCopyText(record.folder, folder);
  record.roomIndex = roomId;
  if (!FFSaveRoomProp(file, &record)) {
    WHSetInfoMessage(kMsgRoomNotWritten);
    return 0;
  }
  return WHStartHelper(kGatherProgram, {file});
}
