#include "platform/sys/folderway.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "aclbytes.h"
#include "folderwalk.h"
#include "platform/sys/desktop.h"

namespace platform::sys {

namespace {

// More than any file system keeps of a folder's access ACL.
constexpr size_t kAclMostBytes = acl::kHeaderBytes + 1024 * acl::kEntryBytes;

// A user as the password database gives it.
struct Account {
  bool known = false;
  std::string name;
  std::string home;  // "" when the database gives none (or no absolute one)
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

Account AccountOf(uid_t uid) {
  passwd entry{};
  std::vector<char> buffer;
  const passwd* found = LookUp(getpwuid_r, uid, _SC_GETPW_R_SIZE_MAX, entry, buffer);
  Account account;
  if (!found) return account;
  account.known = true;
  account.name = found->pw_name ? found->pw_name : "";
  account.home = found->pw_dir && found->pw_dir[0] == '/' ? found->pw_dir : "";
  account.group = found->pw_gid;
  return account;
}

// Whether another user than uid has gid for their primary group, and so may write wherever the
// group may whatever the group's member list says; also when the password database cannot be read
// to its end, since nobody can then tell.
bool AnotherUsersPrimaryGroup(uid_t uid, gid_t gid) {
  passwd entry{};
  std::vector<char> buffer(16384);
  constexpr size_t kMaxBuffer = 1 << 24;
  bool another = false;
  setpwent();
  for (;;) {
    passwd* found = nullptr;
    const int error = getpwent_r(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < kMaxBuffer) {
      buffer.resize(buffer.size() * 2);  // the same entry is read again
      continue;
    }
    if (error != 0 || !found) {
      another = error != 0 && error != ENOENT;
      break;
    }
    if (found->pw_gid == gid && found->pw_uid != uid) {
      another = true;
      break;
    }
  }
  endpwent();
  return another;
}

// Whether a group is the user's own: named after the user, the user's own number, naming no other
// member and no other user's primary group (the group each user gets for their own), so that only
// the user may write in a folder that its group may write in.
bool OwnGroupOf(uid_t uid, gid_t gid) {
  const Account account = AccountOf(uid);
  if (!account.known || gid != account.group) return false;
  group entry{};
  std::vector<char> buffer;
  const group* found = LookUp(getgrgid_r, gid, _SC_GETGR_R_SIZE_MAX, entry, buffer);
  if (!found || !found->gr_name || account.name != found->gr_name) return false;
  for (char** member = found->gr_mem; member && *member; ++member)
    if (account.name != *member) return false;
  return !AnotherUsersPrimaryGroup(uid, gid);
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The walk from the root to a folder, one name at a time through descriptors, so that each folder
// is checked before anything in it is looked at or made, and every folder the way passes through is
// checked, those that links lead to and the links themselves included: a link on the way is
// another's to re-point unless the folder it lies in is sound, and the folder it leads to must be
// sound in its turn.
class FolderWalk {
 public:
  FolderWalk(const std::string& path, const WalkRules& rules, FolderCheck* check) : rules_(rules), check_(check) {
    const std::vector<std::string> names = PathNames(path);
    keptNames_ = std::min(rules.keptNames, names.size());
    left_.assign(names.rbegin(), names.rend());
  }
  ~FolderWalk() {
    if (fd_ >= 0) close(fd_);
  }
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  // The folder open, or -1 with the check's fault.
  int Open() {
    if (!Enter(open("/", kStep), "/")) return -1;
    while (!left_.empty()) {
      const std::string name = std::move(left_.back());
      left_.pop_back();
      const bool kept = keptNames_ > 0;
      if (kept) --keptNames_;
      if (name == "..") {
        const std::string parent = where_.substr(0, std::max<size_t>(where_.find_last_of('/'), 1));
        if (!Enter(openat(fd_, "..", kStep), parent)) return -1;
        continue;
      }
      int next = openat(fd_, name.c_str(), kStep);
      // Past the names kept, a folder still missing is made, private to the user, in a folder found sound.
      if (next < 0 && errno == ENOENT && !kept && (mkdirat(fd_, name.c_str(), 0700) == 0 || errno == EEXIST))
        next = openat(fd_, name.c_str(), kStep);
      if (next < 0) return NotMade(errno);
      struct stat st;
      if (fstat(next, &st) != 0) {
        const int error = errno;
        close(next);
        return NotMade(error);
      }
      // The lock folder is never a link; the link at a closed folder's or file's name is followed.
      if (left_.empty() && !(rules_.last != WalkRules::Last::Private && S_ISLNK(st.st_mode))) return OpenLast(next, st);
      if (S_ISLNK(st.st_mode)) {
        const bool followed = Follow(next, st, name, kept);
        close(next);
        if (!followed) return -1;
      } else if (!S_ISDIR(st.st_mode)) {
        close(next);
        return NotMade(ENOTDIR);
      } else if (!Enter(next, Joined(where_, name), &st)) {
        return -1;
      }
    }
    // The path ended in the root or in "..": the folder the walk stands in is the one judged.
    struct stat st;
    if (fstat(fd_, &st) != 0) return NotMade(errno);
    const int last = std::exchange(fd_, -1);
    return OpenLast(last, st);
  }

 private:
  static constexpr int kStep = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  static constexpr int kMostLinks = 40;  // as the system follows at most

  bool Trusted(uid_t uid) const {
    const std::vector<uid_t>& trusted = rules_.trusted;
    return uid == 0 || uid == geteuid() || std::find(trusted.begin(), trusted.end(), uid) != trusted.end();
  }

  bool TrustedGroup(gid_t gid) const {
    if (OwnGroupOf(0, gid) || OwnGroupOf(geteuid(), gid)) return true;
    return std::any_of(rules_.trusted.begin(), rules_.trusted.end(), [gid](uid_t uid) { return OwnGroupOf(uid, gid); });
  }

  // Who besides the trusted may write in the folder (open as fd): by its mode, its owning group, or
  // a user or group that its ACL names, with write permission that the ACL's mask lets through. A
  // folder whose sticky bit keeps each name to its owner lets nobody rename or replace another's.
  std::vector<FolderWriter> OtherWriters(int fd, const struct stat& st, bool stickyKeeps) const {
    std::vector<FolderWriter> writers;
    if (stickyKeeps && (st.st_mode & S_ISVTX)) return writers;
    if (st.st_mode & S_IWOTH) writers.push_back({FolderWriter::Kind::Everyone, "", false});
    if (!(st.st_mode & S_IWGRP)) return writers;  // with an ACL, its mask: nobody it names may write
    const std::string self = "/proc/self/fd/" + std::to_string(fd);  // the folder is open for its path only
    std::vector<unsigned char> bytes(kAclMostBytes);
    const ssize_t size = getxattr(self.c_str(), acl::kAttribute, bytes.data(), bytes.size());
    if (size < 0 && (errno == ENODATA || errno == EOPNOTSUPP)) {
      if (!TrustedGroup(st.st_gid)) writers.push_back({FolderWriter::Kind::Group, GroupNameOrNumber(st.st_gid), false});
      return writers;
    }
    if (size < 0 || !acl::WholeEntries(static_cast<size_t>(size)) ||
        acl::ReadLittle(bytes.data(), acl::kHeaderBytes) != acl::kVersion) {
      writers.push_back({FolderWriter::Kind::Unknown, "", true});  // what the folder allows cannot be told
      return writers;
    }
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
      if (tag == acl::kUser && !Trusted(id)) writers.push_back({FolderWriter::Kind::User, UserNameOrNumber(id), true});
      if (tag == acl::kGroupObject && !TrustedGroup(st.st_gid))
        writers.push_back({FolderWriter::Kind::Group, GroupNameOrNumber(st.st_gid), true});
      if (tag == acl::kGroup && !TrustedGroup(static_cast<gid_t>(id)))
        writers.push_back({FolderWriter::Kind::Group, GroupNameOrNumber(static_cast<gid_t>(id)), true});
    }
    return writers;
  }

  // Makes folder (open, at that path) the one the walk stands in, once it is found sound: a folder
  // on the way.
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
    if (!Trusted(st.st_uid)) {
      check_->owner = UserNameOrNumber(st.st_uid);
      Fault(FolderFault::WayOthersOwn, where_, ownFolder_);
      return false;
    }
    std::vector<FolderWriter> writers = OtherWriters(fd_, st, true);
    if (writers.empty()) return true;
    check_->writers = std::move(writers);
    Fault(FolderFault::WayOpenToOthers, where_, ownFolder_);
    return false;
  }

