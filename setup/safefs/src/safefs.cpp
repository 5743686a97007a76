/*
 * Checks relative paths as text and walks folder trees by descriptor, without following symbolic
 * links below the starting folder. RelativeParts and PartsBelow turn a path into plain names or
 * refuse it; OpenBelow then opens such names one at a time from a root descriptor. LeavesBelow
 * goes the other way, from an open tree back to sorted path strings.
 */
#include "safefs/safefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/sys/installfolders.h"

namespace setup {

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Normalised(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return WithoutSlash(std::move(out));
}

}  // namespace

std::optional<std::vector<std::string>> RelativeParts(std::string_view value) {
  // One trailing separator is forgiven, so "bin/talvo/" gives bin and talvo; "bin//" still leaves
  // an empty part and is refused.
  if (!value.empty() && IsSeparator(value.back())) value.remove_suffix(1);
  if (value.empty() || IsSeparator(value.front())) return std::nullopt;
  if (value.size() >= 2 && value[1] == ':') return std::nullopt;  // a drive
  if (std::any_of(value.begin(), value.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  // Runs one step past the end so that the last name, which no separator follows, is stored too.
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && !IsSeparator(value[i])) continue;
    std::string part(value.substr(start, i - start));
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    parts.push_back(std::move(part));
    start = i + 1;
  }
  return parts;
}

std::optional<std::vector<std::string>> PartsBelow(std::string_view folder, std::string_view path) {
  std::string base = Normalised(folder);
  std::string full = Normalised(path);
  // The comparison is of text only. For the folder "/kit", "/kit/bin/talvo" gives bin and talvo,
  // "/kitchen/a" fails at the character after the prefix, and "/kit" itself has nothing below it.
  if (base.empty() || base == "/" || full.size() <= base.size() + 1 || full.compare(0, base.size(), base) != 0 ||
      full[base.size()] != '/')
    return std::nullopt;
  return RelativeParts(std::string_view(full).substr(base.size() + 1));
}

UniqueFd OpenFolder(const std::string& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

UniqueFd OpenBelow(int root, std::span<const std::string> parts) {
  // Works on a duplicate, so the caller keeps root; with no parts the result is that duplicate.
  UniqueFd current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  for (const std::string& part : parts) {
    if (!current.Valid()) break;
    // openat runs before the assignment closes the parent. A link or a missing folder leaves
    // current invalid, which ends the walk.
    current = UniqueFd(::openat(current.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return current;
}

bool MakeFolderAt(int parent, const std::string& name, bool* created) {
  *created = false;
  const int error = platform::sys::MakeInstallFolderAt(parent, name);
  if (error == 0) {
    *created = true;
    return true;
  }
  if (error != EEXIST) return false;
  // A name already there counts as success only if it is a folder itself, not a link to one;
  // created stays false.
  struct stat st {};
  return ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

namespace {

void AddLeaves(int folder, const std::string& path, std::vector<std::string>* leaves) {
  // closedir closes the descriptor it was given, so the stream gets a duplicate and the caller's
  // stays open for openat.
  DIR* entries = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!entries) return;
  bool empty = true;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string child = entry->d_name;
    if (child == "." || child == "..") continue;
    empty = false;
    UniqueFd below(::openat(folder, child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Whatever does not open as a folder is a leaf, links included.
    if (below.Valid()) AddLeaves(below.Get(), path + "/" + child, leaves);
    else leaves->push_back(path + "/" + child);
  }
  ::closedir(entries);
  if (empty) leaves->push_back(path);
}

}  // namespace

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::vector<std::string> LeavesBelow(const std::string& folder) {
  std::vector<std::string> leaves;
  // With a trailing slash, a link to a folder would be followed in spite of O_NOFOLLOW.
  const std::string path = WithoutSlash(folder);
  UniqueFd root(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (root.Valid()) AddLeaves(root.Get(), path, &leaves);
  else if (::lstat(path.c_str(), &st) == 0) leaves.push_back(path);
  // readdir promises no order; sorting makes the list repeatable.
  std::sort(leaves.begin(), leaves.end());
  return leaves;
}

std::string JoinParts(std::span<const std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace setup
