#include "channelproblem.h"

#include <climits>
#include <cstring>
#include <filesystem>

#include "linkbox/linkbox.h"
#include "platform/sys/filefailure.h"
#include "platform/sys/lockfolder.h"

namespace {

// What is wrong with the lock folder and what the user can do about it; "" when it is usable.
std::string LockFolderProblem() {
  using platform::sys::LockFolderFault;
  const platform::sys::LockFolderCheck check = platform::sys::CheckUserLockFolder();
  const std::string folder = platform::sys::LockFolderPlace();
  const std::string named = "TALVO cannot start: the folder " + folder + ", where TALVO keeps its lock files, ";
  const std::string onTheWay = "TALVO cannot start: the folder " + check.folder + ", on the way to the folder " +
                               folder + " where TALVO keeps its lock files, ";
  constexpr const char* kAgain = "; then start TALVO again.";
  // A link of the user's that led the way there is the user's to remove.
  const std::string removeLink = "The link " + check.link +
                                 " leads there: remove that link, or make it lead to a folder of your own";
  switch (check.fault) {
    case LockFolderFault::None: return {};
    case LockFolderFault::NoHome:
      return std::string("TALVO cannot start: the user database gives you no home folder, where TALVO keeps its "
                         "lock files.\n\nAsk the administrator to give your account a home folder") +
             kAgain;
    case LockFolderFault::NotMade:
      if (platform::sys::IsFullError(check.error))
        return named + "cannot be made: its disk is full (" + std::strerror(check.error) +
               ").\n\nFree some room on that disk" + kAgain;
      return named + "cannot be made or opened" +
             (check.error ? std::string(" (") + std::strerror(check.error) + ")" : "") +
             ".\n\nMake sure that the folders on its way are yours and that you may write in them (ask the "
             "administrator if they are not yours)" + kAgain;
    case LockFolderFault::NotAFolder:
      return named + "is a link or a file, not a folder.\n\nRemove it (TALVO makes the folder again)" + kAgain;
    case LockFolderFault::OthersOwn:
      return named + "belongs to another user.\n\nAsk the administrator to remove it" + kAgain;
    case LockFolderFault::OpenToOthers:
      return named + "may be entered by other users.\n\nMake it yours alone (chmod 700 " + folder + ")" + kAgain;
    case LockFolderFault::WayOthersOwn:
      if (!check.link.empty()) return onTheWay + "belongs to another user.\n\n" + removeLink + kAgain;
      return onTheWay + "belongs to another user.\n\nAsk the administrator to give it to you or to remove it" +
             kAgain;
    case LockFolderFault::WayOpenToOthers:
      if (!check.link.empty()) return onTheWay + "may be changed by other users.\n\n" + removeLink + kAgain;
      return onTheWay + "may be changed by other users.\n\nLet only yourself write in it (chmod go-w " + check.folder +
             "), or ask the administrator if it is not yours" + kAgain;
  }
  return {};
}

// What the system said when the channel's block or its lock file could not be made or written;
// "" when it said nothing. A full folder is named, for the user to make room there.
std::string OpenFailureProblem() {
  int error = 0;
  char path[PATH_MAX] = "";
  if (!SMOpenFailure(&error, path, sizeof path)) return {};
  const std::string folder = platform::sys::LockFolderPlace();
  const std::string file = path;
  if (folder.empty() || file.rfind(folder + "/", 0) != 0)
    return "TALVO cannot start: the shared memory that it shares with its helper programs cannot be made or "
           "opened (" + platform::sys::FileFailure(file, error) + ").\n\nCheck that " +
           std::filesystem::path(file).parent_path().string() + " is mounted and has room, then start TALVO again.";
  const std::string named = "TALVO cannot start: the folder " + folder + ", where TALVO keeps its lock files, ";
  if (platform::sys::IsFullError(error))
    return named + "is full (" + std::strerror(error) + "): its lock file " + file +
           " could not be written.\n\nFree some room on that disk, then start TALVO again.";
  return named + "does not take its lock file (" + platform::sys::FileFailure(file, error) +
         ").\n\nMake sure that you may write in it, then start TALVO again.";
}

}  // namespace

std::string DKChannelProblem() {
  std::string problem = LockFolderProblem();
  if (problem.empty()) problem = OpenFailureProblem();
  if (!problem.empty()) return problem;
  return "TALVO cannot start: the shared memory that it shares with its helper programs cannot be made or "
         "opened.\n\nCheck that /dev/shm is mounted and has room, then start TALVO again.";
}
