/*
 * Appends icon entries to a text file, four tagged lines to an entry, and reads them back one at a
 * time. One set of members serves both directions: the setters fill it for GAAppendNewEntry, and
 * GASelectNext overwrites it with the entry it reads, from which the getters copy.
 * GASetDataFileName has to come before either; GASelectFirst then opens the file that GASelectNext
 * reads on from.
 */
#include "recordkit/gather.h"

#include <cstring>
#include <string>

#include "corekit/linereader.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "platform/sys/paths.h"

namespace {

constexpr corekit::LinePolicy kLines{275, corekit::LongLine::Split};  // a longer line comes in pieces

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// The data file is opened in binary mode, so the two-byte line break is written out here.
bool WriteLine(FILE* f, const char* segment, int length) {
  return std::fwrite(segment, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length) &&
         std::fputs("\r\n", f) >= 0;
}

bool WriteText(FILE* f, const char* tag, const char* value) {
  char line[RU_MAX_PATH + 32];
  int written = 0;
  RUMkLineSegment(line, tag, value, &written);
  return WriteLine(f, line, written);
}

}  // namespace

CIconharvest::~CIconharvest() { CloseFile(); }

void CIconharvest::CloseFile() {
  if (file) std::fclose(file);
  file = nullptr;
}

// Clears the data file name as well, so GASetDataFileName has to be called after this, not before.
int CIconharvest::GAInitialise() {
  dataFile[0] = '\0';
  GAInitNewEntry();
  CloseFile();  // a file still open from an earlier reading is closed, not leaked
  return 1;
}

// Leaves a file that is being read open; GAInitialise, GASelectFirst and the destructor close it.
int CIconharvest::GATerminate() { return 1; }

int CIconharvest::GASetDataFileName(const char* path) { return RUSafeStrncpy(dataFile, path ? path : "", RU_MAX_PATH); }

int CIconharvest::GAInitNewEntry() {
  target[0] = iconFile[0] = iconIndex[0] = title[0] = folder[0] = '\0';
  room = -1;
  return 1;
}

int CIconharvest::GASetTargetSectorID(int id) {
  room = id;
  return 1;
}

int CIconharvest::GASetTargetFilePath(const char* path) { return RUSafeStrncpy(target, path ? path : "", RU_MAX_PATH); }

int CIconharvest::GASetIconFilePath(const char* path) { return RUSafeStrncpy(iconFile, path ? path : "", RU_MAX_PATH); }

int CIconharvest::GASetIconIndex(const char* index) { return RUSafeStrncpy(iconIndex, index ? index : "", GA_INDEX_SIZE); }

int CIconharvest::GAAppendNewEntry() {
  if (!dataFile[0]) return 0;
  // Entries are read line by line: a line break inside a field would shift every entry after it.
  if (HasLineBreak(target) || HasLineBreak(iconFile) || HasLineBreak(iconIndex)) return 0;
  FILE* f = std::fopen(platform::sys::NativePath(dataFile).c_str(), "ab");
  if (!f) return 0;
  char id[32];
  int idLength = 0;
  RUMkNumSegment(id, "[IDX]", room, &idLength);
  bool ok = WriteText(f, "[TAR]", target) && WriteLine(f, id, idLength) && WriteText(f, "[IFI]", iconFile) &&
            WriteText(f, "[IFX]", iconIndex);
  // fclose stands first so that it runs even after a failed write; its result counts because
  // buffered bytes may fail only when they are flushed.
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}

int CIconharvest::GASelectFirst() {
  CloseFile();
  if (!dataFile[0]) return 0;
  file = platform::sys::OpenFile(dataFile, "rb");
  if (!file) return 0;
  return GASelectNext();
}

// Clears the entry before reading, so when fewer than four lines are left it returns 0 with the
// texts empty and room at -1.
int CIconharvest::GASelectNext() {
  if (!file) return 0;
  GAInitNewEntry();
  std::string lines[4];
  for (auto& line : lines)
    if (!corekit::ReadTextLine(file, line, kLines)) return 0;
  char id[RU_MAX_PATH + 1] = {};
  RUExtractField("[TAR]", lines[0].c_str(), target, RU_MAX_PATH);
  RUExtractField("[IDX]", lines[1].c_str(), id, RU_MAX_PATH);
  RUExtractField("[IFI]", lines[2].c_str(), iconFile, RU_MAX_PATH);
  RUExtractField("[IFX]", lines[3].c_str(), iconIndex, GA_INDEX_SIZE);
  RUSafeATOI(id, &room);  // a missing or non-numeric id gives 0

  RUGetPathFromFile(folder, target);
  // The name starts where the folder ends. With folder "C:\a.b\" and target "C:\a.b\plan.v2.txt"
  // the last dot gives the title "plan.v2"; searching from name keeps a dot in the folder out of
  // it.
  const char* name = target + std::strlen(folder);
  const char* dot = std::strrchr(name, '.');
  size_t length = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  std::memcpy(title, name, length);
  title[length] = '\0';
  return 1;
}

int CIconharvest::GAGetTargetSectorID(int* out) const {
  if (out) *out = room;
  return 1;
}

int CIconharvest::GAGetFileAndPath(char* out) const { return RUSafeStrncpy(out, target, RU_MAX_PATH); }
int CIconharvest::GAGetTitle(char* out) const { return RUSafeStrncpy(out, title, RU_MAX_PATH); }
int CIconharvest::GAGetDirectory(char* out) const { return RUSafeStrncpy(out, folder, RU_MAX_PATH); }
int CIconharvest::GAGetIconFilePath(char* out) const { return RUSafeStrncpy(out, iconFile, RU_MAX_PATH); }
int CIconharvest::GAGetIconIndex(char* out) const { return RUSafeStrncpy(out, iconIndex, GA_INDEX_SIZE); }
