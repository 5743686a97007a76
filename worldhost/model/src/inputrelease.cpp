// Letting go of the input item: an item about to be deleted or deselected must not stay the
// engine's input item, so the rooms release it without reaching for the recorder's controls.
#include "corekit/recordedinput.h"
#include "engine.h"
#include "worldhost/item.h"
#include "worldhost/recording.h"

int RAPReleaseInputItem(CRItem* item) {
  CRItem*& input = WHState().inputItem;
  if (!input) return 1;
  if (item ? item != input : input->ITIsTheUser()) return 1;
  CRInputRecord* recorder = input->inputRecorder.get();
  // Forgotten even without a recorder: the item is about to go, and the engine must not keep it.
  input = nullptr;
  return recorder ? recorder->IRTerminate() : 0;
}
