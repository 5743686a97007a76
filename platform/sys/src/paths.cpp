/*
 * Turns stored paths, which may have backslashes or another letter case, into the names found on
 * disk, and tells what stands there. OpenFile, KindOf and IsMountPoint go through NativePath, so
 * they accept the same spellings, and they turn an empty path away before that.
 */
#include "platform/sys/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace platform::sys {
namespace {

bool Exists(const std::string& p) {
  struct stat st;
  // lstat counts a dangling link as existing, so its name is kept as it is.
  return lstat(p.c_str(), &st) == 0;
}

// The entry of folder whose name equals name ignoring case, or "" when there is none.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string AbsolutePath(std::string_view given) {
  if (given.empty() || given.front() == '/') return std::string(given);
  std::error_code unknown;
  const std::filesystem::path folder = std::filesystem::current_path(unknown);
  // With no working folder to be had, the path comes back relative, as given.
  return unknown ? std::string(given) : (folder / given).string();
}

std::string NativePath(std::string_view stored) {
  std::string path(stored);
  // The spelling as given wins, so a file whose name really holds a backslash is found before the
  // separators are converted.
  if (path.empty() || Exists(path)) return path;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (Exists(path)) return path;

  // Walk the components, resolving each without case while the folders exist.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  std::string out = path[0] == '/' ? "/" : "";
  bool resolving = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    std::string folder = out.empty() ? "." : out;
    std::string next = out + part;
    // With data/world.txt on disk, "Data\World.TXT" resolves to "data/" and then "data/world.txt".
    // After the first part that matches nothing, the rest is appended as given, so a file still to
    // be made gets a path in the existing folder.
    if (resolving && !Exists(next) && part != "." && part != "..") {
      std::string match = FindNoCase(folder, part);
      if (!match.empty())
        next = out + match;
      else
        resolving = false;
    }
    out = next;
    if (i + 1 < parts.size()) out += '/';
  }
  return out;
}

FILE* OpenFile(std::string_view stored, const char* mode) {
  if (stored.empty()) return nullptr;
  return std::fopen(NativePath(stored).c_str(), mode);
}

PathKind KindOf(std::string_view stored) {
  if (stored.empty()) return PathKind::Missing;
  struct stat st;
  if (lstat(NativePath(stored).c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  if (S_ISLNK(st.st_mode)) return PathKind::Link;
  return PathKind::Other;
}

bool IsMountPoint(std::string_view stored) {
  if (stored.empty()) return false;
  const std::string path = NativePath(stored);
  struct stat self, parent;
  if (stat(path.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
  if (stat((path + "/..").c_str(), &parent) != 0) return false;
  // A folder on another device than its parent is a mount point; the root is its own parent, so
  // there the inodes are equal.
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

}  // namespace platform::sys
