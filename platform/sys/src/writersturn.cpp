#include "writersturn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "aclbytes.h"
#include "platform/sys/replacefile.h"
#include "savenames.h"

namespace platform::sys {

namespace {

constexpr const char* kLockSuffix = ".lock";

// SQLite's lock bytes in a database file (its file format's lock-byte page): the pending byte, the
// reserved byte after it, then the shared range of 510 bytes.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kLockBytes = 2 + 510;

// Read and write where write was given, nothing elsewhere.
constexpr mode_t kClasses[][2] = {{S_IWUSR, S_IRUSR | S_IWUSR}, {S_IWGRP, S_IRGRP | S_IWGRP}, {S_IWOTH, S_IROTH | S_IWOTH}};

mode_t WritersMode(mode_t mode) {
  mode_t writers = 0;
  for (const auto& [write, both] : kClasses)
    if (mode & write) writers |= both;
  return writers;
}

std::string WritersAcl(std::string acl) {
  if (!acl::WholeEntries(acl.size())) return "";
  auto* const bytes = reinterpret_cast<unsigned char*>(acl.data());
  for (size_t at = acl::kHeaderBytes + acl::kPermAt; at < acl.size(); at += acl::kEntryBytes) {
    const bool write = (acl::ReadLittle(bytes + at, acl::kPermBytes) & acl::kWrite) != 0;
    acl::WriteLittle(bytes + at, write ? acl::kRead | acl::kWrite : 0, acl::kPermBytes);
  }
  return acl;
}

// A new lock file at the name, with the writers' grant, locked from the start: made under a name of
// its own, given its grant and owner, then linked to the lock's name, which is never seen with any
// other grant. -1, with errno EEXIST, where another writer made one first.
int MakeLockFile(const HeldFolder& folder, const std::string& lock, const FileGrant& writers) {
  SaveTarget plan;
  plan.mode = writers.mode;
  plan.group = writers.group;
  plan.acl = writers.acl;
  std::string made;
  const int fd = MakeNewFile(folder, lock + ".", plan, &made);  // locked by its maker
  if (fd < 0) return -1;
  // The administrator's writes of a user's store leave the lock file the user's, as the store.
  const bool owned = geteuid() != 0 || writers.owner == uid_t(-1) || fchown(fd, writers.owner, gid_t(-1)) == 0;
  const bool linked = owned && linkat(folder.Fd(), made.c_str(), folder.Fd(), lock.c_str(), 0) == 0;
  const int error = errno;
  DropNewFile(folder, made, fd);
  if (linked) return fd;
  close(fd);
  errno = error;
  return -1;
}

}  // namespace

std::string WritersLockName(const std::string& leaf) { return "." + leaf + kLockSuffix; }

FileGrant WritersOnly(const FileGrant& grant) {
  FileGrant writers = grant;
  writers.mode = WritersMode(grant.mode);
  writers.acl = WritersAcl(grant.acl);
  return writers;
}

WritersTurn::Outcome WritersTurn::Take(std::shared_ptr<const HeldFolder> folder, const std::string& leaf,
                                       const FileGrant& grant, const std::function<bool(int)>& keepWaiting) {
  const std::string lock = WritersLockName(leaf);
  for (int looks = 0;; ++looks) {
    int fd = openat(folder->Fd(), lock.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = MakeLockFile(*folder, lock, WritersOnly(grant));
      if (fd < 0 && errno == EEXIST) continue;  // another writer's, made meanwhile
      if (fd < 0) return Outcome::kRefused;
    } else if (fd < 0) {
      // One this user cannot open: another writer's, while its turn lasts.
      if (errno != EACCES && errno != EPERM) return Outcome::kRefused;
      if (!keepWaiting(looks)) return Outcome::kLocked;
      continue;
    } else {
      struct stat st {};
      if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return Outcome::kRefused;
      }
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK) return Outcome::kRefused;
        if (!keepWaiting(looks)) return Outcome::kLocked;
        continue;
      }
    }
    // A turn taken on a lock file that its last writer removed as its turn ended is no turn: the
    // next writer takes its own on a new one.
    if (!Holds(folder->Fd(), lock, fd)) {
      close(fd);
      continue;
    }
    folder_ = std::move(folder);
    lock_ = lock;
    fd_ = fd;
    return Outcome::kTaken;
  }
}

WritersTurn::~WritersTurn() {
  if (fd_ < 0) return;
  RemoveOwn(folder_->Fd(), lock_, fd_);
  close(fd_);
}

bool WrittenInPlace(int fd) {
  struct flock probe {};
  probe.l_type = F_RDLCK;  // meets write locks only
  probe.l_whence = SEEK_SET;
  probe.l_start = kPendingByte;
  probe.l_len = kLockBytes;
  return fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace platform::sys
