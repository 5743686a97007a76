#include "platform/sys/sharedblock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/sys/lockfolder.h"
#include "platform/sys/processstart.h"

namespace platform::sys {

namespace {

// Bytes of the lock file that carry the locks (open file description locks: they belong to the
// open file, not the process, so they never mix with other locks a program takes on the file).
constexpr off_t kGateByte = 0;   // held exclusively while opening, closing or updating a header
constexpr off_t kUsersByte = 1;  // held shared by every user of the block
constexpr off_t kRoleByte = 2;   // held exclusively by the holder of the role

// Where the system keeps the blocks, to name one to the user.
const std::string kShmFolder = "/dev/shm";

// The hex digits of a block name's random tail.
constexpr size_t kTailDigits = 16;

// Past the caller's bytes the block names the holder of the role, a process by its id and start
// time. The role's lock tells the users of one lock file apart; this tells any process that opens
// the block, even one that did not find that lock file (it was cleaned away), that the holder is
// alive: such a block is joined, never taken for stale, and its role is not taken.
struct RoleHolder {
  int64_t pid;
  uint64_t start;
};
constexpr size_t kHolderBytes = sizeof(RoleHolder);

RoleHolder* HolderIn(unsigned char* data, size_t size) { return reinterpret_cast<RoleHolder*>(data + size); }

void SetHolder(RoleHolder* holder, pid_t pid, uint64_t start) {
  __atomic_store_n(&holder->pid, 0, __ATOMIC_RELEASE);
  __atomic_store_n(&holder->start, start, __ATOMIC_RELEASE);
  __atomic_store_n(&holder->pid, static_cast<int64_t>(pid), __ATOMIC_RELEASE);
}

bool HolderAlive(const RoleHolder* holder) {
  const int64_t pid = __atomic_load_n(&holder->pid, __ATOMIC_ACQUIRE);
  const uint64_t start = __atomic_load_n(&holder->start, __ATOMIC_ACQUIRE);
  return pid > 0 && ProcessRuns(static_cast<pid_t>(pid), start);
}

// Whether the block of this system name (the user's own, at least size bytes) names a living
// holder of its role; its descriptor, to join it, when it does.
int OpenLivingBlock(const std::string& systemName, size_t size) {
  if (systemName.empty()) return -1;
  const int fd = shm_open(systemName.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct stat st;
  bool alive = false;
  if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && static_cast<size_t>(st.st_size) >= size + kHolderBytes) {
    void* view = mmap(nullptr, size + kHolderBytes, PROT_READ, MAP_SHARED, fd, 0);
    if (view != MAP_FAILED) {
      alive = HolderAlive(HolderIn(static_cast<unsigned char*>(view), size));
      munmap(view, size + kHolderBytes);
    }
  }
  if (alive) return fd;
  close(fd);
  return -1;
}

bool SetLock(int fd, short type, off_t byte, bool wait) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// True when nobody else holds any lock on the byte.
bool Unheld(int fd, off_t byte) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
}

bool SafeNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// The block's name as one safe file-name component: other bytes are written as %XX, so that
// different names never meet; a very long name is cut and told apart by a hash of the whole.
std::string NameComponent(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    if (SafeNameChar(c)) {
      out += c;
    } else {
      auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  constexpr size_t kMax = 200;  // leaves room for the prefix and a random tail within NAME_MAX
  if (out.size() > kMax) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char tail[24];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    out.resize(kMax - 17);
    out += tail;
  }
  return out;
}

// The block's system name as the lock file records it; "" when it records none of this name.
std::string RecordedName(int lockFd, const std::string& plain) {
  char text[NAME_MAX + 2] = {};
  const ssize_t n = pread(lockFd, text, NAME_MAX + 1, 0);
  if (n <= 0 || static_cast<size_t>(n) > NAME_MAX) return {};
  std::string name(text, static_cast<size_t>(n));
  return name.rfind(plain, 0) == 0 && name.find('/', 1) == std::string::npos ? name : std::string();
}

bool RecordName(int lockFd, const std::string& systemName) {
  return ftruncate(lockFd, 0) == 0 &&
         pwrite(lockFd, systemName.data(), systemName.size(), 0) == static_cast<ssize_t>(systemName.size());
}

// A new block: under its plain name when that is free, else (someone else's object holds the name)
// under the plain name with a random tail that nobody can know beforehand. -1 when none can be made.
int CreateBlock(const std::string& plain, std::string& systemName) {
  constexpr int kRandomTries = 8;
  systemName = plain;
  int fd = shm_open(plain.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  for (int attempt = 0; fd < 0 && errno == EEXIST && attempt < kRandomTries; ++attempt) {
    uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    char tail[20];
    std::snprintf(tail, sizeof tail, "~%0*llx", static_cast<int>(kTailDigits), static_cast<unsigned long long>(random));
    systemName = plain + tail;
    fd = shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  return fd;
}

}  // namespace

std::string SharedBlock::SystemName(std::string_view name) {
  return "/talvo3d-" + std::to_string(geteuid()) + "-" + NameComponent(name);
}

std::string SharedBlock::LockPath(std::string_view name) {
  const std::string folder = UserLockFolder();
  return folder.empty() ? std::string() : folder + "/" + LockFileName(name);
}

std::string SharedBlock::LockFileName(std::string_view name) { return "talvo3d-" + NameComponent(name) + ".lock"; }

void SharedBlock::Remove(std::string_view name) {
  const int dirFd = OpenUserLockFolder();
  const std::string lockFile = LockFileName(name);
  const int lockFd = dirFd < 0 ? -1 : openat(dirFd, lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (lockFd >= 0) {
    const std::string recorded = RecordedName(lockFd, SystemName(name));
    if (!recorded.empty()) shm_unlink(recorded.c_str());
    close(lockFd);
    unlinkat(dirFd, lockFile.c_str(), 0);
  }
  if (dirFd >= 0) close(dirFd);
  shm_unlink(SystemName(name).c_str());
}

SharedBlock::Gate::Gate(int fd) : fd_(fd) {
  if (fd_ >= 0 && !SetLock(fd_, F_WRLCK, kGateByte, true)) fd_ = -1;
}

SharedBlock::Gate::~Gate() {
  if (fd_ >= 0) SetLock(fd_, F_UNLCK, kGateByte, false);
}

SharedBlock::Opened SharedBlock::Open(std::string_view name, size_t size) {
  Close();
  failure_ = {};
  if (name.empty() || size == 0) return Opened::NoBlock;
  const int dirFd = OpenUserLockFolder();
  if (dirFd < 0) {
    failure_ = {errno, LockFolderPlace()};
    return Opened::NoBlock;
  }
  // Cleaners of old files pass by a folder that someone holds a shared lock on: the lock file
  // stays as long as the block is open.
  flock(dirFd, LOCK_SH | LOCK_NB);
  std::string lockFile = LockFileName(name);
  const std::string lockPath = LockPath(name);
  // The first failure's errno, taken before the clean-up's calls change it: what the user is told
  // when the block cannot open.
  const auto failed = [&](const std::string& path) {
    const int error = errno;
    if (!failure_.error) failure_ = {error, path};
  };
  const auto failedAtLockFile = [&] { failed(lockPath); };

  // Open the lock file and hold its gate. The last user removes the file under the gate, so a
  // process that waited on a file that is gone starts again with a new one.
  int lockFd = -1;
  struct stat st;
  for (int attempt = 0;; ++attempt) {
    lockFd = attempt == 100 ? -1 : openat(dirFd, lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0) {
      failedAtLockFile();
      close(dirFd);
      return Opened::NoBlock;
    }
    if (fstat(lockFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 0777) != 0600 && fchmod(lockFd, 0600) != 0) ||
        !SetLock(lockFd, F_WRLCK, kGateByte, true) || fstat(lockFd, &st) != 0) {
      failedAtLockFile();
      close(lockFd);
      close(dirFd);
      return Opened::NoBlock;
    }
    if (st.st_nlink > 0) break;
    close(lockFd);
  }

  // Nobody holding the users' lock means nobody alive found the block through this file: what is
  // there is stale, unless it names a living holder of its role. The lock file records the name the
  // block was made under.
  const std::string plain = SystemName(name);
  const size_t mapped = size + kHolderBytes;
  std::string systemName = RecordedName(lockFd, plain);
  const bool alone = SetLock(lockFd, F_WRLCK, kUsersByte, false);
  bool mayCreate = alone || systemName.empty();
  int fd = -1;
  if (alone) {
    for (const std::string& candidate : {systemName, plain}) {
      if (fd < 0 && (fd = OpenLivingBlock(candidate, size)) >= 0) systemName = candidate;
    }
    if (fd >= 0 && !RecordName(lockFd, systemName)) {
      failedAtLockFile();
      close(fd);
      fd = -1;
      mayCreate = false;
    } else if (fd < 0) {
      if (!systemName.empty()) shm_unlink(systemName.c_str());
      shm_unlink(plain.c_str());  // a stale block of ours; another user's stays, and is avoided
    }
  } else if (!systemName.empty()) {
    fd = shm_open(systemName.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
      mayCreate = errno == ENOENT;
      if (!mayCreate) failed(kShmFolder + systemName);
    } else if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || static_cast<size_t>(st.st_size) < mapped) {
      close(fd);
      fd = -1;
    }
  }
  bool created = false;
  if (fd < 0 && mayCreate) {
    fd = CreateBlock(plain, systemName);
    created = fd >= 0;
    bool made = created;
    // The umask may have taken bits away; the size zero-fills the new block.
    if (!created || fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(mapped)) != 0) {
      failed(kShmFolder + systemName);
      made = false;
    } else if (!RecordName(lockFd, systemName)) {
      failedAtLockFile();
      made = false;
    }
    if (created && !made) {
      close(fd);
      fd = -1;
      shm_unlink(systemName.c_str());
    }
  }
  Opened result = Opened::NoBlock;
  if (fd >= 0) {
    void* view = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) {
      failed(kShmFolder + systemName);
      if (created) shm_unlink(systemName.c_str());
      result = Opened::NoView;
    } else {
      data_ = static_cast<unsigned char*>(view);
      result = created ? Opened::Created : Opened::Existing;
    }
  }
  if (!data_) {
    if (alone) unlinkat(dirFd, lockFile.c_str(), 0);  // nobody else uses it; the gate dies with the close
    close(lockFd);
    close(dirFd);
    return result;
  }
  SetLock(lockFd, F_RDLCK, kUsersByte, false);  // join the users
  SetLock(lockFd, F_UNLCK, kGateByte, false);
  size_ = size;
  lockFd_ = lockFd;
  dirFd_ = dirFd;
  owner_ = getpid();
  systemName_ = std::move(systemName);
  lockFile_ = std::move(lockFile);
  return result;
}

