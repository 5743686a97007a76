// The normaliser program's texts, by their numbers in its string table.
#pragma once

namespace worldpacker {

enum PackerString : int {
  kStrWorldFilter = 1,
  kStrLoadError = 2,
  kStrNotAWorld = 3,
  kStrNoFile = 4,
  kStrSelectTitle = 5,
  kStrCopyError = 8,
  kStrLoadFirst = 9,
  kStrNoTarget = 10,
  kStrConversionError = 11,
  kStrConvertLoadFirst = 12,
  kStrGroupFilter = 13,
  kStrBothFilter = 14,
  kStrCannotCreateFolder = 15,
  kStrSaveError = 16,
  kStrCannotSave = 17,
  kStrCannotLoad = 18,
  kStrCannotCopy = 19,
  kStrCannotConvert = 20,
  kStrComplete = 21,
  kStrNormalize = 22,
  kStrChooseTitle = 177,
  kStrStartError = 178,
  kStrNotInstalled = 179,
  kStrNoMemory = 180,
  kStrAlreadyNormalised = 183,
};

// The text of a string; "" for a number it does not have.
const char* PackerText(int number);

}  // namespace worldpacker
