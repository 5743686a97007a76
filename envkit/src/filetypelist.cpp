// File-type list files: a block "[FTLS]", one tagged line for each field that is set, "[SLTF]",
// for every type in list order. Written with CR LF, read with CR LF or LF.
#include "envkit/filetypelist.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "corekit/filetypes.h"
#include "corekit/genlist.h"
#include "corekit/linereader.h"
#include "corekit/pathtokens.h"
#include "corekit/ravbuilder.h"
#include "corekit/segments.h"
#include "corekit/statementnorm.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "corekit/vgen.h"
#include "envkit/filetype.h"
#include "envkit/installdirs.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"
#include "recordkit/itemprop.h"
#include "groupfiles.h"

namespace {

// Keeps an owned, ordered list of file types and moves it between memory and a tagged text file.
// One table of fields drives both directions: saving walks it to write a line for each field that
// is set, loading uses a tag's code as an index into it to find the setter. Two flags add a
// conversion step, which on saving gathers the named files beside the list and writes paths with
// tokens, and on loading expands such paths against the list's folder. The finders then look types
// up by path, ending or name and hand out pointers the list still owns.
constinit envkit::GroupFileNormaliser g_groupFiles = nullptr;

// A longer line is read in pieces, each a line of its own.
constexpr corekit::LinePolicy kLines{291, corekit::LongLine::Split};

// How a field's value is treated when the list is made self-contained or expanded.
enum class Kind { Plain, Command, Folder, File };

// The getters answer 0 for a field that is not set, which leaves its line out of the block. Rows
// with null get and set are numbers and must be handled by code before either pointer is called.
struct Field {
  const char* tag;
  int (CRFileType::*get)(char*) const;
  int (CRFileType::*set)(const char*);
  Kind kind;
};

// In the order of the tag codes and of the lines of a block; tiling and footprint are numbers.
constexpr Field kFields[] = {
    {"[TYP]", &CRFileType::FTGetFileType, &CRFileType::FTSetFileType, Kind::Plain},
    {"[END]", &CRFileType::FTGetFileEnding, &CRFileType::FTSetFileEnding, Kind::Plain},
    {"[CMD]", &CRFileType::FTGetCommandLine, &CRFileType::FTSetCommandLine, Kind::Command},
    {"[EXC]", &CRFileType::FTGetExecutable, &CRFileType::FTSetExecutable, Kind::Folder},
    {"[DIR]", &CRFileType::FTGetWorkingDir, &CRFileType::FTSetWorkingDir, Kind::Folder},
    {"[EVA]", &CRFileType::FTGetOXELFile, &CRFileType::FTSetOXELFile, Kind::File},
    {"[USH]", &CRFileType::FTGetUnSelectedShape, &CRFileType::FTSetUnSelectedShape, Kind::File},
    {"[SHP]", &CRFileType::FTGetSelectedShape, &CRFileType::FTSetSelectedShape, Kind::File},
    {"[TXT]", &CRFileType::FTGetTexture, &CRFileType::FTSetTexture, Kind::File},
    {"[ICO]", &CRFileType::FTGetIconIndex, &CRFileType::FTSetIconIndex, Kind::Plain},
    {"[TIL]", nullptr, nullptr, Kind::Plain},
    {"[FOO]", nullptr, nullptr, Kind::Plain},
    {"[SND]", &CRFileType::FTGetSelectedSound, &CRFileType::FTSetSelectedSound, Kind::File},
    {"[COL]", &CRFileType::FTGetCollideSound, &CRFileType::FTSetCollideSound, Kind::File},
    {"[OPN]", &CRFileType::FTGetOpenSound, &CRFileType::FTSetOpenSound, Kind::File},
    {"[DEL]", &CRFileType::FTGetDeleteSound, &CRFileType::FTSetDeleteSound, Kind::File},
};
// These two are row indexes into kFields, counted from 0: [TYP] is 0, [ICO] is 9, [TIL] is 10 and
// [FOO] is 11. Adding or moving a row above them means changing both.
constexpr int kTiling = 10;
constexpr int kFootprint = 11;

// Call it only with kTiling or kFootprint: any other code reads the footprint flag.
int GetNumber(const CRFileType* type, int code, int* value) {
  return code == kTiling ? type->FTGetTiling(value) : type->FTGetFootPrintDisabled(value);
}

// Copies value into target and points it at the copy; false when the copy failed. Paths left
// alone by the copy (a token, a program) stay as they are.
bool CopyInto(char* value, const char* target) {
  // Starts empty so that a copy which succeeds without writing a path can be told from one that
  // did.
  char copied[RU_MAX_PATH + 1] = "";
  if (!RUCopyToTarget(value, target, copied)) return false;
  // Copies the whole buffer, not just the text, so value must have room for RU_MAX_PATH + 1
  // characters.
  if (copied[0]) std::memcpy(value, copied, sizeof copied);
  return true;
}

// Makes a file a type names part of the list's folder: copied there with what it names, and
// written with a token. false when a step failed (value then holds what was reached).
bool NormaliseFile(char* value, const char* target) {
  // A value with a token has been made self-contained before.
  if (RUIsVariablised(value)) return true;
  // The order within each chain matters. The copy comes first and moves value to the new file, so
  // the steps on the file's contents work on the copy and not on the user's original. Turning
  // value itself into a token path comes last, because the steps before it still need the real
  // path.
  switch (RUGetFileType(value)) {
    case RFT_ICON:
    case RFT_BITMAP:
    case RFT_SOUND:
      return CopyInto(value, target) && RUConvertToRelative(value);
    case RFT_TEXTURELIST:
      return CopyInto(value, target) && RUCopyANBFileParts(value, target) &&
             RUConvertANBToRelative(value) && RUConvertToRelative(value);
    case RFT_SHAPE:
      return CopyInto(value, target) && RUCopyRSFFileParts(value, target) &&
             RUConvertRSFToRelative(value) && RUConvertToRelative(value);
    case RFT_STATEMENTS:
      return CopyInto(value, target) && RUCopyRCVFileParts(value) && RUConvertRCVToRelative(value) &&
             RUConvertToRelative(value);
    case RFT_ITEM: {
      // The group file is normalised from where it lies into the list's folder, so that no file
      // is ever normalised in place of itself.
      char leaf[RU_MAX_PATH + 1];
      const envkit::GroupFileNormaliser normalise = envkit::GroupFiles();
      // With no normaliser registered a group file counts as a failed step, and value keeps its
      // original path.
      if (!normalise || !RUGetLastPathElement(leaf, value) || !normalise(value, target)) return false;
      // Joined without a separator, so target has to end in one.
      const std::string output = std::string(target) + leaf;
      if (output.size() > RU_MAX_PATH) return false;
      std::memcpy(value, output.c_str(), output.size() + 1);
      return RUConvertToRelative(value);
    }
    case RFT_PROGRAM:
    case RFT_DLL:
    case RFT_CONTROLPANEL:
    case RFT_WORLD:
      // Programs and worlds are not copied; only a known folder at hand in the path is replaced,
      // and the result counts as success either way.
      RUSubstitute4Directory(value);
      return true;
    default:
      return true;
  }
}

// Expands a value read from a self-contained list against the list's folder.
void ExpandFile(char* value, const char* folder) {
  // The path is expanded before the file's contents, since the second step has to find the file.
  // Everything else, group files included, has only its own path expanded.
  switch (RUGetFileType(value)) {
    case RFT_TEXTURELIST:
      RUSubstitute4Variable(value, RU_TOKEN_WORLDDIR, folder);
      RUDeRelativiseANB(value, RU_TOKEN_WORLDDIR, folder);
      break;
    case RFT_SHAPE:
      RUSubstitute4Variable(value, RU_TOKEN_WORLDDIR, folder);
      RUDeRelativiseRSF(folder, value);
      break;
    case RFT_STATEMENTS:
      RUSubstitute4Variable(value, RU_TOKEN_WORLDDIR, folder);
      RUDeRelativiseRCV(value);
      break;
    default:
      RUSubstitute4Variable(value, RU_TOKEN_WORLDDIR, folder);
      break;
  }
}

bool WriteLine(FILE* f, const std::string& line) {
  return std::fputs(line.c_str(), f) >= 0 && std::fputs("\r\n", f) >= 0;
}

}  // namespace

