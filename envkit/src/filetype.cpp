/*
 * Keeps the settings of one file type as fixed-width texts and two numbers, where an empty text or
 * FT_UNSET means not set. Setters and getters share small helpers that cut texts to fit and answer
 * 0 for an unset field. A record can be laid over an item, where its set fields alone replace the
 * item's, or be filled from an item, where empty values replace old ones too. The tag lookup turns
 * the start of a settings line into a code.
 */
#include "envkit/filetype.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "corekit/texthelp.h"
#include "recordkit/itemprop.h"

namespace {

// N is deduced from the array, so each field brings its own limit, and N - 1 leaves room for the
// terminator. Null is refused and keeps the old text, while an empty string is accepted and makes
// the field unset.
template <size_t N>
int SetText(char (&field)[N], const char* text) {
  if (!text) return 0;
  RUSafeStrncpy(field, text, static_cast<int>(N - 1));
  return 1;
}

// The size of out is not known here: it must hold as many bytes as the field. For an unset field
// out is not touched, so a caller has to check the result before reading it.
template <size_t N>
int GetText(const char (&field)[N], char* out) {
  if (!out || !field[0]) return 0;
  size_t len = strnlen(field, N - 1);
  std::memcpy(out, field, len);
  out[len] = '\0';
  return 1;
}

// There is no range check. Storing FT_UNSET clears the number, as GetNumber then answers 0.
int SetNumber(int& field, int value) {
  field = value;
  return 1;
}

int GetNumber(int field, int* out) {
  if (!out || field == FT_UNSET) return 0;
  *out = field;
  return 1;
}

// Copies a text field of one record into one of another, cut to fit (an item's command line and
// icon index are shorter than a type's).
template <size_t N, size_t M>
void CopyField(char (&to)[N], const char (&from)[M]) {
  // The two arrays may differ in size, so reading is bounded by M and writing by N: a
  // ten-character text going into a field of 8 bytes keeps at most seven characters.
  std::string text(from, strnlen(from, M - 1));
  RUSafeStrncpy(to, text.c_str(), static_cast<int>(N - 1));
}

// Copies only a set field, leaving the other record's field as it was.
template <size_t N, size_t M>
void CopyIfSet(char (&to)[N], const char (&from)[M]) {
  if (from[0]) CopyField(to, from);
}

// This overload lets numbers and texts be merged by the same call; an int argument cannot match
// the array template.
void CopyIfSet(int& to, int from) {
  if (from != FT_UNSET) to = from;
}

// The tags of a ".rft" block in the order of their codes.
constexpr const char* kTags[] = {"[TYP]", "[END]", "[CMD]", "[EXC]", "[DIR]", "[EVA]", "[USH]", "[SHP]",
                                 "[TXT]", "[ICO]", "[TIL]", "[FOO]", "[SND]", "[COL]", "[OPN]", "[DEL]"};

}  // namespace

int CRFileType::FTInitialise() {
  // Clearing the first byte is enough, because the getters and CopyIfSet test just that byte to
  // tell whether a text is set.
  for (char* text : {fileType, fileEnding, executable, commandLine, workingDir, oxelFile, unSelectedShape,
                     selectedShape, texture, iconIndex, selectedSound, collideSound, openSound, deleteSound})
    text[0] = '\0';
  footPrintDisabled = FT_UNSET;
  tiling = FT_UNSET;
  return 1;
}

int CRFileType::FTTerminate() { return 1; }

int CRFileType::FTSetFileType(const char* text) { return SetText(fileType, text); }
int CRFileType::FTSetFileEnding(const char* text) { return SetText(fileEnding, text); }
int CRFileType::FTSetExecutable(const char* text) { return SetText(executable, text); }
int CRFileType::FTSetCommandLine(const char* text) { return SetText(commandLine, text); }
int CRFileType::FTSetWorkingDir(const char* text) { return SetText(workingDir, text); }
int CRFileType::FTSetOXELFile(const char* text) { return SetText(oxelFile, text); }
int CRFileType::FTSetUnSelectedShape(const char* text) { return SetText(unSelectedShape, text); }
int CRFileType::FTSetSelectedShape(const char* text) { return SetText(selectedShape, text); }
int CRFileType::FTSetTexture(const char* text) { return SetText(texture, text); }
int CRFileType::FTSetIconIndex(const char* text) { return SetText(iconIndex, text); }
int CRFileType::FTSetSelectedSound(const char* text) { return SetText(selectedSound, text); }
int CRFileType::FTSetCollideSound(const char* text) { return SetText(collideSound, text); }
int CRFileType::FTSetOpenSound(const char* text) { return SetText(openSound, text); }
int CRFileType::FTSetDeleteSound(const char* text) { return SetText(deleteSound, text); }
int CRFileType::FTSetFootPrintDisabled(int value) { return SetNumber(footPrintDisabled, value); }
int CRFileType::FTSetTiling(int value) { return SetNumber(tiling, value); }

