#include "platform/sys/replacefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/sys/paths.h"

namespace platform::sys {

FILE* ReplacingFile::Open(std::string_view stored) {
  Abandon();
  if (stored.empty()) return nullptr;
  m_target = NativePath(stored);
  std::string temp = m_target + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return nullptr;
  // The new file gets the old one's permissions, or those a newly created file would get.
  struct stat st{};
  mode_t mode;
  if (stat(m_target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  m_file = fdopen(fd, "wb");
  if (!m_file) {
    close(fd);
    unlink(temp.c_str());
    return nullptr;
  }
  m_temp = temp;
  return m_file;
}

bool ReplacingFile::Commit() {
  if (!m_file) return false;
  bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file) && fsync(fileno(m_file)) == 0;
  ok = std::fclose(m_file) == 0 && ok;
  m_file = nullptr;
  if (ok) ok = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
  if (!ok) unlink(m_temp.c_str());
  m_temp.clear();
  return ok;
}

void ReplacingFile::Abandon() {
  if (!m_file) return;
  std::fclose(m_file);
  m_file = nullptr;
  unlink(m_temp.c_str());
  m_temp.clear();
}

}  // namespace platform::sys
