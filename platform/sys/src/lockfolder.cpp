#include "platform/sys/lockfolder.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "aclbytes.h"
#include "platform/sys/folders.h"

namespace platform::sys {

namespace {

// The lock folder below the user's home.
constexpr const char* kLockFolderInHome = ".cache/talvo3d/lock";

// More than any file system keeps of a folder's access ACL.
constexpr size_t kAclMostBytes = platform::sys::acl::kHeaderBytes + 1024 * platform::sys::acl::kEntryBytes;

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

// Whether a folder whose mode lets its group write (with an access ACL, its mask) lets anyone but
// the user and the administrator write in it: its owning group, or a user or group that its ACL
// names, with write permission that the mask lets through.
bool GroupsOrAclLetOthersWrite(int fd, const struct stat& st) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);  // the folder is open for its path only
  std::vector<unsigned char> bytes(kAclMostBytes);
  const ssize_t size = getxattr(self.c_str(), acl::kAttribute, bytes.data(), bytes.size());
  if (size < 0 && (errno == ENODATA || errno == EOPNOTSUPP)) return !UsersOwnGroup(st.st_gid);
  if (size < 0 || !acl::WholeEntries(static_cast<size_t>(size)) ||
      acl::ReadLittle(bytes.data(), acl::kHeaderBytes) != acl::kVersion)
    return true;  // what the folder allows cannot be told
  const auto entries = (static_cast<size_t>(size) - acl::kHeaderBytes) / acl::kEntryBytes;
  auto field = [&](size_t i, size_t at, size_t count) {
    return acl::ReadLittle(bytes.data() + acl::kHeaderBytes + i * acl::kEntryBytes + at, count);
  };
  unsigned mask = acl::kWrite;
  for (size_t i = 0; i < entries; ++i)
    if (field(i, acl::kTagAt, acl::kTagBytes) == acl::kMask) mask = field(i, acl::kPermAt, acl::kPermBytes);
  for (size_t i = 0; i < entries; ++i) {
    const unsigned tag = field(i, acl::kTagAt, acl::kTagBytes), id = field(i, acl::kIdAt, acl::kIdBytes);
    if (!(field(i, acl::kPermAt, acl::kPermBytes) & mask & acl::kWrite)) continue;
    const bool others = (tag == acl::kUser && id != geteuid() && id != 0) ||
                        (tag == acl::kGroupObject && !UsersOwnGroup(st.st_gid)) ||
                        (tag == acl::kGroup && !UsersOwnGroup(static_cast<gid_t>(id)));
    if (others) return true;
  }
  return false;
}

// Whether someone other than the user and the administrator could rename or replace what a folder
// on the lock folder's way holds, and so move the lock folder aside while a start holds it, or
// point the way elsewhere between two starts. A shared folder with the sticky bit, such as /tmp,
// keeps each entry to its owner.
LockFolderFault WayFolderFault(int fd, const struct stat& st) {
  if (st.st_uid != geteuid() && st.st_uid != 0) return LockFolderFault::WayOthersOwn;
  if (st.st_mode & S_ISVTX) return LockFolderFault::None;
  if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && GroupsOrAclLetOthersWrite(fd, st)))
    return LockFolderFault::WayOpenToOthers;
  return LockFolderFault::None;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> names;
  for (size_t start = 0; start < path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start && path.compare(start, end - start, ".") != 0) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The walk from the root to the lock folder, one name at a time through descriptors, so that each
// folder is checked before anything in it is looked at or made, and every folder the way passes
// through is checked, those that links lead to and the links themselves included: a link on the way
// is another's to re-point unless the folder it lies in is safe, and the folder it leads to must be
// safe in its turn.
class LockWalk {
 public:
  LockWalk(const std::string& home, LockFolderCheck* check) : check_(check) {
    std::vector<std::string> names = Components(home);
    homeNames_ = names.size();
    for (const std::string& name : Components(kLockFolderInHome)) names.push_back(name);
    left_.assign(names.rbegin(), names.rend());
  }
  ~LockWalk() {
    if (fd_ >= 0) close(fd_);
  }
  LockWalk(const LockWalk&) = delete;
  LockWalk& operator=(const LockWalk&) = delete;

