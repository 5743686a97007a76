#include "platform/sys/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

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

}  // namespace

FILE* OpenRegularFile(std::string_view stored, std::uint64_t maxBytes) {
  return StreamOn(OpenRegular(stored, maxBytes), "rb");
}

bool ReadRegularFile(std::string_view stored, std::vector<char>* bytes, std::uint64_t maxBytes) {
  if (!bytes) return false;
  bytes->clear();
  const int fd = OpenRegular(stored, maxBytes);
  if (fd < 0) return false;
  const bool ok = ReadOpenFile(fd, bytes, maxBytes);
  close(fd);
  return ok;
}

int OpenRegularAt(int folder, const char* name, std::uint64_t maxBytes) {
  return KeepIfRegular(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY), maxBytes);
}

bool ReadOpenFile(int fd, std::vector<char>* bytes, std::uint64_t maxBytes) {
  if (!bytes) return false;
  bytes->clear();
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))  // held once, not grown by doubling
    bytes->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), maxBytes)));
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return true;
    if (n < 0) break;
    if (bytes->size() + static_cast<std::uint64_t>(n) > maxBytes) {
      errno = EFBIG;
      break;
    }
    bytes->insert(bytes->end(), buffer, buffer + n);
  }
  const int why = errno;
  bytes->clear();
  errno = why;
  return false;
}

bool IsReadableRegularFile(std::string_view stored) {
  const int fd = OpenRegular(stored, kAnySize);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace platform::sys
