#include "platform/sys/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <utility>

#include "platform/sys/paths.h"
#include "regularfd.h"

namespace platform::sys {

namespace {

// A descriptor of the regular file the stored path names, or -1 with errno set (see regularfd.h).
int OpenRegular(std::string_view stored, std::uint64_t maxBytes) {
  if (stored.empty()) {
    errno = ENOENT;
    return -1;
  }
  const std::string path = NativePath(stored);
  return KeepIfRegular(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY), maxBytes);
}

// A descriptor whose reads end in an error once they reach past its bound: the size checked at the
// open says nothing of a file that grows afterwards, or of one of /proc that says it is empty.
// positioned: it reads at offsets of its own (pread), leaving the descriptor's offset alone; seen:
// shown each piece read.
struct BoundedReads {
  int fd;
  std::uint64_t most;
  std::uint64_t at = 0;  // the offset the next read starts from
  bool positioned = false;
  ReadPiece seen{};
};

ssize_t ReadBounded(void* cookie, char* buffer, size_t size) {
  auto* file = static_cast<BoundedReads*>(cookie);
  ssize_t n;
  do n = file->positioned ? pread(file->fd, buffer, size, static_cast<off_t>(file->at)) : read(file->fd, buffer, size);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return n;
  if (file->at + static_cast<std::uint64_t>(n) > file->most) {
    errno = EFBIG;
    return -1;
  }
  if (file->seen) file->seen(file->at, buffer, static_cast<std::size_t>(n));
  file->at += static_cast<std::uint64_t>(n);
  return n;
}

int SeekBounded(void* cookie, off64_t* offset, int whence) {
  auto* file = static_cast<BoundedReads*>(cookie);
  if (file->positioned) {
    // Only from the start or from where the reads are: a stream read back needs no more.
    const off64_t at = whence == SEEK_SET ? *offset : whence == SEEK_CUR ? static_cast<off64_t>(file->at) + *offset : -1;
    if (at < 0) {
      errno = EINVAL;
      return -1;
    }
    *offset = at;
    file->at = static_cast<std::uint64_t>(at);
    return 0;
  }
  const off64_t at = lseek64(file->fd, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  file->at = static_cast<std::uint64_t>(at);
  return 0;
}

int CloseBounded(void* cookie) {
  auto* file = static_cast<BoundedReads*>(cookie);
  const int result = close(file->fd);
  delete file;
  return result;
}

FILE* BoundedStreamOn(int fd, std::uint64_t maxBytes, bool positioned = false, ReadPiece seen = {}) {
  if (fd < 0) return nullptr;
  auto* cookie = new (std::nothrow) BoundedReads{fd, maxBytes, 0, positioned, std::move(seen)};
  FILE* file = cookie ? fopencookie(cookie, "rb", {ReadBounded, nullptr, SeekBounded, CloseBounded}) : nullptr;
  if (!file) {
    delete cookie;
    close(fd);
    errno = ENOMEM;
  }
  return file;
}

}  // namespace

FILE* OpenRegularFile(std::string_view stored, std::uint64_t maxBytes) {
  const int fd = OpenRegular(stored, maxBytes);
  // A reader that takes a few bytes, or whatever the user chose, needs no bound on its reads.
  return maxBytes == kAnySize ? StreamOn(fd, "rb") : BoundedStreamOn(fd, maxBytes);
}

bool ReadRegularFile(std::string_view stored, std::vector<char>* bytes, std::uint64_t maxBytes) {
  return ReadRegularFile(stored, bytes, maxBytes, nullptr);
}

bool ReadRegularFile(std::string_view stored, std::vector<char>* bytes, std::uint64_t maxBytes,
                     FileIdentity* identity) {
  if (!bytes) return false;
  bytes->clear();
  const int fd = OpenRegular(stored, maxBytes);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = !identity || fstat(fd, &st) == 0;
  if (ok && identity) *identity = IdentityOf(st);
  ok = ok && ReadOpenFile(fd, bytes, maxBytes);
  close(fd);
  return ok;
}

int OpenRegularAt(int folder, const char* name, std::uint64_t maxBytes) {
  return KeepIfRegular(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY), maxBytes);
}

bool ReadOpenFile(int fd, std::vector<char>* bytes, std::uint64_t maxBytes) {
  if (!bytes) return false;
  bytes->clear();
  char buffer[65536];
  bool ok = true;
  int error = 0;
  try {
    // Room for the size the open saw (within the bound), so that a file is held once, not grown
    // into by doubling.
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
      bytes->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), maxBytes)));
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        error = errno;
        break;
      }
      if (bytes->size() + static_cast<std::uint64_t>(n) > maxBytes) {
        ok = false;
        error = EFBIG;
        break;
      }
      bytes->insert(bytes->end(), buffer, buffer + n);
    }
  } catch (const std::bad_alloc&) {
    // No memory for the file: refused like any other that cannot be read.
    ok = false;
    error = ENOMEM;
  }
  if (!ok) {
    bytes->clear();
    bytes->shrink_to_fit();
    errno = error;
  }
  return ok;
}

FileVersion VersionOf(const struct stat& st) {
  constexpr std::int64_t kNanos = 1000000000;
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), st.st_mtim.tv_sec * kNanos + st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec * kNanos + st.st_ctim.tv_nsec};
}

bool VersionOfOpenFile(int fd, FileVersion* version) {
  struct stat st {};
  if (!version || fstat(fd, &st) != 0) return false;
  *version = VersionOf(st);
  return true;
}

FILE* StreamFromStart(int fd, std::uint64_t maxBytes, ReadPiece seen) {
  return BoundedStreamOn(fcntl(fd, F_DUPFD_CLOEXEC, 0), maxBytes, /*positioned=*/true, std::move(seen));
}

bool IsReadableRegularFile(std::string_view stored) {
  const int fd = OpenRegular(stored, kAnySize);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace platform::sys
