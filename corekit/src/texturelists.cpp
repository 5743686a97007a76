// Texture lists (".anb": name|index[|text] a line) and sound lists (".rsl": a path a line): giving
// their paths tokens, expanding the tokens and copying the files they name.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corekit/contentbounds.h"
#include "corekit/errors.h"
#include "corekit/filetypes.h"
#include "corekit/linereader.h"
#include "corekit/pathtokens.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "remapcopy.h"
#include "textcopy.h"

namespace {

// Lines are read up to 259 characters; longer ones come in pieces.
constexpr corekit::LinePolicy kListLines{259, corekit::LongLine::Split};

struct ListJob {
  bool textureList = true;
  bool rewriteEveryEntry = false;  // write every entry line again, changed or not
  bool write = false;              // false: read only
};

std::string FrameLine(const char* name, int index, const char* text) {
  std::string line = std::string(name) + '|' + std::to_string(index);
  if (text[0]) line += std::string("|") + text;
  return line + "\r\n";
}

// Puts text in place of the list. The list keeps its permissions; one without write permission
// is not replaced (it was marked read-only), and neither is anything but a plain file.
int ReplaceList(const std::string& native, const std::string& text) {
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  platform::sys::ReplaceFile copy;
  if (!copy.Open(native, false)) return 0;
  if (std::fwrite(text.data(), 1, text.size(), copy.File()) != text.size()) return 0;
  return copy.Commit() ? 1 : 0;
}

// Reads a list and hands the name of every entry to edit, a path buffer that it may change
// (returning true when it did). Remarks and lines that are no entries are kept as they are.
// 0 when the list cannot be read; with job.write, the result of replacing the list.
template <class Edit>
int ProcessList(const char* path, const ListJob& job, Edit edit, bool* anyChanged = nullptr) {
  if (!path || !path[0]) return 0;
  const std::string native = platform::sys::NativePath(path);
  FILE* in = platform::sys::OpenRegularFile(native, corekit::kMostListFileBytes);
  if (!in) return 0;
  std::string text;
  bool changed = false;
  std::string line, piece;  // piece: the line as it stands, kept for lines that are no entries
  while (corekit::ReadTextLine(in, line, kListLines, &piece)) {
    char name[RU_MAX_PATH + 1];
    char frameText[RU_MAX_ICONINDEX + 1] = "";
    int index = 0;
    bool entry;
    if (job.textureList) {
      entry = line[0] && line[0] != '#' && !RUIsAllSpaces(line.c_str()) &&
              RUGetImageComponents(line.c_str(), name, &index, frameText);
    } else {
      entry = line[0] && line[0] != '#';
      if (entry) corekit::CopyBounded(name, line.c_str(), RU_MAX_PATH);
    }
    if (!entry) {
      text += piece;
      continue;
    }
    const bool edited = edit(name);
    changed = changed || edited;
    if (!edited && !job.rewriteEveryEntry)
      text += piece;
    else if (job.textureList)
      text += FrameLine(name, index, frameText);
    else
      text += std::string(name) + "\r\n";
  }
  const bool readOk = !std::ferror(in);
  std::fclose(in);
  if (!readOk) return 0;
  if (anyChanged) *anyChanged = changed;
  if (!job.write) return 1;
  return ReplaceList(native, text);
}

bool IsTextureList(const char* path) { return path && RUGetFileType(path) == RFT_TEXTURELIST; }

int IsNormalised(const char* path, bool textureList) {
  bool tokens = false;
  ListJob job;
  job.textureList = textureList;
  int read = ProcessList(path, job, [&](char* name) {
    tokens = tokens || RUIsVariablised(name);
    return false;
  });
  return read && tokens ? 1 : 0;
}

int ConvertToRelative(const char* path, bool textureList) {
  RUSetComment(path);
  ListJob job;
  job.textureList = textureList;
  job.rewriteEveryEntry = true;
  job.write = true;
  return ProcessList(path, job, [](char* name) {
    std::string before = name;
    RUConvertToRelative(name);
    return before != name;
  });
}

int DeRelativise(const char* path, const char* token, const char* folder, bool textureList) {
  auto expand = [&](char* name) {
    if (!RUIsVariablised(name)) return false;
    std::string before = name;
    RUSubstitute4Variable(name, token, folder);
    return before != name;
  };
  ListJob job;
  job.textureList = textureList;
  bool changed = false;
  // A world's own list stays as it is on disk; its readers expand the tokens in memory.
  if (!ProcessList(path, job, expand, &changed)) return 0;
  if (!changed || !corekit::IsReMappedCopy(path)) return 1;
  const std::string native = platform::sys::NativePath(path);
  struct stat st;
  if (stat(native.c_str(), &st) == 0) chmod(native.c_str(), st.st_mode | S_IWUSR);
  job.write = true;
  return ProcessList(path, job, expand);
}

int CopyFileParts(const char* path, const char* target, bool textureList) {
  RUSetComment(path);
  std::string failed;
  ListJob job;
  job.textureList = textureList;
  job.rewriteEveryEntry = true;
  job.write = true;
  int result = ProcessList(path, job, [&](char* name) {
    // A file in the world's folder is named with the world token: it is gathered too.
    RUDeRelativiseExistingFileName(path, name);
    char newPath[RU_MAX_PATH + 1] = "";
    // The line names the copy even when the copy failed, so the list points into the target.
    if (!RUCopyToTarget(name, target, newPath) && failed.empty()) failed = name;
    if (!newPath[0] || std::strcmp(newPath, name) == 0) return false;
    corekit::CopyBounded(name, newPath, RU_MAX_PATH);
    return true;
  });
  RUForgetTokenFolder(path);
  if (!failed.empty()) {
    RUSetComment(failed.c_str());
    return 0;
  }
  if (!result) RUSetComment(path);
  return result;
}

}  // namespace

int RUIsANBFileNormalised(const char* path) { return IsTextureList(path) ? IsNormalised(path, true) : 0; }

int RUConvertANBToRelative(const char* path) {
  return IsTextureList(path) ? ConvertToRelative(path, true) : 1;
}

int RUDeRelativiseANB(const char* path, const char* token, const char* folder) {
  if (IsTextureList(path) && std::strcmp(token, RU_TOKEN_WORLDDIR) == 0)
    RUSetTokenFolder(path, folder);
  return IsTextureList(path) ? DeRelativise(path, token, folder, true) : 1;
}

int RUCopyANBFileParts(const char* path, const char* target) {
  if (!IsTextureList(path) || RUIsVariablised(path)) return 1;
  return CopyFileParts(path, target, true);
}

int RUIsRSLFileNormalised(const char* path) { return IsNormalised(path, false); }

int RUConvertRSLToRelative(const char* path) { return ConvertToRelative(path, false); }

int RUDeRelativiseRSL(const char* path, const char* token, const char* folder) {
  if (path && std::strcmp(token, RU_TOKEN_WORLDDIR) == 0) RUSetTokenFolder(path, folder);
  return DeRelativise(path, token, folder, false);
}

int RUCopyRSLFileParts(const char* path, const char* target) {
  if (!path || RUIsVariablised(path)) return 1;
  return CopyFileParts(path, target, false);
}
