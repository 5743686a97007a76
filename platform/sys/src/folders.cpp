#include "platform/sys/folders.h"

#include <dlfcn.h>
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

// A folder of the user's own that nobody else may enter, and not a link, whoever made the name.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

// mkdir that leaves an existing folder as it is (whose owner and mode the caller checks).
bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

}  // namespace

std::string LockFolderPlace() {
  // Never $XDG_RUNTIME_DIR or $TMPDIR: a login shell and an su or ssh shell of one user set them
  // differently, and starts that locked in different folders would not see each other.
  return EnvOr("TALVO_LOCK_ROOT", "/tmp") + "/talvo3d-" + std::to_string(geteuid());
}

std::string UserLockFolder() {
  const std::string folder = LockFolderPlace();
  MakeFolder(folder);
  return IsPrivateFolder(folder) ? folder : std::string();
}

std::string WindowsFolder() { return EnvOr("TALVO_WINDOWS_DIR", "/usr"); }
std::string SystemFolder() { return EnvOr("TALVO_SYSTEM_DIR", "/usr/bin"); }
std::string ProgramFilesFolder() { return EnvOr("TALVO_PROGRAMS_DIR", "/opt"); }

}  // namespace platform::sys
