/*
 * Maps message numbers to the texts the normaliser shows in its boxes, file filters and log. The
 * table is built on the first call and kept, and each later call is a single lookup in it.
 */
#include "packerstrings.h"

#include <map>

namespace worldpacker {

// The pointer refers to a string literal, so it stays valid for the whole program and must not be
// freed. Each number may appear once in the table, since a map keeps one entry per key. The load,
// copy and convert failures end in a line break because the dialog appends the path or the
// builder's comment there.
const char* PackerText(int number) {
  static const std::map<int, const char*> kTexts = {
      {kStrWorldFilter, "Talvo World Files (*.rwq)"},
      {kStrLoadError, "Load ERROR"},
      {kStrNotAWorld, "The file is not a valid RWQ file"},
      {kStrNoFile, "Please select a Talvo World file"},
      {kStrSelectTitle, "Select RWQ File"},
      {kStrCopyError, "Copy ERROR"},
      {kStrLoadFirst, "Please load your World file."},
      {kStrNoTarget, "Please select a World file to convert."},
      {kStrConversionError, "Conversion ERROR"},
      {kStrConvertLoadFirst, "Please load your World file."},
      {kStrGroupFilter, "Talvo Group Files (*.riq)"},
      {kStrBothFilter, "Talvo World and Group Files (*.rwq,*.riq)"},
      {kStrCannotCreateFolder, "ERROR: Cannot create new folder.\nPlease check available space and user privileges."},
      {kStrSaveError, "Save ERROR"},
      {kStrCannotSave, "Cannot save to disk.  Please check available disk space.\n"},
      {kStrCannotLoad, "Cannot load file. It may be corrupted.\n"},
      {kStrCannotCopy, "Cannot copy file. Check it is readable and that you have enough disk space.\n"},
      {kStrCannotConvert, "Cannot convert file. Check it is usable and has not become corrupted.\n"},
      {kStrComplete,
       "Normalization is complete.\n\nWARNING: Do not run this world until\nyou have copied it to the target "
       "computer.\nRunning it *undoes* some of the normalization."},
      {kStrNormalize, "Normalize"},
      {kStrChooseTitle, "Choose a Talvo World or Group to normalise. "},
      {kStrStartError, "Error Starting the Talvo Normalizer"},
      {kStrNotInstalled, "Talvo is not properly installed.  Please re-install."},
      {kStrNoMemory, "There is not enough System Memory.\nShut down some applications and try again."},
      {kStrAlreadyNormalised,
       "The file you have selected is already normalized\nPlease select another, or save this world once "
       "from\nwithin Talvo to undo normalization."},
  };
  // An unknown number gives an empty string, not null, so callers can build a std::string from the
  // result without testing it.
  const auto found = kTexts.find(number);
  return found == kTexts.end() ? "" : found->second;
}

}  // namespace worldpacker
