#include "platform/sys/readlease.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::sys {

namespace {

// The kernel tells a lease's holder of a writer with SIGIO unless told otherwise, and SIGIO ends a
// process that does not catch it. The save looks at the lease itself when it matters, so the news
// comes as a signal nobody waits for, whose default is to ignore it: no disposition of the
// process's (nor of the programs it starts) is changed for it.
constexpr int kBreakSignal = SIGURG;

constexpr int kLeaseOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

}  // namespace

ReadLease::ReadLease(int fd) : fd_(fd) {
  if (fd < 0) return;
  if (fcntl(fd, F_SETSIG, kBreakSignal) != 0) {
    hold_ = Hold::kUnavailable;
    return;
  }
  const int error = errno;
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) hold_ = Hold::kHeld;
  else hold_ = errno == EAGAIN ? Hold::kRefused : Hold::kUnavailable;
  errno = error;
}

ReadLease ReadLease::At(int dir, const std::string& name) {
  const int fd = openat(dir, name.c_str(), kLeaseOpenFlags);
  ReadLease lease(fd);
  lease.owned_ = fd >= 0;
  if (fd < 0) lease.hold_ = Hold::kUnavailable;
  return lease;
}

ReadLease::~ReadLease() { Release(); }

ReadLease::ReadLease(ReadLease&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      owned_(std::exchange(other.owned_, false)),
      hold_(std::exchange(other.hold_, Hold::kNone)) {}

ReadLease& ReadLease::operator=(ReadLease&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    owned_ = std::exchange(other.owned_, false);
    hold_ = std::exchange(other.hold_, Hold::kNone);
  }
  return *this;
}

bool ReadLease::Written() const {
  if (hold_ == Hold::kRefused) return true;
  // A lease being broken shows what it is to become (none); one the kernel broke by its timeout,
  // none either.
  return hold_ == Hold::kHeld && fcntl(fd_, F_GETLEASE) != F_RDLCK;
}

void ReadLease::Release() {
  const int error = errno;
  if (hold_ == Hold::kHeld && fd_ >= 0) fcntl(fd_, F_SETLEASE, F_UNLCK);
  if (owned_ && fd_ >= 0) close(fd_);
  fd_ = -1;
  owned_ = false;
  hold_ = Hold::kNone;
  errno = error;
}

}  // namespace platform::sys
