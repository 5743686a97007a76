// The statement editor's string table: message-box titles and texts, browse-filter labels, by
// number. Every message of the editor and of its AT dialog is a pair of these.
#pragma once

#include <string>

namespace oxelpad {

enum StringId : int {
  kStrCannotRead = 102,          // the file cannot be read whole
  kStrLoadTitle = 103,
  kStrOxelFilter = 104,          // "OXEL files (*.rvc)"
  kStrEditRowTitle = 105,
  kStrEditRowNoPick = 106,
  kStrSaveAsFilter = 107,        // "OXEL files (*.rvc)|*.rvc||"
  kStrReplaceTitle = 111,
  kStrReplaceNoSelection = 112,
  kStrUseInsertFirst = 113,
  kStrInsertTitle = 114,
  kStrInsertNoSelection = 115,
  kStrAppendTitle = 116,
  kStrAppendNoSelection = 117,
  kStrDeleteTitle = 118,
  kStrDeleteNoSelection = 119,
  kStrNothingToDelete = 120,
  kStrValidateTitle = 121,
  kStrRowOrder = 122,
  kStrNoRows = 123,
  kStrFirstRow = 124,
  kStrOrderOk = 125,
  kStrInWithoutEvent = 126,
  kStrInListWithoutReturn = 127,
  kStrFirstInOnlyReturns = 128,
  kStrLastInWithoutReturn = 129,
  kStrRowInvalid = 130,
  kStrCalledTwice = 131,
  kStrChooseFileTitle = 136,
  kStrChooseActionFileTitle = 137,
  kStrSoundFilter = 138,
  kStrShapeFilter = 139,
  kStrWorldFilter = 140,
  kStrProgramFilter = 141,
  kStrAtValidateTitle = 142,
  kStrAtOk = 143,
  kStrAtAllAbove = 145,
  kStrAtKind = 146,
  kStrAtOnceBelow = 147,
  kStrLeaveTitle = 148,
  kStrCannotSave = 149,
  kStrDidNotSave = 150,
  kStrUnappliedRow = 151,
  kStrSavingTitle = 152,
  kStrRecordingFilter = 153,
  kStrAviFilter = 154,
};

// The text of a string; "" for a number the table does not hold.
const char* String(int id);

}  // namespace oxelpad
