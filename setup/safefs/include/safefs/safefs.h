// Walking paths that come from an archive or an install list without leaving a folder: every
// stored path is checked part by part and opened one level at a time from a folder's descriptor,
// refusing symbolic links, so that neither a hostile name nor a link planted on the disk can make
// the installer write or delete anything outside the folder it works in.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// An open file descriptor, closed with its owner.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// The longest value and joined path the installer accepts (never cut).
constexpr size_t kMaxStoredValue = 255;
constexpr size_t kMaxJoinedPath = 260;

// The parts of a relative stored path (either separator; one final separator is allowed). Nothing
// for an empty value, an absolute path, a drive ("C:"), an empty, "." or ".." part, or a control
// byte anywhere.
std::optional<std::vector<std::string>> RelativeParts(std::string_view value);

// The parts of a full stored path below folder (compared with either separator); nothing when the
// path is not below it or its rest is refused by RelativeParts.
std::optional<std::vector<std::string>> PartsBelow(std::string_view folder, std::string_view path);

// A folder given by the user (links followed), for walking below it.
UniqueFd OpenFolder(const std::string& path);

// Opens the folders parts names below root, one level at a time, each without following a link;
// invalid when one is missing, a link or no folder (errno tells which).
UniqueFd OpenBelow(int root, std::span<const std::string> parts);

// Creates the folder name in parent (no link followed) as an install's folder is made, only its
// owner may write in it (platform/sys/installfolders.h); true also when a folder of that name exists,
// false for anything else there. created tells whether it was made now.
bool MakeFolderAt(int parent, const std::string& name, bool* created);

// The path without the slashes at its end ("/" stays).
std::string WithoutSlash(std::string path);

// What a folder holds, by full path, walked without following links: every entry that is no folder
// (a link among them) and every empty folder, sorted. Something else at the path (a link, a file)
// is a leaf itself; nothing is there, none.
std::vector<std::string> LeavesBelow(const std::string& folder);

// Slash-joined parts, for messages and logs.
std::string JoinParts(std::span<const std::string> parts);

}  // namespace setup
