// The user's lock folder, where every process of the user finds the others: the channel's lock
// files and the saver's lock lie there.
#pragma once

#include <string>

#include "platform/sys/folderway.h"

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

// Why UserLockFolder is not usable, so that the user can be told what to do about it: the walk of
// folderway.h, whose last folder must be the user's alone. For Way faults at a folder not the
// user's, link is the last link below the home, in a folder of the user's, that led there.
using LockFolderFault = FolderFault;
using LockFolderCheck = FolderCheck;
LockFolderCheck CheckUserLockFolder();

}  // namespace platform::sys
