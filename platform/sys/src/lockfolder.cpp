#include "platform/sys/lockfolder.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/sys/folders.h"

namespace platform::sys {

namespace {

// The lock folder below the user's home.
constexpr const char* kLockFolderInHome = ".cache/talvo3d/lock";

// The user as the password database gives it.
struct Account {
  bool known = false;
  std::string name;
  std::string home;  // "" when it gives none (or no absolute one)
  gid_t group = 0;
};

// An entry of the password or group database, looked up with a buffer grown until it fits; null
// when there is none.
template <class Entry, class Id>
Entry* LookUp(int (*lookup)(Id, Entry*, char*, size_t, Entry**), Id id, int sizeName, Entry& entry,
              std::vector<char>& buffer) {
  const long suggested = sysconf(sizeName);
  buffer.resize(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  Entry* found = nullptr;
  constexpr size_t kMaxBuffer = 1 << 24;  // a group may list many members
  while (lookup(id, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < kMaxBuffer)
    buffer.resize(buffer.size() * 2);
  return found;
}

Account PasswordAccount() {
  passwd entry{};
  std::vector<char> buffer;
  const passwd* found = LookUp(getpwuid_r, geteuid(), _SC_GETPW_R_SIZE_MAX, entry, buffer);
  Account account;
  if (!found) return account;
  account.known = true;
  account.name = found->pw_name ? found->pw_name : "";
  account.home = found->pw_dir && found->pw_dir[0] == '/' ? found->pw_dir : "";
  account.group = found->pw_gid;
  return account;
}

// The home the lock folder lies in. Never $HOME, $XDG_CACHE_HOME, $XDG_RUNTIME_DIR or $TMPDIR: a
// login shell and an su, sudo or ssh shell of one user set them differently, and starts that locked
// in different folders would not see each other. Nor a shared folder such as /tmp, where another
// user could make it first.
std::string LockHome() { return EnvOr("TALVO_LOCK_HOME", PasswordAccount().home); }

std::string LockFolderIn(const std::string& home) {
  return (home.back() == '/' ? home : home + "/") + kLockFolderInHome;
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

// Whether only the user may write in a folder of this group: the user's own group, by name and
// number, that names no other member (the group each user gets for their own).
bool UsersOwnGroup(gid_t gid) {
  const Account account = PasswordAccount();
  if (!account.known || gid != account.group) return false;
  group entry{};
  std::vector<char> buffer;
  const group* found = LookUp(getgrgid_r, gid, _SC_GETGR_R_SIZE_MAX, entry, buffer);
  if (!found || !found->gr_name || account.name != found->gr_name) return false;
  for (char** member = found->gr_mem; member && *member; ++member)
    if (account.name != *member) return false;
  return true;
}

// Whether someone other than the user and the administrator could rename or replace what a folder
// on the lock folder's way holds, and so move the lock folder aside while a start holds it, for a
// later start to make another beside it. A shared folder with the sticky bit, such as /tmp, keeps
// each entry to its owner.
LockFolderFault WayFolderFault(const struct stat& st) {
  if (st.st_uid != geteuid() && st.st_uid != 0) return LockFolderFault::WayOthersOwn;
  if (st.st_mode & S_ISVTX) return LockFolderFault::None;
  if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !UsersOwnGroup(st.st_gid)))
    return LockFolderFault::WayOpenToOthers;
  return LockFolderFault::None;
}

bool SameFolder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folders above the open lock folder (lockStat its own), walked through "..", so that the walk
// meets the folders it lies in now, whatever links its name went through: up to the home, or up to
// the root for a way that leaves the home through a link. The fault of the first that others could
// change, and how many folders above the lock folder it lies.
LockFolderFault WayFault(int lockFd, const struct stat& lockStat, const std::string& home, int* above, int* error) {
  struct stat homeStat {};
  const bool homeKnown = stat(home.c_str(), &homeStat) == 0;
  struct stat below = lockStat;
  constexpr int kMostFolders = 2048;  // far beyond any path the system takes
  int folder = openat(lockFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (*above = 1; *above <= kMostFolders; ++*above) {
    struct stat st;
    if (folder < 0 || fstat(folder, &st) != 0) {
      *error = errno;
      if (folder >= 0) close(folder);
      return LockFolderFault::NotMade;
    }
    // The root is its own parent, and was checked one step below.
    const bool root = SameFolder(st, below);
    const LockFolderFault fault = root ? LockFolderFault::None : WayFolderFault(st);
    if (root || fault != LockFolderFault::None || (homeKnown && SameFolder(st, homeStat))) {
      close(folder);
      return fault;
    }
    const int parent = openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = parent;
    below = st;
  }
  close(folder);
  *error = ELOOP;
  return LockFolderFault::NotMade;
}

// The folder so many folders above the lock folder, as it lies now, for the user to be told.
std::string FolderAbove(const std::string& folder, int above) {
  char* real = realpath(folder.c_str(), nullptr);
  std::string path = real ? real : folder;
  std::free(real);
  for (; above > 0 && path.size() > 1; --above) path.erase(std::max<size_t>(path.find_last_of('/'), 1));
  return path;
}

// What stands under the lock folder's name when it would not open as the user's alone.
LockFolderFault NamedFolderFault(const std::string& folder, int* error) {
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) {
    if (!*error) *error = errno;
    return LockFolderFault::NotMade;
  }
  if (!S_ISDIR(st.st_mode)) return LockFolderFault::NotAFolder;
  if (st.st_uid != geteuid()) return LockFolderFault::OthersOwn;
  if (st.st_mode & 077) return LockFolderFault::OpenToOthers;
  return LockFolderFault::NotMade;  // the user's alone, yet it would not open (error says why)
}

// The lock folder in the home, made where missing and opened as UserLockFolder takes it; -1 when it
// is not usable, with what is wrong.
int OpenLockFolder(const std::string& home, LockFolderCheck* check) {
  *check = {};
  if (home.empty()) {
    check->fault = LockFolderFault::NoHome;
    return -1;
  }
  check->folder = LockFolderIn(home);
  check->error = MakeLockFolder(check->folder);
  const int fd = open(check->folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && !check->error) check->error = errno;
  struct stat st;
  // A folder of the user's own that nobody else may enter, whoever made the name, on a way that
  // nobody else may change.
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0) {
    int above = 0;
    check->error = 0;
    check->fault = WayFault(fd, st, home, &above, &check->error);
    if (check->fault == LockFolderFault::None) return fd;
    close(fd);
    if (check->fault != LockFolderFault::NotMade) check->folder = FolderAbove(check->folder, above);
    return -1;
  }
  if (fd >= 0) close(fd);
  check->fault = NamedFolderFault(check->folder, &check->error);
  return -1;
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
