#include "common/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace common {

bool IsRegularFile(const char* path) {
  struct stat info {};
  return path && path[0] && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool IsMissingOrRegular(const char* path) {
  struct stat info {};
  return !path || !path[0] || stat(path, &info) != 0 || S_ISREG(info.st_mode);
}

FILE* OpenRegularFile(const char* path) {
  if (!path || !path[0]) return nullptr;
  // Non-blocking, so that opening a FIFO returns at once; checked on the open descriptor itself.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

bool EndsWithNoCase(const std::string& name, const std::string& ending) {
  if (name.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), name.end() - ending.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace common
