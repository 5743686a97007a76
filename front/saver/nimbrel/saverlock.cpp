#include "saverlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/sys/lockfolder.h"

namespace nimbrel {

bool TakeFullScreenLock() {
  // Only in a folder of the user's own: in a shared one another user could make and hold the file.
  // The one every start of the user finds, whatever its environment, so that two savers meet there.
  const int folder = platform::sys::OpenUserLockFolder();
  if (folder < 0) return true;
  const std::string name = "talvo3d-" + std::to_string(getuid()) + "-nimbrel.lock";
  // Never through a link; the descriptor stays open until the process ends.
  const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  close(folder);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  close(fd);
  return false;
}

}  // namespace nimbrel
