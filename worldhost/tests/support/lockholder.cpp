/*
 * Forks a child that takes the lock, and steers it over two pipes: one byte on the first says the
 * lock is held, and closing the second tells the child to exit, which drops the lock.
 */
#include "support/lockholder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/sys/lockfolder.h"

namespace whtest {

LockHolder::LockHolder(const std::string& path) {
  int locked[2], release[2];
  if (pipe2(locked, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return;
  holder_ = fork();
  if (holder_ == 0) {
    close(release[1]);  // so that the release is seen once the test closes its end
    // Opened without O_CREAT first, since that flag fails on a folder.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    char word = 'x';
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(locked[1], &word, 1) != 1) _exit(1);
    _exit(read(release[0], &word, 1) == 0 ? 0 : 2);
  }
  close(locked[1]);
  close(release[0]);
  release_ = release[1];
  char word = 0;
  // With the parent's write end closed, a child that fails ends this read with 0 bytes instead of
  // leaving it waiting.
  holding_ = holder_ > 0 && read(locked[0], &word, 1) == 1;
  close(locked[0]);
}

bool LockHolder::Release() {
  if (release_ >= 0) close(std::exchange(release_, -1));
  int status = -1;
  if (holder_ <= 0 || waitpid(std::exchange(holder_, -1), &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string UserSaveTurn() {
  const std::string locks = platform::sys::UserLockFolder();
  return locks.empty() ? "" : locks + "/save-turn";
}

}  // namespace whtest
