// Input recording and playback: the inputs fed to the input item are stored in a recording file
// and fed back from it later, one entry a tick.
#include <cstdio>
#include <memory>

#include "corekit/recordedinput.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "inputitem.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"
#include "texts.h"
#include "wizrequests.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "worldhost/world.h"

namespace {

CRInputRecord* RecorderOf(CRItem* item) { return item ? item->inputRecorder.get() : nullptr; }

CRInputRecord* InputRecorder() { return RecorderOf(WHState().inputItem); }

// The item's recorder stopped, or a new one made for it: ready to store or play.
int PrepareRecorder(CRItem* item) {
  if (item->inputRecorder) return item->inputRecorder->IRTerminate();
  auto recorder = std::make_unique<CRInputRecord>();
  const int result = recorder->IRInitialise();
  item->inputRecorder = std::move(recorder);
  return result;
}

// Makes item the input item; a different one before it stops first.
void TakeAsInputItem(CRItem* item) {
  CRItem*& input = WHState().inputItem;
  if (input && input != item)
    if (CRInputRecord* recorder = RecorderOf(input)) recorder->IRTerminate();
  input = item;
}

// Whose inputs a recording stores: the user while input drives the user, else the selected
// item unless it is architecture or fixed; null when recording cannot start.
CRItem* ItemToRecord(CRWorld* world) {
  if (world->WOIsInputTarget(RAP_MODE_TARGET_USER)) return WHState().user;
  CRSector* room = nullptr;
  CRItem* selected = nullptr;
  if (!world->WOGetSelection(&room, &selected) || !selected) return nullptr;
  return selected->ITIsArchitecture() || selected->ITIsFixed() ? nullptr : selected;
}

}  // namespace

int WHRecordInput(int code, int flags, const char* text) {
  CRInputRecord* recorder = InputRecorder();
  if (!recorder) return 0;
  float scale = 1.0f;
  if (CRWorld* world = WHState().world) world->WOGetTravelDistance(&scale);
  return recorder->IRStoreCommand(code, flags, scale, text ? text : "", 0);
}

int WHTakeUserAsInputItem() {
  CRItem* user = WHState().user;
  if (!user) return 0;
  TakeAsInputItem(user);
  return PrepareRecorder(user);
}

int RAPIsRecordingInput() {
  const CRInputRecord* recorder = InputRecorder();
  return recorder && recorder->IRIsStoring() ? 1 : 0;
}

int RAPIsPlaybackInput() {
  const CRInputRecord* recorder = InputRecorder();
  return recorder && recorder->IRIsPlaying() ? 1 : 0;
}

int RAPStartRecordInput() {
  CRWorld* world = WHState().world;
  CRItem* item = world ? ItemToRecord(world) : nullptr;
  if (!item) return 2;
  TakeAsInputItem(item);
  char file[RU_MAX_PATH + 1] = "";
  if (!PrepareRecorder(item) || !RSGetTempName(file) || !item->inputRecorder->IRSetFileName(file, 0)) return 2;
  RAPSetActionMode(RAP_MODE_RECORD_INPUT);
  return 1;
}

int RAPEndRecordInput() {
  int result = 2;
  CRInputRecord* recorder = InputRecorder();
  if (recorder && recorder->IRIsStoring()) {
    char file[CRInputRecord::kMaxName + 1] = "";
    recorder->IRGetFileName(file);
    recorder->IRTerminate();
    WHCopyText(WHState().lastRecording, file);
    WHRequestRecordingFile();
    result = 1;
  }
  RAPSetActionMode(RAP_MODE_NORMAL);
  return result;
}

int WHPlayRecording(const char* file) {
  CRInputRecord* recorder = InputRecorder();
  // A file that cannot be read starts nothing: the recorder stays stopped and the caller hears so.
  if (!recorder || !file || !RUIsFileReadable(file)) return 0;
  return recorder->IRSetFileName(file, 1);
}

int RAPPlayBack(const char* file, int, int) {
  if (!file || !WHTakeUserAsInputItem()) return 2;
  return WHPlayRecording(file) ? 1 : 2;
}

int RAPPlayBack() {
  if (!WHTakeUserAsInputItem()) return 2;
  WHRequestPlayBackFile();
  return 1;
}

int RAPStopPlayback() {
  CRInputRecord* recorder = InputRecorder();
  if (!recorder) return 2;
  recorder->IRTerminate();
  return 1;
}

int RAPTakeLastRecording(char* name) {
  char* last = WHState().lastRecording;
  if (!name || !last[0]) return 0;
  WHCopyOut(name, RU_MAX_PATH + 1, last);
  last[0] = '\0';
  return 1;
}

int WHKeepLastRecording(const char* target) {
  char recording[RU_MAX_PATH + 1] = "";
  if (!target || !RAPTakeLastRecording(recording)) return 0;
  FILE* from = platform::sys::OpenFile(recording, "rb");
  if (!from) return 0;
  platform::sys::ReplaceFile to;
  bool copied = to.Open(target, false);
  char buffer[8192];
  for (size_t n; copied && (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
    copied = std::fwrite(buffer, 1, n, to.File()) == n;
  copied = copied && !std::ferror(from) && to.Commit();
  std::fclose(from);
  if (copied) std::remove(platform::sys::NativePath(recording).c_str());
  return copied ? 1 : 0;
}