// Passing null takes the normaliser out again; a normalising save that meets a group file then
// returns 0.
void envkit::SetGroupFileNormaliser(GroupFileNormaliser normaliser) { g_groupFiles = normaliser; }

envkit::GroupFileNormaliser envkit::GroupFiles() { return g_groupFiles; }

// Sets types to null without deleting a list already held, so an object in use needs
// FLDeleteAllFileTypes first.
int CRFileTypeList::FLInitialise() {
  listFile[0] = '\0';
  expandOnLoad = 0;
  normaliseOnSave = 0;
  types = nullptr;
  RSSetNormalisationVariables();
  return 1;
}

// Drops all types held so far and starts an empty list. FLAddFileType fails until this has run.
int CRFileTypeList::FLPrepare() {
  FLDeleteAllFileTypes();
  types = new (std::nothrow) CRGenList;
  if (!types) return 0;
  types->GLInitialise();
  return 1;
}

// On 1 the list owns type and will delete it; on 0 the caller still owns it.
int CRFileTypeList::FLAddFileType(CRFileType* type) {
  return types && type && types->GLAdd(type, nullptr) ? 1 : 0;
}

// Pointers handed out earlier are invalid afterwards. Having no list counts as success.
int CRFileTypeList::FLDeleteAllFileTypes() {
  if (!types) return 1;
  CRFileType* type = nullptr;
  for (int more = types->GLFirst(&type); more; more = types->GLNext(&type)) delete type;
  delete types;
  types = nullptr;
  return 1;
}

