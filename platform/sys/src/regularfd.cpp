/*
 * Checks a freshly opened descriptor and wraps it in a stream; both functions take over the
 * descriptor and close it on failure.
 */
#include "regularfd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::sys {

int KeepIfRegular(int fd, std::uint64_t maxBytes) {
  if (fd < 0) return fd;
  struct stat st {};
  int refusal = 0;
  if (fstat(fd, &st) != 0) refusal = errno;
  else if (!S_ISREG(st.st_mode)) refusal = EINVAL;
  else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) refusal = EFBIG;
  if (refusal != 0) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = refusal;
    return -1;
  }
  // Only O_NONBLOCK is cleared; the other status flags stay.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

FILE* StreamOn(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, mode);
  if (!file) close(fd);
  return file;
}

}  // namespace platform::sys
