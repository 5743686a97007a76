// The user's lock folder, where every process of the user finds the others: the channel's lock
// files and the saver's lock lie there.
#pragma once

#include <string>

namespace platform::sys {

// The folder of this user's lock files, where every process of the user looks for the others,
// whatever its environment: ".cache/talvo3d/lock" in the home that the password database gives
// (never $HOME, which su, sudo and scripts set as they like; $TALVO_LOCK_HOME in its place, for
// tests), made 0700 with the folders on its way below the home on first use, and taken only when it
// is a folder (not a link) of the user's own that nobody else may enter, on a way that nobody else
// may change. The way is walked from the root one name at a time, each folder checked before
// anything in it is looked at or made, the links on it and the folders they lead to included: a
// folder of another user's, or one that others may write in (by its mode or its ACL), would let
// them move the lock folder aside while a start holds it, or point the way elsewhere between two
// starts. No other user can make it first. Never another one: a folder that is not the user's alone
// is refused, not worked around, since a later start, finding it mended, would look elsewhere. ""
// when the folder is not usable.
std::string UserLockFolder();
// The same folder open (never through a link) and found the user's alone through that descriptor,
// or -1. Its files are opened relative to it: a name checked and then opened again could meet
// another folder put there between the two.
int OpenUserLockFolder();
// The folder UserLockFolder takes, usable or not: to name it to the user when it is not. "" when
// the password database gives the user no home.
std::string LockFolderPlace();

// Why UserLockFolder is not usable, so that the user can be told what to do about it.
enum class LockFolderFault {
  None,             // usable
  NoHome,           // the password database gives the user no home
  NotMade,          // it, or a folder on its way, cannot be made or opened (error says why)
  NotAFolder,       // a link or a file stands under its name
  OthersOwn,        // another user's folder
  OpenToOthers,     // the user's, but others may enter it
  WayOthersOwn,     // a folder (or link) on its way is another user's
  WayOpenToOthers,  // a folder on its way may be written in by other users
};
struct LockFolderCheck {
  LockFolderFault fault = LockFolderFault::None;
  int error = 0;       // NotMade: why, when known
  std::string folder;  // the folder at fault: the lock folder, or for Way faults the one on its way
  // Way faults at a folder not the user's: the last link below the home, in a folder of the user's,
  // that led there (the user's to remove); "" when none did.
  std::string link;
};
LockFolderCheck CheckUserLockFolder();

}  // namespace platform::sys
