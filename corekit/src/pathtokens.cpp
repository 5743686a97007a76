#include "corekit/pathtokens.h"

#include <cstring>
#include <string>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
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

bool StartsWithFolder(const char* path, const std::string& folder) {
  return !folder.empty() && std::strlen(path) >= folder.size() &&
         RUstrNIcmp(path, folder.c_str(), static_cast<int>(folder.size()));
}

}  // namespace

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
      ReplacePrefix(path, std::strlen(f.token), g_long[f.folder]);
      return 1;
    }
  }
  return RUSubstitute(path, token, folder);
}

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
  char folder[RU_MAX_PATH + 1];
  RUGetPathFromFile(folder, referenceFile);
  RUSubstitute4Variable(path, RU_TOKEN_WORLDDIR, folder);
  return 1;
}
