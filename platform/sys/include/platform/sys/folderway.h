// Whether a folder, and the way to it from the root, can be changed only by users a program trusts
// with what the folder holds. The way is walked from the root one name at a time, through
// descriptors, each folder judged before anything in it is looked at or made, the links on it and
// the folders they lead to included. A folder on the way is sound when it belongs to a trusted user
// and nobody else may rename or replace what it holds: no other user may write in it (by its mode or
// its ACL), unless its sticky bit keeps each name to its owner (as /tmp does). The administrator is
// trusted always, and so is a group that is a trusted user's own (named after the user, the user's
// own number, no other member, and no other user's primary group).
//
// Two folders are judged so: the lock folder of the user's starts (lockfolder.h), which must be the
// user's alone, and the folder an install lies in, or the settings store of an install, to which no
// other user may add names, since what it holds is run and read by name: another user's file
// planted beside the store, a bin folder swapped for theirs. A file is judged as the last of such a
// way: a file of the install trusted for what it holds (the list of the shipped worlds) must be one
// nobody else may write, by its mode or its ACL.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::sys {

// Why a folder is not to be trusted, so that the user can be told what to do about it.
enum class FolderFault {
  None,             // sound
  NoHome,           // the password database gives the user no home (the lock folder, which lies there)
  NotMade,          // it, or a folder on its way, cannot be made or opened (error says why)
  NotAFolder,       // a link or a file stands under its name (for a file: no plain file does)
  OthersOwn,        // another user's folder (or file)
  OpenToOthers,     // others may enter it (the lock folder), add names to it (an install's folder) or
                    // write in it (a file)
  WayOthersOwn,     // a folder (or link) on its way is another user's
  WayOpenToOthers,  // a folder on its way may be written in by other users
};

// Someone besides the trusted users who may write in a folder, and what lets them.
struct FolderWriter {
  enum class Kind { User, Group, Everyone, Unknown };  // Unknown: an ACL that cannot be read
  Kind kind = Kind::Everyone;
  std::string name;    // the user's or group's name (its number where the system knows no name)
  bool byAcl = false;  // the folder's ACL names them; else its mode lets them
};

struct FolderCheck {
  FolderFault fault = FolderFault::None;
  bool file = false;   // the last name was judged as a file (CheckClosedFile)
  int error = 0;       // NotMade: why, when known
  std::string folder;  // the folder at fault: the one judged, or for Way faults the one on its way
  // Way faults at a folder not the user's: the last link below the home (the lock folder's walk), in
  // a folder of the user's, that led there (the user's to remove); "" when none did.
  std::string link;
  std::string owner;                  // OthersOwn, WayOthersOwn: whose it is
  std::vector<FolderWriter> writers;  // OpenToOthers (an install's folder), WayOpenToOthers: who may write
};

// Whether only root, the user and the users trusted (uids) may add names to the folder at path (links
// on the way followed and judged) and change the way to it. A folder still missing is NotMade with
// error ENOENT, with the way to it as far as it stands sound: a folder made there would be safe.
FolderCheck CheckClosedFolder(const std::string& path, const std::vector<uid_t>& trusted = {});

// CheckClosedFolder(target) in words: "other users may add names to the folder /srv/team/talvo: the
// members of the group team (by its mode) and the user kim (by its ACL)". "" when it found nothing
// wrong.
std::string ClosedFolderProblem(const FolderCheck& check, const std::string& target);

// Who besides root and the users trusted may add names to the folder at path or change the way to
// it, in words (ClosedFolderProblem); "" when nobody may. A folder still missing is judged by the way
// to it as far as it stands; one that cannot be made or opened, or a file, is left to the caller.
std::string OthersMayChangeFolder(const std::string& path, const std::vector<uid_t>& trusted = {});

// Whether only root, the user and the users trusted may change the plain file at path: write in it
// (by its mode or its ACL), or rename or replace it through the folder it lies in or the way to it
// (links on the way and at its name followed and judged). A file still missing is NotMade with error
// ENOENT; anything else than a plain file there is NotAFolder.
FolderCheck CheckClosedFile(const std::string& path, const std::vector<uid_t>& trusted = {});

// Who besides root and the users trusted may change the file at path, in words ("other users may
// write in the file /srv/talvo/worlds/shipped.sha256: the members of the group team (by its ACL)");
// "" when nobody may. A file that is missing, cannot be opened or is no plain file is left to the
// caller.
std::string OthersMayChangeFile(const std::string& path, const std::vector<uid_t>& trusted = {});

// Why Talvo may not be installed into folder ('/' or '\' separate its names), in words for the user;
// "" when it may: others than the administrator and the user may add names to it or change the way
// to it, and so put programs of their own in place of Talvo's. A folder still missing is judged by
// the way to it as far as it stands; one that cannot be made or opened, or a file, is left to the
// caller's own checks.
std::string InstallFolderRefusal(const std::string& folder);

}  // namespace platform::sys
