/*
 * Works out where the user's, the program's and the system's folders lie, from environment
 * variables, the password database and the place this code was loaded from. The environment is
 * read again on each call, and no folder is created or checked for existence here.
 */
#include "platform/sys/folders.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "folderwalk.h"

namespace platform::sys {

// A variable set to the empty string counts as unset; a relative value is accepted, unlike in
// AbsoluteEnvOr.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

namespace {

constexpr const char* kNoHome = "/";  // where the user's folders lie when no home is known

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

// $name when it is an absolute path, else below in the user's home.
std::string AbsoluteEnvOr(const char* name, const char* below) {
  const char* set = std::getenv(name);
  return IsAbsolute(set) ? std::string(set) : InUserHome(below);
}

}  // namespace

std::string HomeFolder(const std::string& fallback) {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  const std::string account = AccountHome(geteuid());
  return IsAbsolute(account.c_str()) ? account : fallback;
}

std::string InUserHome(const std::string& below) {
  // The "/" fallback keeps home from being empty, so back() below is valid and "/" with ".config"
  // gives "/.config".
  const std::string home = HomeFolder(kNoHome);
  if (below.empty()) return home;
  return home + (home.back() == '/' ? "" : "/") + below;
}

std::string UserDataFolder() { return AbsoluteEnvOr("XDG_DATA_HOME", ".local/share"); }
std::string UserConfigFolder() { return AbsoluteEnvOr("XDG_CONFIG_HOME", ".config"); }
std::string UserCacheFolder() { return AbsoluteEnvOr("XDG_CACHE_HOME", ".cache"); }
std::string UserStateFolder() { return AbsoluteEnvOr("XDG_STATE_HOME", ".local/state"); }

std::string InstallFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&InstallFolder), &info) || !info.dli_fname) return ".";
  // Links are resolved first, so the climb below starts from the real file; if that fails, the
  // loader's name serves.
  char* real = realpath(info.dli_fname, nullptr);
  std::string path = real ? real : info.dli_fname;
  std::free(real);
  // The first pass drops the file name, the second its folder: /opt/talvo/bin/app gives
  // /opt/talvo. Reaching the root stays at "/".
  for (int up = 0; up < 2; ++up) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    path.erase(slash == 0 ? 1 : slash);
  }
  return path;
}

std::string WindowsFolder() { return EnvOr("TALVO_WINDOWS_DIR", "/usr"); }
std::string SystemFolder() { return EnvOr("TALVO_SYSTEM_DIR", "/usr/bin"); }
std::string ProgramFilesFolder() { return EnvOr("TALVO_PROGRAMS_DIR", "/opt"); }

}  // namespace platform::sys
