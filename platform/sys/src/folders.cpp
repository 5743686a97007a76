#include "platform/sys/folders.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The lock folder below the user's home.
constexpr const char* kLockFolderInHome = ".cache/talvo3d/lock";

// The user's home as the password database gives it; "" when it gives none (or no absolute one).
std::string PasswordHome() {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  constexpr size_t kMaxBuffer = 1 << 20;
  while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < kMaxBuffer)
    buffer.resize(buffer.size() * 2);
  return found && found->pw_dir && found->pw_dir[0] == '/' ? found->pw_dir : "";
}

// Makes the lock folder and the folders on its way below the home where they are missing, each
// 0700 (one that exists stays as it is: the caller checks the lock folder's owner and mode). The
// error of the first that cannot be made, else 0.
int MakeLockFolder(const std::string& folder) {
  const size_t belowHome = folder.size() - std::strlen(kLockFolderInHome);
  for (size_t end = folder.find('/', belowHome);; end = folder.find('/', end + 1)) {
    if (mkdir(folder.substr(0, end).c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (end == std::string::npos) return 0;
  }
}

// The lock folder, made where missing and opened as UserLockFolder takes it; -1 when it is not
// usable, with the error of what could not be made or opened, if anything.
int OpenLockFolder(const std::string& folder, int* error) {
  *error = 0;
  if (folder.empty()) return -1;
  *error = MakeLockFolder(folder);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && !*error) *error = errno;
  struct stat st;
  // A folder of the user's own that nobody else may enter, whoever made the name.
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0)
    return fd;
  if (fd >= 0) close(fd);
  return -1;
}

}  // namespace

std::string LockFolderPlace() {
  // Never $HOME, $XDG_CACHE_HOME, $XDG_RUNTIME_DIR or $TMPDIR: a login shell and an su, sudo or
  // ssh shell of one user set them differently, and starts that locked in different folders would
  // not see each other. Nor a shared folder such as /tmp, where another user could make it first.
  const std::string home = EnvOr("TALVO_LOCK_HOME", PasswordHome());
  if (home.empty()) return {};
  return (home.back() == '/' ? home : home + "/") + kLockFolderInHome;
}

int OpenUserLockFolder() {
  int error = 0;
  return OpenLockFolder(LockFolderPlace(), &error);
}

std::string UserLockFolder() {
  const int fd = OpenUserLockFolder();
  if (fd < 0) return {};
  close(fd);
  return LockFolderPlace();
}

LockFolderFault UserLockFolderFault(int* error) {
  *error = 0;
  const std::string folder = LockFolderPlace();
  if (folder.empty()) return LockFolderFault::NoHome;
  int openError = 0;
  const int fd = OpenLockFolder(folder, &openError);
  if (fd >= 0) {
    close(fd);
    return LockFolderFault::None;
  }
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) {
    *error = openError ? openError : errno;
    return LockFolderFault::NotMade;
  }
  if (!S_ISDIR(st.st_mode)) return LockFolderFault::NotAFolder;
  if (st.st_uid != geteuid()) return LockFolderFault::OthersOwn;
  if (st.st_mode & 077) return LockFolderFault::OpenToOthers;
  *error = openError;  // the user's alone, yet it would not open
  return LockFolderFault::NotMade;
}

std::string WindowsFolder() { return EnvOr("TALVO_WINDOWS_DIR", "/usr"); }
std::string SystemFolder() { return EnvOr("TALVO_SYSTEM_DIR", "/usr/bin"); }
std::string ProgramFilesFolder() { return EnvOr("TALVO_PROGRAMS_DIR", "/opt"); }

}  // namespace platform::sys
