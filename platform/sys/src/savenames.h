// What the savers share of the names they make beside the file they write: their own new files'
// names (a prefix, six random characters, as mkstemp's, and an ending, taken with O_EXCL or a link
// that fails where the name is taken), fitted to the longest name the folder takes, found again in
// the folder, their removal while the name is still theirs, and which file systems lack the renames
// that swap or spare a name.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sys {

inline constexpr std::size_t kRandomPart = 6;
inline constexpr std::string_view kRandomLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

inline std::string RandomName(const std::string& prefix, const std::string& ending = {}) {
  // Drawn afresh each time from the kernel, in one call: a forked process must not draw its
  // parent's names.
  std::uint64_t random = 0;
  if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    random = (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
  std::string name = prefix;
  for (std::size_t i = 0; i < kRandomPart; ++i, random /= kRandomLetters.size())
    name += kRandomLetters[random % kRandomLetters.size()];
  return name + ending;
}

// The longest name the folder (a descriptor of it) takes: what its file system says, else NAME_MAX.
inline std::size_t MostNameBytes(int folder) {
  const long most = fpathconf(folder, _PC_NAME_MAX);
  return most > 0 ? static_cast<std::size_t>(most) : std::size_t{NAME_MAX};
}

// The fixed start of the names a saver draws for a file of its own beside the file named leaf:
// head + leaf + tail, to be followed by RandomName's random part and an ending of endingBytes.
// Where that would pass most bytes, leaf stands shortened: as much of its start as fits, cut
// between characters, then "~" and eight hex digits of a hash of the whole of it, so that the
// forms of two long names that begin alike stay apart and each saver knows its own. Unshortened
// where even the shortest form would not fit (the name is then refused as too long).
inline std::string SaveNamePrefix(std::string_view head, std::string_view leaf, std::string_view tail,
                                  std::size_t endingBytes, std::size_t most) {
  constexpr std::size_t kHashDigits = 8;
  const std::size_t fixed = head.size() + tail.size() + kRandomPart + endingBytes;
  if (fixed + leaf.size() <= most || fixed + 1 + kHashDigits >= most)
    return std::string(head) + std::string(leaf) + std::string(tail);
  std::uint32_t hash = 2166136261u;  // FNV-1a: the same in every build and process
  for (const char c : leaf) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char digits[kHashDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
  std::size_t kept = most - fixed - 1 - kHashDigits;
  while (kept > 0 && (static_cast<unsigned char>(leaf[kept]) & 0xC0) == 0x80) --kept;  // within a UTF-8 character
  return std::string(head) + std::string(leaf.substr(0, kept)) + "~" + digits + std::string(tail);
}

// Whether leaf is a name RandomName(prefix, ending) could have drawn.
inline bool IsRandomName(std::string_view leaf, std::string_view prefix, std::string_view ending) {
  if (leaf.size() != prefix.size() + kRandomPart + ending.size() || !leaf.starts_with(prefix) ||
      !leaf.ends_with(ending))
    return false;
  return leaf.substr(prefix.size(), kRandomPart).find_first_not_of(kRandomLetters) == std::string_view::npos;
}

// The names in the folder (a descriptor of it) that RandomName(prefix, ending) could have drawn, as
// it lists them now; none where it cannot be listed.
inline std::vector<std::string> NamesDrawn(int folder, std::string_view prefix, std::string_view ending) {
  std::vector<std::string> names;
  const int list = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = list >= 0 ? fdopendir(list) : nullptr;
  if (!dir) {
    if (list >= 0) close(list);
    return names;
  }
  while (const dirent* entry = readdir(dir))
    if (IsRandomName(entry->d_name, prefix, ending)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

// Whether the name in the folder holds the file open as fd.
inline bool Holds(int folder, const std::string& leaf, int fd) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && fstatat(folder, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Removes the name of a file the caller made, only while it still holds that file: another
// user's file renamed over it stays.
inline void RemoveOwn(int folder, const std::string& leaf, int fd) {
  if (Holds(folder, leaf, fd)) unlinkat(folder, leaf.c_str(), 0);
}

// A renameat2 error that says the file system has no rename that swaps or spares names (FAT
// through FUSE): the caller falls back to a plain rename.
inline bool RenameUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

}  // namespace platform::sys