// A 0 does not mean the file is unchanged. An empty list, for example, writes no block, still
// commits, and returns 0 because blocks is 0; a file that could not be gathered also gives 0 after
// the list has been replaced.
int CRFileTypeList::FLSaveFileTypeList(const char* path) {
  if (!types || !path || !path[0]) return 0;
  RUSafeStrncpy(listFile, path, RU_MAX_PATH);
  platform::sys::ReplaceFile out;
  if (!out.Open(path, false)) return 0;
  char target[RU_MAX_PATH + 1];
  RUGetPathFromFile(target, path);
  // A bare file name has no folder part. The slash is needed because leaf names are appended
  // directly: "a" becomes "./a".
  if (!target[0]) RUSafeStrncpy(target, "./", RU_MAX_PATH);

  int blocks = 0;
  bool written = true;
  // Kept apart from written: a failed gathering does not stop the save, and the value is written
  // as far as it got.
  bool gathered = true;
  CRFileType* type = nullptr;
  for (int more = types->GLFirst(&type); more && written; more = types->GLNext(&type)) {
    written = WriteLine(out.File(), "[FTLS]");
    for (int code = 0; written && code < static_cast<int>(std::size(kFields)); ++code) {
      const Field& f = kFields[code];
      char segment[FT_COMMAND + 32];
      int length = 0;
      if (!f.get) {
        int value = 0;
        if (!GetNumber(type, code, &value)) continue;
        RUMkNumSegment(segment, f.tag, value, &length);
      } else {
        char value[FT_COMMAND] = "";
        if (!(type->*f.get)(value)) continue;
        // The value is converted in the buffer; the type keeps its own.
        if (normaliseOnSave && (f.kind == Kind::Command || f.kind == Kind::Folder))
          RUSubstitute4Directory(value);
        else if (normaliseOnSave && f.kind == Kind::File && !NormaliseFile(value, target))
          gathered = false;
        RUMkLineSegment(segment, f.tag, value, &length);
      }
      written = WriteLine(out.File(), segment);
    }
    written = written && WriteLine(out.File(), "[SLTF]");
    if (written) ++blocks;
  }
  // A list that could not be written whole never replaces the file.
  if (!written || !out.Commit()) return 0;
  return blocks > 0 && gathered ? 1 : 0;
}

