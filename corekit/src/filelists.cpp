#include "corekit/filelists.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "platform/sys/paths.h"
#include "textcopy.h"

using corekit::CopyBounded;

// ---- CRFileNameList --------------------------------------------------------------------------

CRFileNameList::~CRFileNameList() { FreeAll(); }

void CRFileNameList::FreeAll() {
  if (!list) return;
  char* entry = nullptr;
  if (list->GLFirst(&entry)) {
    do std::free(entry);
    while (list->GLNext(&entry));
  }
  delete list;
  list = nullptr;
}

int CRFileNameList::FNInitialise() {
  list = nullptr;
  return 1;
}

int CRFileNameList::FNPrepare() {
  FreeAll();
  list = new (std::nothrow) CRGenList;
  if (!list) return 0;
  return list->GLInitialise();
}

int CRFileNameList::FNAddFileName(const char* name) {
  if (!list) return 0;
  auto* entry = static_cast<char*>(std::calloc(RU_MAX_PATH + 1, 1));
  if (!entry) return 0;
  CopyBounded(entry, name, RU_MAX_PATH);
  if (!list->GLAdd(entry, nullptr)) {
    std::free(entry);
    return 0;
  }
  return 1;
}

int CRFileNameList::FNDeleteAllListedFiles() {
  if (!list) return 0;
  char* entry = nullptr;
  if (list->GLFirst(&entry)) {
    do {
      if (entry[0]) std::remove(platform::sys::NativePath(entry).c_str());
    } while (list->GLNext(&entry));
  }
  return 1;
}

// ---- CRFindFile ------------------------------------------------------------------------------

int CRFindFile::FFInitialise() { return 1; }

int CRFindFile::FFSetSearchDirectory(const char* pathOrPattern) {
  entries.clear();
  position = -1;
  std::string text = pathOrPattern ? pathOrPattern : "";
  size_t sep = text.find_last_of("/\\");
  std::string folder = sep == std::string::npos ? "." : text.substr(0, sep == 0 ? 1 : sep);
  std::string pattern = sep == std::string::npos ? text : text.substr(sep + 1);
  if (pattern.empty()) return 0;
  root = platform::sys::NativePath(folder);
  if (pattern == "*.*") pattern = "*";  // as on Windows: every name, dotted or not

  DIR* dir = opendir(root.c_str());
  if (!dir) return 0;
  bool wild = pattern.find_first_of("*?[") != std::string::npos;
  while (dirent* e = readdir(dir)) {
    bool hit = wild ? fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) == 0
                    : strcasecmp(pattern.c_str(), e->d_name) == 0;
    if (hit) entries.emplace_back(e->d_name);
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end());
  return entries.empty() ? 0 : 1;
}

int CRFindFile::FFSelectNextFile() {
  if (position + 1 >= static_cast<int>(entries.size())) return 0;
  ++position;
  return position + 1 < static_cast<int>(entries.size()) ? 1 : 0;
}

int CRFindFile::FFIsFileNameDots() const {
  if (position < 0) return 0;
  const std::string& n = entries[position];
  return (n == "." || n == "..") ? 1 : 0;
}

// Linux files carry no temporary attribute.
int CRFindFile::FFIsFileNameTemporary() const { return 0; }

int CRFindFile::FFGetFilePathAndName(char* out) const {
  if (position < 0) return 0;
  std::string full = root + (root.empty() || root.back() == '/' ? "" : "/") + entries[position];
  CopyBounded(out, full.c_str(), RU_MAX_PATH);
  return 1;
}

int CRFindFile::FFGetFilePath(char* out) const {
  if (position < 0) return 0;
  CopyBounded(out, root.c_str(), RU_MAX_PATH);
  return 1;
}

int CRFindFile::FFGetFileName(char* out) const {
  if (position < 0) return 0;
  std::string title = entries[position];
  size_t dot = title.find_last_of('.');
  if (dot != std::string::npos && dot > 0) title.erase(dot);
  CopyBounded(out, title.c_str(), RU_MAX_PATH);
  return 1;
}

// ---- RUDeleteDirectory -----------------------------------------------------------------------

namespace {

// Deletes the tree below a real (not linked) folder, then the folder. Links are removed as links.
bool DeleteTree(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  closedir(dir);
  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      if (!DeleteTree(path)) return false;
    } else {
      // A file nobody may write is read-only: it stops the walk, as on the system it came from.
      if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return false;
      if (unlink(path.c_str()) != 0) return false;
    }
  }
  return rmdir(folder.c_str()) == 0;
}

}  // namespace

int RUDeleteDirectory(const char* path) {
  char copy[RU_MAX_PATH + 1];
  CopyBounded(copy, path ? path : "", RU_MAX_PATH);
  if (!copy[0] || RUIsAllSpaces(copy)) return 0;
  size_t len = std::strlen(copy);
  if (len > 1 && platform::sys::IsSeparator(copy[len - 1])) copy[len - 1] = '\0';
  std::string native = platform::sys::NativePath(copy);
  struct stat st;
  if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  return DeleteTree(native) ? 1 : 0;
}
