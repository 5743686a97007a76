#include "channelproblem.h"

#include "platform/sys/folders.h"

std::string DKChannelProblem() {
  if (platform::sys::UserLockFolder().empty())
    return "TALVO cannot start: the folder " + platform::sys::LockFolderPlace() +
           ", where TALVO keeps its lock files, is not yours alone (another user made it, or others may "
           "enter it).\n\nRemove it, or ask the administrator to; then start TALVO again.";
  return "TALVO cannot start: the shared memory that it shares with its helper programs cannot be made or "
         "opened.\n\nCheck that /dev/shm is mounted and has room, then start TALVO again.";
}