int CRFileType::FTGetFileType(char* out) const { return GetText(fileType, out); }
int CRFileType::FTGetFileEnding(char* out) const { return GetText(fileEnding, out); }
int CRFileType::FTGetExecutable(char* out) const { return GetText(executable, out); }
int CRFileType::FTGetCommandLine(char* out) const { return GetText(commandLine, out); }
int CRFileType::FTGetWorkingDir(char* out) const { return GetText(workingDir, out); }
int CRFileType::FTGetOXELFile(char* out) const { return GetText(oxelFile, out); }
int CRFileType::FTGetUnSelectedShape(char* out) const { return GetText(unSelectedShape, out); }
int CRFileType::FTGetSelectedShape(char* out) const { return GetText(selectedShape, out); }
int CRFileType::FTGetTexture(char* out) const { return GetText(texture, out); }
int CRFileType::FTGetIconIndex(char* out) const { return GetText(iconIndex, out); }
int CRFileType::FTGetSelectedSound(char* out) const { return GetText(selectedSound, out); }
int CRFileType::FTGetCollideSound(char* out) const { return GetText(collideSound, out); }
int CRFileType::FTGetOpenSound(char* out) const { return GetText(openSound, out); }
int CRFileType::FTGetDeleteSound(char* out) const { return GetText(deleteSound, out); }
int CRFileType::FTGetFootPrintDisabled(int* value) const { return GetNumber(footPrintDisabled, value); }
int CRFileType::FTGetTiling(int* value) const { return GetNumber(tiling, value); }

int CRFileType::FTCopyFrom(const CRFileType* other) {
  if (!other) return 0;
  // This replaces the whole record, unlike the merge in FTType2Prop: a text set here but empty in
  // other ends up empty.
  if (other != this) *this = *other;  // unset fields are unset in both
  return 1;
}

// The code is the tag's index in kTags, so "[CMD] view" gives 2 and "[DEL]" gives 15; reordering
// the table changes the codes. The five characters must open the line in exactly this case, as a
// leading blank prevents a match. Without a match, code keeps its value.
int CRFileType::FTIsFileTypeTag(const char* line, int* code) {
  if (!line) return 0;
  for (int i = 0; i < static_cast<int>(std::size(kTags)); ++i) {
    if (std::strncmp(line, kTags[i], 5) == 0) {
      if (code) *code = i;
      return 1;
    }
  }
  return 0;
}

// Lays the type over the item, which keeps its own value wherever the type has none. The file
// ending and the executable are not passed on.
int CRFileType::FTType2Prop(CItemProp* item) const {
  if (!item) return 0;
  CopyIfSet(item->iconType, fileType);
  CopyIfSet(item->command, commandLine);
  CopyIfSet(item->statementFile, oxelFile);
  CopyIfSet(item->selectedShapeFile, selectedShape);
  CopyIfSet(item->workingFolder, workingDir);
  // With no texture in the type, the item keeps its own texture, icon index and tiling, even when
  // the type has the latter two set.
  if (texture[0]) {
    // The icon index and tiling describe how the texture is cut and laid, so they go with it.
    CopyField(item->textureFile, texture);
    CopyIfSet(item->iconIndex, iconIndex);
    CopyIfSet(item->tileAcross, tiling);
  }
  CopyIfSet(item->footprintDetail, footPrintDisabled);
  CopyIfSet(item->shapeFile, unSelectedShape);
  CopyIfSet(item->collisionSound, collideSound);
  CopyIfSet(item->selectionSound, selectedSound);
  CopyIfSet(item->openingSound, openSound);
  CopyIfSet(item->deletionSound, deleteSound);
  return 1;
}

// The reverse of FTType2Prop, but not a merge: an item without an opening sound clears the type's.
// The file ending and the executable are not touched, so they keep what they held before.
int CRFileType::FTProp2Type(const CItemProp* item) {
  if (!item) return 0;
  CopyField(fileType, item->iconType);
  CopyField(commandLine, item->command);
  CopyField(oxelFile, item->statementFile);
  CopyField(selectedShape, item->selectedShapeFile);
  CopyField(workingDir, item->workingFolder);
  CopyField(texture, item->textureFile);
  // Taken even when the item has no texture, although FTType2Prop would then not hand it back.
  CopyField(iconIndex, item->iconIndex);
  // Both numbers are taken as they are, so an item value equal to FT_UNSET leaves the type's
  // number unset.
  tiling = item->tileAcross;
  footPrintDisabled = item->footprintDetail;
  CopyField(unSelectedShape, item->shapeFile);
  CopyField(collideSound, item->collisionSound);
  CopyField(selectedSound, item->selectionSound);
  CopyField(openSound, item->openingSound);
  CopyField(deleteSound, item->deletionSound);
  return 1;
}
