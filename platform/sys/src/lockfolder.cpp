#include "platform/sys/lockfolder.h"

#include <unistd.h>

#include <utility>

#include "folderwalk.h"
#include "platform/sys/folders.h"

namespace platform::sys {

namespace {

// The lock folder below the user's home.
constexpr const char* kLockFolderInHome = ".cache/talvo3d/lock";

// The home the lock folder lies in. Never $HOME, $XDG_CACHE_HOME, $XDG_RUNTIME_DIR or $TMPDIR: a
// login shell and an su, sudo or ssh shell of one user set them differently, and starts that locked
// in different folders would not see each other. Nor a shared folder such as /tmp, where another
// user could make it first.
std::string LockHome() { return EnvOr("TALVO_LOCK_HOME", AccountHome(geteuid())); }

std::string LockFolderIn(const std::string& home) {
  return (home.back() == '/' ? home : home + "/") + kLockFolderInHome;
}

// The lock folder in the home, made where missing and opened as UserLockFolder takes it; -1 when it
// is not usable, with what is wrong. The home's own folders are never made.
int OpenLockFolder(const std::string& home, LockFolderCheck* check) {
  *check = {};
  if (home.empty() || home[0] != '/') {
    check->fault = LockFolderFault::NoHome;
    return -1;
  }
  check->folder = LockFolderIn(home);
  WalkRules rules;
  rules.keptNames = PathNames(home).size();
  rules.last = WalkRules::Last::Private;
  return OpenWalkedFolder(check->folder, rules, check);
}

}  // namespace

std::string LockFolderPlace() {
  const std::string home = LockHome();
  return home.empty() ? std::string() : LockFolderIn(home);
}

int OpenUserLockFolder() {
  LockFolderCheck check;
  return OpenLockFolder(LockHome(), &check);
}

LockFolderCheck CheckUserLockFolder() {
  LockFolderCheck check;
  const int fd = OpenLockFolder(LockHome(), &check);
  if (fd >= 0) close(fd);
  return check;
}

std::string UserLockFolder() {
  // A usable folder is the one checked: the user is looked up once.
  LockFolderCheck check = CheckUserLockFolder();
  return check.fault == LockFolderFault::None ? std::move(check.folder) : std::string();
}

}  // namespace platform::sys
