/*
 * Turns stored paths that begin with a folder token into real paths, and real paths back into
 * token form. Four tokens stand for fixed folders held in tables; the world token depends on the
 * file that holds the path. That file's own folder is the fallback, but a map guarded by a mutex
 * can name another one, and a list or shape reached through a token inherits the folder of the
 * file that named it. Set the fixed folders before converting paths, as the tables otherwise
 * supply their defaults.
 */
#include "corekit/pathtokens.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "platform/sys/paths.h"
#include "remapcopy.h"
#include "textcopy.h"

namespace {

enum Folder { kWindows, kSystem, kPrograms, kHome, kFolders };

// Long forms as set; short (8.3) forms as the file system gave them. Linux has no short names, so
// the short forms keep their defaults and still recognise paths written on the old system.
std::string g_long[kFolders] = {"C:\\Windows", "C:\\Windows\\System", "C:\\Program Files",
                                "C:\\Program Files\\talvo3d\\talvo"};
std::string g_short[kFolders] = {"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "C:\\PROGRA~1",
                                 "C:\\PROGRA~1\\TALVO3D\\TALVO"};

bool StartsExactly(const char* path, const char* token) {
  return std::strncmp(path, token, std::strlen(token)) == 0;
}

// Replaces the first prefixLen characters of path by replacement, bounded to a path buffer.
void ReplacePrefix(char* path, size_t prefixLen, const std::string& replacement) {
  std::string result = replacement + (path + prefixLen);
  corekit::CopyBounded(path, result.c_str(), RU_MAX_PATH);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Replaces the token (the first tokenLength characters) by folder. A folder of this system makes
// the result one path of this system: a single '/' where folder and name meet (however the stored
// path wrote it) and '/' throughout the name. A folder of the old system keeps the stored text.
void ExpandToken(char* path, size_t tokenLength, const std::string& folder) {
  corekit::CopyBounded(path, RUTokenExpanded(path, tokenLength, folder).c_str(), RU_MAX_PATH);
}

bool StartsWithFolder(const char* path, const std::string& folder) {
  return !folder.empty() && std::strlen(path) >= folder.size() &&
         RUstrNIcmp(path, folder.c_str(), static_cast<int>(folder.size()));
}

// The token folders that were named, by file (separators made alike).
struct TokenFolders {
  std::mutex lock;
  std::unordered_map<std::string, std::string> byFile;
};

TokenFolders& Folders() {
  static TokenFolders folders;
  return folders;
}

std::string FileKey(const char* file) {
  std::string key = file;
  for (char& c : key)
    if (c == '\\') c = '/';
  return key;
}

// Files whose contents may carry tokens of their own.
bool HoldsTokens(const char* file) {
  switch (RUGetFileType(file)) {
    case RFT_TEXTURELIST:
    case RFT_SOUNDLIST:
    case RFT_SHAPE:
    case RFT_RAV:
    case RFT_STATEMENTS:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Records the folder that the world token inside file stands for, replacing an earlier entry. A
// file name that still starts with a token is refused, so expand it first.
int RUSetTokenFolder(const char* file, const char* folder) {
  if (!file || !file[0] || !folder || RUIsVariablised(file)) return 0;
  TokenFolders& folders = Folders();
  std::lock_guard hold(folders.lock);
  folders.byFile[FileKey(file)] = folder;
  return 1;
}

void RUForgetTokenFolder(const char* file) {
  if (!file || !file[0]) return;
  TokenFolders& folders = Folders();
  std::lock_guard hold(folders.lock);
  folders.byFile.erase(FileKey(file));
}

int RUGetNamedTokenFolder(char* out, const char* file, const char* folder) {
  if (!out || !file || !folder) return 0;
  std::string within = FileKey(folder);
  // The closing separator keeps C:/world from claiming C:/world2/a.x as one of its files.
  if (!within.empty() && within.back() != '/') within += '/';
  // A copy in the menu's temporary folder stands in for the world's own file.
  if (corekit::IsReMappedCopy(file) || (!within.empty() && FileKey(file).starts_with(within))) {
    corekit::CopyBounded(out, folder, RU_MAX_PATH);
    return 1;
  }
  return RUGetPathFromFile(out, file);
}

int RUGetTokenFolder(char* out, const char* file) {
  if (!out || !file) return 0;
  {
    // A named folder wins over the file's own. The lock covers only the lookup and copy and is
    // released before the fallback below.
    TokenFolders& folders = Folders();
    std::lock_guard hold(folders.lock);
    auto it = folders.byFile.find(FileKey(file));
    if (it != folders.byFile.end()) {
      corekit::CopyBounded(out, it->second.c_str(), RU_MAX_PATH);
      return 1;
    }
  }
  return RUGetPathFromFile(out, file);
}

int RUIsVariablised(const char* path) {
  for (const char* t : {RU_TOKEN_WORLDDIR, RU_TOKEN_HOMEDIR, RU_TOKEN_WINDOWSDIR, RU_TOKEN_SYSDIR,
                        RU_TOKEN_PROGDIR})
    if (StartsExactly(path, t)) return 1;
  return 0;
}

int RUSetNormalisationVariables(const char* windowsDir, const char* systemDir,
                                const char* programsDir, const char* homeDir) {
  g_long[kWindows] = windowsDir;
  g_long[kSystem] = systemDir;
  g_long[kPrograms] = programsDir;
  g_long[kHome] = homeDir;
  return 1;
}

// For path %W%\shapes\a.x, token length 3 and folder /data/w/, the result is /data/w/shapes/a.x.
// With folder C:\w the tail is appended unchanged, giving C:\w\shapes\a.x. A token followed
// directly by a letter is joined without a separator.
std::string RUTokenExpanded(std::string_view path, size_t tokenLength, const std::string& folder) {
  const std::string_view stored = path.substr(0, std::min(tokenLength, path.size()));
  std::string_view rest = path.substr(stored.size());
  if (folder.empty() || folder[0] != '/') return folder + std::string(rest);
  std::string joined = folder;
  if (!rest.empty() && IsSeparator(rest.front())) {
    while (!joined.empty() && IsSeparator(joined.back())) joined.pop_back();
    joined += '/';
    while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
  }
  for (const char c : rest) joined += c == '\\' ? '/' : c;
  return joined;
}

// The fixed tokens are tried first and use the stored long folders; token and folder matter only
// when none of them matches. Returns 0 with path unchanged when nothing matched.
int RUSubstitute4Variable(char* path, const char* token, const char* folder) {
  static const struct {
    const char* token;
    Folder folder;
  } kFixed[] = {{RU_TOKEN_WINDOWSDIR, kWindows},
                {RU_TOKEN_SYSDIR, kSystem},
                {RU_TOKEN_PROGDIR, kPrograms},
                {RU_TOKEN_HOMEDIR, kHome}};
  for (const auto& f : kFixed) {
    if (StartsExactly(path, f.token)) {
      ExpandToken(path, std::strlen(f.token), g_long[f.folder]);
      return 1;
    }
  }
  const size_t tokenLength = std::strlen(token);
  // An empty token would match at the start of any path.
  if (!path[0] || tokenLength == 0 || std::strlen(path) < tokenLength ||
      !RUstrNIcmp(path, token, static_cast<int>(tokenLength)))
    return 0;
  ExpandToken(path, tokenLength, folder);
  return 1;
}

// Only the text up to the first space or tab is expanded; the arguments are put back as they were,
// so a token inside them stays. On 0 the line is untouched.
int RUSubstitute4VariableInCommand(char* line, const char* token, const char* folder) {
  const size_t end = std::strcspn(line, " \t");
  char program[RU_MAX_PATH + 1];
  corekit::CopyBounded(program, std::string(line, end).c_str(), RU_MAX_PATH);
  if (!RUSubstitute4Variable(program, token, folder)) return 0;
  const std::string expanded = std::string(program) + (line + end);
  corekit::CopyBounded(line, expanded.c_str(), RU_MAX_PATH);
  return 1;
}

// Goes from the inner folders outwards. By default the home folder lies inside the programs folder
// and the system folder inside the windows folder, so C:\Windows\System\a.dll becomes the system
// token plus \a.dll; with windows tried first it would become the windows token plus
// \System\a.dll.
int RUSubstitute4Directory(char* path) {
  static const struct {
    Folder folder;
    const char* token;
  } kOrder[] = {{kHome, RU_TOKEN_HOMEDIR},
                {kPrograms, RU_TOKEN_PROGDIR},
                {kSystem, RU_TOKEN_SYSDIR},
                {kWindows, RU_TOKEN_WINDOWSDIR}};
  for (const auto& o : kOrder) {
    for (const std::string* form : {&g_long[o.folder], &g_short[o.folder]}) {
      if (StartsWithFolder(path, *form)) {
        ReplacePrefix(path, form->size(), o.token);
        return 1;
      }
    }
  }
  return 0;
}

// Programs and similar files are expressed by the fixed folders and stay absolute when none fits;
// other kinds have their own folder replaced by the world token. Blank and already tokenised paths
// pass through, and the result is 1 in each case.
int RUConvertToRelative(char* path) {
  if (!path[0] || RUIsAllSpaces(path) || RUIsVariablised(path)) return 1;
  switch (RUGetFileType(path)) {
    case RFT_PROGRAM:
    case RFT_DLL:
    case RFT_CONTROLPANEL:
    case RFT_SHORTCUT:
    case RFT_OTHER:
      RUSubstitute4Directory(path);
      break;
    default: {
      char folder[RU_MAX_PATH + 1];
      RUGetPathFromFile(folder, path);
      if (folder[0]) ReplacePrefix(path, std::strlen(folder), RU_TOKEN_WORLDDIR);
      break;
    }
  }
  return 1;
}

int RUDeRelativiseFileName(const char* referenceFile, char* path) {
  if (!RUIsVariablised(path)) return 0;
  char folder[RU_MAX_PATH + 1] = "";
  RUGetTokenFolder(folder, referenceFile);
  RUSubstitute4Variable(path, RU_TOKEN_WORLDDIR, folder);
  // The file at path may hold world tokens too, and those must resolve to this folder rather than
  // to the one path lies in. This comes after the expansion because a name that still starts with
  // a token is refused.
  if (HoldsTokens(path)) RUSetTokenFolder(path, folder);
  return 1;
}

int RUDeRelativiseExistingFileName(const char* referenceFile, char* path) {
  if (!path || !RUIsVariablised(path)) return 0;
  char expanded[RU_MAX_PATH + 1];
  // Expansion runs on a copy, so path keeps its token form if the result still has a token or
  // names nothing on disk.
  corekit::CopyBounded(expanded, path, RU_MAX_PATH);
  if (!RUDeRelativiseFileName(referenceFile, expanded) || RUIsVariablised(expanded) ||
      platform::sys::KindOf(expanded) == platform::sys::PathKind::Missing)
    return 0;
  corekit::CopyBounded(path, expanded, RU_MAX_PATH);
  return 1;
}
