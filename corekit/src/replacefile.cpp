#include "replacefile.h"

#include <fcntl.h>
#include <unistd.h>

namespace corekit {

FILE* BeginReplace(const std::string& target, std::string& copyName) {
  copyName = target + ".TMP";
  int fd = open(copyName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

bool EndReplace(FILE* copy, const std::string& copyName, const std::string& target, bool keep) {
  bool written = std::fflush(copy) == 0 && fsync(fileno(copy)) == 0;
  written = (std::fclose(copy) == 0) && written;
  if (keep && written && std::rename(copyName.c_str(), target.c_str()) == 0) return true;
  std::remove(copyName.c_str());
  return false;
}

}  // namespace corekit