  // Goes on where the link (open, named name in the folder the walk stands in) leads.
  bool Follow(int link, const struct stat& st, const std::string& name, bool kept) {
    const std::string path = Joined(where_, name);
    if (!Trusted(st.st_uid)) {
      if (ownFolder_) link_ = path;
      check_->owner = UserNameOrNumber(st.st_uid);
      Fault(FolderFault::WayOthersOwn, path, false);
      return false;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ++links_ > kMostLinks ? -1 : readlinkat(link, "", target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
      NotMade(links_ > kMostLinks ? ELOOP : length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG);
      return false;
    }
    target.resize(static_cast<size_t>(length));
    // A link past the names kept, in a folder of the user's, is the user's to remove when it leads astray.
    if (!kept && ownFolder_) link_ = path;
    const std::vector<std::string> names = PathNames(target);
    left_.insert(left_.end(), names.rbegin(), names.rend());
    if (kept) keptNames_ += names.size();
    return target[0] != '/' || Enter(open("/", kStep), "/");
  }

  // The folder itself: the user's alone (a folder, not a link, nobody else may enter), or closed (a
  // trusted user's folder nobody else may add names to, whatever its sticky bit, or a trusted user's
  // plain file nobody else may write). Private: open for reading; closed: as walked.
  int OpenLast(int last, const struct stat& st) {
    FolderFault fault = FolderFault::None;
    const bool closed = rules_.last != WalkRules::Last::Private;
    if (rules_.last == WalkRules::Last::ClosedFile ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)) {
      fault = FolderFault::NotAFolder;
    } else if (closed ? !Trusted(st.st_uid) : st.st_uid != geteuid()) {
      fault = FolderFault::OthersOwn;
      check_->owner = UserNameOrNumber(st.st_uid);
    } else if (!closed && (st.st_mode & 077)) {
      fault = FolderFault::OpenToOthers;
    } else if (closed) {
      check_->writers = OtherWriters(last, st, false);
      if (!check_->writers.empty()) fault = FolderFault::OpenToOthers;
    }
    if (fault != FolderFault::None) {
      close(last);
      check_->fault = fault;
      return -1;
    }
    if (closed) return last;
    const int folder = openat(last, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    close(last);
    return folder >= 0 ? folder : NotMade(error);
  }

  int NotMade(int error) {
    check_->fault = FolderFault::NotMade;
    check_->error = error;
    return -1;
  }

  // A folder of the user's own is the user's to mend; one of another's is left by removing the link
  // that led there.
  void Fault(FolderFault fault, const std::string& folder, bool usersOwn) {
    check_->fault = fault;
    check_->folder = folder;
    if (!usersOwn) check_->link = link_;
  }

  const WalkRules& rules_;
  FolderCheck* check_;
  std::vector<std::string> left_;  // the names still to walk, the next one last
  size_t keptNames_ = 0;           // how many of the next names are never made
  int fd_ = -1;                    // the folder the walk stands in, found sound
  std::string where_;              // its path, links resolved
  bool ownFolder_ = false;         // whether it is the user's
  int links_ = 0;
  std::string link_;  // the last link of the user's followed past the names kept
};

std::string WritersIn(const std::vector<FolderWriter>& writers) {
  std::string text;
  for (size_t i = 0; i < writers.size(); ++i) {
    if (i > 0) text += i + 1 == writers.size() ? " and " : ", ";
    const FolderWriter& w = writers[i];
    const std::string by = w.byAcl ? " (by its ACL)" : " (by its mode)";
    switch (w.kind) {
      case FolderWriter::Kind::User: text += "the user " + w.name + by; break;
      case FolderWriter::Kind::Group: text += "the members of the group " + w.name + by; break;
      case FolderWriter::Kind::Everyone: text += "every user" + by; break;
      case FolderWriter::Kind::Unknown: text += "whoever its ACL names (it cannot be read)"; break;
    }
  }
  return text;
}

}  // namespace

std::string AccountHome(uid_t uid) { return AccountOf(uid).home; }

std::vector<std::string> PathNames(const std::string& path) {
  std::vector<std::string> names;
  for (size_t start = 0; start < path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start && path.compare(start, end - start, ".") != 0) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

int OpenWalkedFolder(const std::string& path, const WalkRules& rules, FolderCheck* check) {
  FolderWalk walk(path, rules, check);
  return walk.Open();
}

namespace {

FolderCheck CheckClosed(const std::string& path, const std::vector<uid_t>& trusted, WalkRules::Last last) {
  FolderCheck check;
  check.folder = path;
  check.file = last == WalkRules::Last::ClosedFile;
  if (path.empty() || path[0] != '/') {
    check.fault = FolderFault::NotMade;
    check.error = ENOENT;
    return check;
  }
  WalkRules rules;
  rules.trusted = trusted;
  rules.last = last;
  const int fd = OpenWalkedFolder(path, rules, &check);
  if (fd >= 0) close(fd);
  return check;
}

// The problem in words of a check that found others may change what it judged; "" for any other.
std::string OthersMayChange(const FolderCheck& check, const std::string& path) {
  switch (check.fault) {
    case FolderFault::OthersOwn:
    case FolderFault::OpenToOthers:
    case FolderFault::WayOthersOwn:
    case FolderFault::WayOpenToOthers: return ClosedFolderProblem(check, path);
    default: return "";
  }
}

}  // namespace

FolderCheck CheckClosedFolder(const std::string& path, const std::vector<uid_t>& trusted) {
  return CheckClosed(path, trusted, WalkRules::Last::Closed);
}

FolderCheck CheckClosedFile(const std::string& path, const std::vector<uid_t>& trusted) {
  return CheckClosed(path, trusted, WalkRules::Last::ClosedFile);
}

std::string ClosedFolderProblem(const FolderCheck& check, const std::string& target) {
  const std::string way = "the folder " + check.folder + ", on the way to " + target + ", ";
  switch (check.fault) {
    case FolderFault::None: return "";
    case FolderFault::NoHome:
    case FolderFault::NotMade:
      return check.error == ENOENT ? target + " does not exist"
                                   : target + " cannot be opened (" + std::strerror(check.error) + ")";
    case FolderFault::NotAFolder: return target + (check.file ? " is not a plain file" : " is not a folder");
    case FolderFault::OthersOwn:
      return (check.file ? "the file " : "the folder ") + target + " belongs to another user, " + check.owner;
    case FolderFault::OpenToOthers:
      return (check.file ? "other users may write in the file " : "other users may add names to the folder ") + target +
             ": " + WritersIn(check.writers);
    case FolderFault::WayOthersOwn: return way + "belongs to another user, " + check.owner;
    case FolderFault::WayOpenToOthers:
      return way + "lets other users rename or replace what it holds: " + WritersIn(check.writers);
  }
  return "";
}

std::string OthersMayChangeFolder(const std::string& path, const std::vector<uid_t>& trusted) {
  return OthersMayChange(CheckClosedFolder(path, trusted), path);
}

std::string OthersMayChangeFile(const std::string& path, const std::vector<uid_t>& trusted) {
  return OthersMayChange(CheckClosedFile(path, trusted), path);
}

std::string InstallFolderRefusal(const std::string& folder) {
  std::string path = folder;
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A folder that cannot be made or is a file is the destination's own checks' to refuse.
  const std::string problem = OthersMayChangeFolder(path);
  if (problem.empty()) return "";
  return "Talvo cannot be installed in " + folder + ": " + problem +
         ".\n\nWhoever may add names there could put programs of their own in place of Talvo's, which your menu "
         "entries would then start as you. Choose a folder that only you and the administrator may write in.";
}

}  // namespace platform::sys