  // The lock folder open for reading, or -1 with the check's fault.
  int Open() {
    if (!Enter(open("/", kStep), "/")) return -1;
    while (!left_.empty()) {
      const std::string name = std::move(left_.back());
      left_.pop_back();
      const bool inHome = homeNames_ > 0;
      if (inHome) --homeNames_;
      if (name == "..") {
        const std::string parent = where_.substr(0, std::max<size_t>(where_.find_last_of('/'), 1));
        if (!Enter(openat(fd_, "..", kStep), parent)) return -1;
        continue;
      }
      int next = openat(fd_, name.c_str(), kStep);
      // Below the home, a folder still missing is made, private to the user, in a folder found safe.
      if (next < 0 && errno == ENOENT && !inHome && (mkdirat(fd_, name.c_str(), 0700) == 0 || errno == EEXIST))
        next = openat(fd_, name.c_str(), kStep);
      if (next < 0) return NotMade(errno);
      struct stat st;
      if (fstat(next, &st) != 0) {
        const int error = errno;
        close(next);
        return NotMade(error);
      }
      if (left_.empty()) return OpenLast(next, st);
      if (S_ISLNK(st.st_mode)) {
        const bool followed = Follow(next, st, name, inHome);
        close(next);
        if (!followed) return -1;
      } else if (!S_ISDIR(st.st_mode)) {
        close(next);
        return NotMade(ENOTDIR);
      } else if (!Enter(next, Joined(where_, name), &st)) {
        return -1;
      }
    }
    return NotMade(ENOENT);  // not reached: the lock folder is the last name
  }

 private:
  static constexpr int kStep = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  static constexpr int kMostLinks = 40;  // as the system follows at most

  // Makes folder (open, at that path) the one the walk stands in, once it is found safe.
  bool Enter(int folder, std::string path, const struct stat* known = nullptr) {
    struct stat st;
    if (folder < 0 || (!known && fstat(folder, &st) != 0)) {
      NotMade(errno);
      if (folder >= 0) close(folder);
      return false;
    }
    if (known) st = *known;
    if (!S_ISDIR(st.st_mode)) {
      close(folder);
      NotMade(ENOTDIR);
      return false;
    }
    if (fd_ >= 0) close(fd_);
    fd_ = folder;
    where_ = std::move(path);
    ownFolder_ = st.st_uid == geteuid();
    const LockFolderFault fault = WayFolderFault(fd_, st);
    if (fault == LockFolderFault::None) return true;
    Fault(fault, where_, ownFolder_);
    return false;
  }

  // Goes on where the link (open, named name in the folder the walk stands in) leads.
  bool Follow(int link, const struct stat& st, const std::string& name, bool inHome) {
    const std::string path = Joined(where_, name);
    if (st.st_uid != geteuid() && st.st_uid != 0) {
      if (ownFolder_) link_ = path;
      Fault(LockFolderFault::WayOthersOwn, path, false);
      return false;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ++links_ > kMostLinks ? -1 : readlinkat(link, "", target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
      NotMade(links_ > kMostLinks ? ELOOP : length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG);
      return false;
    }
    target.resize(static_cast<size_t>(length));
    // A link below the home, in a folder of the user's, is the user's to remove when it leads astray.
    if (!inHome && ownFolder_) link_ = path;
    const std::vector<std::string> names = Components(target);
    left_.insert(left_.end(), names.rbegin(), names.rend());
    if (inHome) homeNames_ += names.size();
    return target[0] != '/' || Enter(open("/", kStep), "/");
  }

  // The lock folder itself: a folder, not a link, of the user's own that nobody else may enter.
  int OpenLast(int last, const struct stat& st) {
    LockFolderFault fault = LockFolderFault::None;
    if (!S_ISDIR(st.st_mode)) fault = LockFolderFault::NotAFolder;
    else if (st.st_uid != geteuid()) fault = LockFolderFault::OthersOwn;
    else if (st.st_mode & 077) fault = LockFolderFault::OpenToOthers;
    const int folder = fault == LockFolderFault::None ? openat(last, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    const int error = errno;
    close(last);
    if (fault != LockFolderFault::None) {
      check_->fault = fault;
      return -1;
    }
    return folder >= 0 ? folder : NotMade(error);
  }

  int NotMade(int error) {
    check_->fault = LockFolderFault::NotMade;
    check_->error = error;
    return -1;
  }

  // A folder of the user's own is the user's to mend; one of another's is left by removing the link
  // that led there.
  void Fault(LockFolderFault fault, const std::string& folder, bool usersOwn) {
    check_->fault = fault;
    check_->folder = folder;
    if (!usersOwn) check_->link = link_;
  }

  LockFolderCheck* check_;
  std::vector<std::string> left_;  // the names still to walk, the next one last
  size_t homeNames_ = 0;           // how many of the next names are the home's own (never made)
  int fd_ = -1;                    // the folder the walk stands in, found safe
  std::string where_;              // its path, links resolved
  bool ownFolder_ = false;         // whether it is the user's
  int links_ = 0;
  std::string link_;  // the last link of the user's followed below the home
};

// The lock folder in the home, made where missing and opened as UserLockFolder takes it; -1 when it
// is not usable, with what is wrong.
int OpenLockFolder(const std::string& home, LockFolderCheck* check) {
  *check = {};
  if (home.empty() || home[0] != '/') {
    check->fault = LockFolderFault::NoHome;
    return -1;
  }
  check->folder = LockFolderIn(home);
  LockWalk walk(home, check);
  return walk.Open();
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
