#include "channelproblem.h"

#include <cstring>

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

}  // namespace

std::string DKChannelProblem() {
  std::string problem = LockFolderProblem();
  if (!problem.empty()) return problem;
  return "TALVO cannot start: the shared memory that it shares with its helper programs cannot be made or "
         "opened.\n\nCheck that /dev/shm is mounted and has room, then start TALVO again.";
}