// The old types are dropped before path is even checked, so a failed load leaves an empty or
// partly filled list, never the previous one. listFile changes only once the whole file has been
// read.
int CRFileTypeList::FLLoadFileTypeList(const char* path) {
  if (!FLPrepare() || !path || !path[0]) return 0;
  FILE* in = platform::sys::OpenFile(path, "rb");
  if (!in) return 0;
  std::string text;
  CRFileType* open = nullptr;
  int result = 1;
  while (result && corekit::ReadTextLine(in, text, kLines)) {
    const char* line = text.c_str();
    if (!open) {
      // Lines outside a block are skipped. Only the first six characters count, so text after the
      // tag does no harm.
      if (std::strncmp(line, "[FTLS]", 6) != 0) continue;
      open = new (std::nothrow) CRFileType;
      if (!open) result = 0;
      else open->FTInitialise();
      continue;
    }
    if (std::strncmp(line, "[SLTF]", 6) == 0) {
      if (!FLAddFileType(open)) {
        delete open;
        result = 0;
      }
      // The list owns the type now, or it has been deleted; clearing open keeps the delete after
      // the loop from freeing it twice.
      open = nullptr;
      continue;
    }
    int code = 0;
    char value[RU_MAX_PATH + 1];
    // The tag test must come first, since it sets the code that indexes kFields. Lines with an
    // unknown tag are skipped, not treated as errors.
    if (!CRFileType::FTIsFileTypeTag(line, &code) ||
        !RUExtractField(kFields[code].tag, line, value, RU_MAX_PATH))
      continue;
    // These rows have no setter, so they must not reach the call through the table below.
    if (code == kTiling || code == kFootprint) {
      int number = 0;
      if (!RUSafeATOI(value, &number)) continue;
      if (code == kTiling) open->FTSetTiling(number);
      else open->FTSetFootPrintDisabled(number);
    } else {
      (open->*kFields[code].set)(value);
    }
  }
  delete open;  // a block still open at the end is dropped
  std::fclose(in);
  if (!result) return 0;
  RUSafeStrncpy(listFile, path, RU_MAX_PATH);
  if (!expandOnLoad) return 1;
  char folder[RU_MAX_PATH + 1];
  RUGetPathFromFile(folder, path);
  CRFileType* type = nullptr;
  for (int more = types->GLFirst(&type); more; more = types->GLNext(&type)) {
    for (const Field& f : kFields) {
      char value[FT_COMMAND] = "";
      // The kind test comes first because it also keeps out the number rows, whose getter is null.
      // Commands stay as they were read.
      if (!(f.kind == Kind::Folder || f.kind == Kind::File) || !(type->*f.get)(value)) continue;
      ExpandFile(value, folder);
      (type->*f.set)(value);
    }
  }
  return 1;
}

// The longest matching ending wins: for "a.tar.gz", ".gz" sets bestLength to 3 and ".tar.gz" with
// 7 then replaces it. Of equally long matches the first in the list stays, and an empty ending
// never matches.
int CRFileTypeList::FLFindFileMatch(const char* path, CRFileType** type) {
  if (!types || !path || !type) return 0;
  const size_t pathLength = std::strlen(path);
  CRFileType* best = nullptr;
  size_t bestLength = 0;
  CRFileType* t = nullptr;
  for (int more = types->GLFirst(&t); more; more = types->GLNext(&t)) {
    char ending[FT_TEXT];
    if (!t->FTGetFileEnding(ending)) continue;
    const size_t n = std::strlen(ending);
    // The first test keeps the pointer below from falling before the start of path.
    if (n > pathLength || n <= bestLength) continue;
    // Nonzero means equal here, the reverse of strcmp.
    if (RUstrNIcmp(path + pathLength - n, ending, static_cast<int>(n))) {
      best = t;
      bestLength = n;
    }
  }
  if (!best) return 0;
  *type = best;
  return 1;
}

