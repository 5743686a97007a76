// Reading the files that content names. A world names its statement, recording, shape and picture
// files itself, and such a name can stand for a device, a pipe, a socket or a folder as easily as for
// a file: opening a pipe blocks until a writer comes, and a device such as /dev/zero never ends. So
// a reader opens only regular files (links followed), checked on the descriptor it reads, with a
// bound on their size; anything else reads as unreadable, at once.
#pragma once

#include <sys/stat.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace platform::sys {

// The most a file that content names is read to, unless its reader sets a bound of its own: far
// above any world, statement, recording or shape file, far below what would hold a reader up.
inline constexpr std::uint64_t kMostContentFileBytes = std::uint64_t{256} << 20;
// For readers that take a few bytes of a file (a program's head) or let the user choose it (a
// preview): the kind is checked, not the size.
inline constexpr std::uint64_t kAnySize = UINT64_MAX;

// The stored path opened for reading ("rb") when it names a regular file of at most maxBytes; null
// otherwise, with errno EINVAL for anything but a regular file and EFBIG for one too large. The
// open never blocks. The reads are bounded as well: a file that grows past maxBytes after the
// open, or one that says it is empty and never ends (as files of /proc do), gives a read error
// (ferror, errno EFBIG) once its reader would go past maxBytes. With kAnySize the stream is a plain
// one.
FILE* OpenRegularFile(std::string_view stored, std::uint64_t maxBytes = kMostContentFileBytes);

// The whole content of such a file. A file that grows past maxBytes while it is read is refused
// too, so that no more than maxBytes are ever held; so is one this process has no memory for
// (errno ENOMEM).
bool ReadRegularFile(std::string_view stored, std::vector<char>* bytes,
                     std::uint64_t maxBytes = kMostContentFileBytes);

// Which file a read took its bytes from: the device and inode of the descriptor it read, whatever
// name (a link, another spelling) led to it.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
inline FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
// The same read, telling also which file the bytes came from.
bool ReadRegularFile(std::string_view stored, std::vector<char>* bytes, std::uint64_t maxBytes,
                     FileIdentity* identity);

// What tells one version of a file from another without reading it: the file (device and inode),
// its size and the times it was last written and changed (nanoseconds). Any write changes the
// last of them, and no one can set it back.
struct FileVersion {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, written = 0, changed = 0;
  auto operator<=>(const FileVersion&) const = default;
};
// The version of the file as stat (or fstatat, lstat) found it.
FileVersion VersionOf(const struct stat& st);
// The version of the open file fd; false when fstat fails.
bool VersionOfOpenFile(int fd, FileVersion* version);

// name in the folder open as folder, for reading, when it is a regular file of at most maxBytes; a
// link at name is refused (ELOOP), never followed. The descriptor, or -1 with errno as above; the
// open never blocks. For readers that lock or look at the file before they read it.
int OpenRegularAt(int folder, const char* name, std::uint64_t maxBytes = kMostContentFileBytes);

// The rest of the open file fd, refused (EFBIG, bytes emptied) once it would pass maxBytes, so that
// no more than maxBytes are ever held however the file grows meanwhile.
bool ReadOpenFile(int fd, std::vector<char>* bytes, std::uint64_t maxBytes = kMostContentFileBytes);

// A stream that reads the open file fd from its start, bounded as OpenRegularFile's reads are, at
// offsets of its own (fd's own offset stays where it was): a file a save wrote, read back through
// the descriptor that wrote it rather than by a name another file may stand at by then. Null, with
// errno, when no descriptor or memory could be had. seen, where given, is shown each piece as it is
// read, with the offset it was read at, so that a reader that needs the bytes once more (a hash)
// takes them in the same read.
using ReadPiece = std::function<void(std::uint64_t at, const char* bytes, std::size_t size)>;
FILE* StreamFromStart(int fd, std::uint64_t maxBytes = kMostContentFileBytes, ReadPiece seen = {});

// Whether the stored path names a regular file that this process can open for reading; it never
// blocks.
bool IsReadableRegularFile(std::string_view stored);

}  // namespace platform::sys
