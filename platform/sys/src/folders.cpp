#include "platform/sys/folders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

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

// ~/.cache/talvo3d/run-<host> of the user's home as the system knows it (not $HOME), made on first
// use. A home folder may be shared by several machines: each keeps its own.
std::string HomeRuntimeFolder() {
  const passwd* user = getpwuid(geteuid());
  const std::string home = user && user->pw_dir && *user->pw_dir ? user->pw_dir : EnvOr("HOME", "");
  if (home.empty()) return {};
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const std::string cache = home + "/.cache";
  const std::string folder = cache + "/talvo3d/run-" + host;
  std::error_code ec;
  std::filesystem::create_directories(cache, ec);
  if (!MakeFolder(cache + "/talvo3d") || !MakeFolder(folder)) return {};
  return IsPrivateFolder(folder) ? folder : std::string();
}

// $XDG_RUNTIME_DIR when it is a private folder, else "".
std::string RuntimeFolderFromEnvironment() {
  const std::string runtime = EnvOr("XDG_RUNTIME_DIR", "");
  return IsPrivateFolder(runtime) ? runtime : std::string();
}

}  // namespace

std::string PrivateRuntimeFolder() {
  // The session's folder first, whatever the environment says, so that every process of the user
  // finds the same one; a process started with another HOME or none still does.
  const std::string session = "/run/user/" + std::to_string(geteuid());
  if (IsPrivateFolder(session)) return session;
  if (std::string runtime = RuntimeFolderFromEnvironment(); !runtime.empty()) return runtime;
  return HomeRuntimeFolder();
}

std::string LockFolderPlace() {
  const std::string runtime = RuntimeFolderFromEnvironment();
  return runtime.empty() ? "/tmp/talvo3d-" + std::to_string(geteuid()) : runtime;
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