// Compares exactly, case included, and does not stop at a match, so the last of several equal
// endings is returned. FLFindFileType returns the first.
int CRFileTypeList::FLFindFileEnding(const char* ending, CRFileType** type) {
  if (!types || !ending || !type) return 0;
  CRFileType* found = nullptr;
  CRFileType* t = nullptr;
  for (int more = types->GLFirst(&t); more; more = types->GLNext(&t)) {
    char text[FT_TEXT];
    if (t->FTGetFileEnding(text) && std::strcmp(text, ending) == 0) found = t;
  }
  if (!found) return 0;
  *type = found;
  return 1;
}

int CRFileTypeList::FLFindFileType(const char* name, CRFileType** type) {
  if (!types || !name || !type) return 0;
  CRFileType* t = nullptr;
  for (int more = types->GLFirst(&t); more; more = types->GLNext(&t)) {
    char text[FT_TEXT];
    if (t->FTGetFileType(text) && std::strcmp(text, name) == 0) {
      *type = t;
      return 1;
    }
  }
  return 0;
}

int CRFileTypeList::FLGetFirstFileType(CRFileType** type) {
  return types && type ? types->GLFirst(type) : 0;
}

int CRFileTypeList::FLGetNextFileType(CRFileType** type) {
  return types && type ? types->GLNext(type) : 0;
}

// The type leaves the list before it is deleted, so the list never holds a dangling pointer.
int CRFileTypeList::FLDeleteFileType(const char* name) {
  CRFileType* type = nullptr;
  if (!FLFindFileType(name, &type) || !types->GLRemoveFromList(type)) return 0;
  delete type;
  return 1;
}

// Adds only types whose ending is not present yet; existing ones are never overwritten. Copies
// just added are seen too, so of two loaded types with the same ending the first is taken. A
// failure midway returns 0 but keeps the types already added.
int CRFileTypeList::FLLoadNewTypesFrom(const char* path) {
  CRFileTypeList other;
  other.FLInitialise();
  if (!other.FLPrepare()) return 0;
  other.FLSetDeRelativiseOnLoad(expandOnLoad);
  other.FLSetNormaliseOnSave(normaliseOnSave);
  CRFileType* type = nullptr;
  if (!other.FLLoadFileTypeList(path) || !other.FLGetFirstFileType(&type)) return 0;
  if (!types && !FLPrepare()) return 0;
  // Starts with 1 because FLGetFirstFileType above has already fetched the first type.
  for (int more = 1; more; more = other.FLGetNextFileType(&type)) {
    char ending[FT_TEXT];
    CRFileType* present = nullptr;
    if (!type->FTGetFileEnding(ending) || FLFindFileEnding(ending, &present)) continue;
    auto* copy = new (std::nothrow) CRFileType;
    if (!copy) return 0;
    copy->FTInitialise();
    copy->FTCopyFrom(type);
    if (!FLAddFileType(copy)) {
      delete copy;
      return 0;
    }
  }
  return 1;
}

// Takes effect at the next load; types already in the list are not expanded.
int CRFileTypeList::FLSetDeRelativiseOnLoad(int flag) {
  expandOnLoad = flag;
  return 1;
}

int CRFileTypeList::FLSetNormaliseOnSave(int flag) {
  normaliseOnSave = flag;
  return 1;
}

// Returns 0 when the item has no target or no ending matches it, otherwise whatever FTType2Prop
// reports.
int CRFileTypeList::FLMatchFillItemProp(CItemProp* item) {
  CRFileType* type = nullptr;
  if (!item || !item->target[0] || !FLFindFileMatch(item->target, &type)) return 0;
  return type->FTType2Prop(item);
}