void SharedBlock::Close() {
  if (!data_) return;
  // A forked child shares its parent's open lock file: unlocking here would release the parent's
  // locks, so it only lets go of its own copies.
  if (getpid() == owner_) {
    Gate gate(lockFd_);
    RoleHolder* holder = HolderIn(data_, size_);
    if (role_) {
      SetHolder(holder, 0, 0);
      SetLock(lockFd_, F_UNLCK, kRoleByte, false);
    }
    SetLock(lockFd_, F_UNLCK, kUsersByte, false);
    // A lock file that was taken away (a cleaner of old files) no longer counts every user: those
    // who came later joined through a new one, whose last user removes the block. Nor is a block
    // whose role another living process holds anyone's to remove.
    struct stat st;
    const bool lockFileKept = fstat(lockFd_, &st) == 0 && st.st_nlink > 0;
    const bool counted = lockFileKept || faccessat(dirFd_, lockFile_.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0;
    if (counted && SetLock(lockFd_, F_WRLCK, kUsersByte, false)) {
      // The last user removes the block and its lock file.
      if (!HolderAlive(holder)) shm_unlink(systemName_.c_str());
      if (lockFileKept) unlinkat(dirFd_, lockFile_.c_str(), 0);
    }
  }
  munmap(data_, size_ + kHolderBytes);
  close(lockFd_);
  close(dirFd_);
  Reset();
}

void SharedBlock::Reset() {
  data_ = nullptr;
  size_ = 0;
  lockFd_ = -1;
  dirFd_ = -1;
  role_ = false;
  owner_ = 0;
  systemName_.clear();
  lockFile_.clear();
}

bool SharedBlock::Flush() { return data_ && msync(data_, size_, MS_SYNC) == 0; }

bool SharedBlock::TakeRole() {
  if (!data_) return false;
  RoleHolder* holder = HolderIn(data_, size_);
  if (!role_ && !HolderAlive(holder)) role_ = SetLock(lockFd_, F_WRLCK, kRoleByte, false);
  if (role_) SetHolder(holder, getpid(), ProcessStartTime(getpid()));
  return role_;
}

void SharedBlock::DropRole() {
  if (role_) {
    SetHolder(HolderIn(data_, size_), 0, 0);
    SetLock(lockFd_, F_UNLCK, kRoleByte, false);
  }
  role_ = false;
}

bool SharedBlock::RoleHeldElsewhere() const {
  return data_ && (!Unheld(lockFd_, kRoleByte) || (!role_ && HolderAlive(HolderIn(data_, size_))));
}

}  // namespace platform::sys
