#include "platform/sys/folders.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::sys {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string InstallFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&InstallFolder), &info) || !info.dli_fname) return ".";
  char* real = realpath(info.dli_fname, nullptr);
  std::string path = real ? real : info.dli_fname;
  std::free(real);
  for (int up = 0; up < 2; ++up) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    path.erase(slash == 0 ? 1 : slash);
  }
  return path;
}

namespace {

// mkdir that leaves an existing folder as it is (whose owner and mode the caller checks).
bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

}  // namespace

std::string LockFolderPlace() {
  // Never $XDG_RUNTIME_DIR or $TMPDIR: a login shell and an su or ssh shell of one user set them
  // differently, and starts that locked in different folders would not see each other.
  return EnvOr("TALVO_LOCK_ROOT", "/tmp") + "/talvo3d-" + std::to_string(geteuid());
}

int OpenUserLockFolder() {
  const std::string folder = LockFolderPlace();
  MakeFolder(folder);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  // A folder of the user's own that nobody else may enter, whoever made the name.
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0)
    return fd;
  if (fd >= 0) close(fd);
  return -1;
}

std::string UserLockFolder() {
  const int fd = OpenUserLockFolder();
  if (fd < 0) return {};
  close(fd);
  return LockFolderPlace();
}

std::string WindowsFolder() { return EnvOr("TALVO_WINDOWS_DIR", "/usr"); }
std::string SystemFolder() { return EnvOr("TALVO_SYSTEM_DIR", "/usr/bin"); }
std::string ProgramFilesFolder() { return EnvOr("TALVO_PROGRAMS_DIR", "/opt"); }

}  // namespace platform::sys
