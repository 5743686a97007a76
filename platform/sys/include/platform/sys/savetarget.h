// Where a save of a path writes and what its new file takes over from the old one. A save
// replaces a file by renaming a new one over it; the new file keeps the old one's permission bits,
// group and access ACL, a file marked read-only is refused, and a link of the user's own leads the
// save to the file it names (the link stays a link). A link of another user is never followed.
//
// Who may read the new file is decided by a file the user had a say in: the file the caller knows
// it loaded or saved there, or a file of the user's own. A file another user put at the name gives
// nothing: in a folder others may write, anyone can swap a file of theirs in.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/sys/readfile.h"

namespace platform::sys {

// A save's new file is made with this mode, no wider than the file it replaces, until it has
// taken over that file's group and mode.
inline constexpr mode_t kSaveFileMode = 0600;

// Who a file lets at it: the file, its owner and group, its permission bits and its access ACL.
struct FileGrant {
  FileIdentity file;
  uid_t owner = uid_t(-1);
  gid_t group = gid_t(-1);
  mode_t mode = 0;
  std::string acl;  // the access ACL as its extended attribute holds it; empty: none
};
// The grant of the plain file at a native path (a link there is not followed); none for anything else.
std::optional<FileGrant> GrantOf(const std::string& native);

// What the caller knows of the file a save replaces: the real folder it loaded or saved it in and,
// when it could be seen, the file it found there. A save whose name now leads to another folder is
// refused; the new file takes its grant from that file, never wider.
struct KnownFile {
  FileIdentity folder;
  std::optional<FileGrant> file;
};

struct SaveTarget {
  enum class Refusal { kNone, kReadOnly, kOthersLink, kLinkUnjudged, kNotAFile, kOtherFolder };

  std::string file;         // the native path the save replaces
  bool exists = false;      // a file is there now
  mode_t mode = 0;          // the permission bits the new file gets
  gid_t group = gid_t(-1);  // the old file's group; -1: the new file keeps its own
  std::string acl;          // the access ACL the new file gets; empty: none
  Refusal refusal = Refusal::kNone;
  std::string refused;      // the file or link the refusal names

  bool Allowed() const { return refusal == Refusal::kNone; }
  // "<name>: <why>", for a refusal.
  std::string Reason() const;
};

// Plans a save of a native path. followLinks: a link at the path (and each link it leads to) is
// followed when it is the user's own; without it, a link at the path gives way to the new file.
// known: what the caller knows of the file at that name; its grant is the new file's. Without it,
// the grant of a file of the user's own there is taken; another user's file gives only a limit (a
// new file's mode, no wider than that file's, and no group or ACL).
SaveTarget PlanSave(const std::string& native, bool followLinks = true, const KnownFile* known = nullptr);

// Gives a file made for the save (with kSaveFileMode) the plan's group, then its mode, then its
// ACL; where the group or the ACL cannot be set, the group gets nothing. False when the mode could
// not be set and the file as made is wider than planned.
bool TakeOverMode(int fd, const SaveTarget& plan);

// Sets a file's permission bits. A file system that keeps no modes (FAT) refuses to set them: the
// mode it shows will do when it lets no group or other user at the file beyond mode. False otherwise.
bool SetModeNoWider(int fd, mode_t mode);

// Makes an empty file at a path where nothing stands, with the plan's group and mode: the file a
// writer that keeps an existing file's mode then replaces. False when anything stands there.
bool MakeEmptyLike(const std::string& native, const SaveTarget& plan);

// The process's umask, read without changing it (another thread may be making a file meanwhile).
mode_t CurrentUmask();

// A new file's permission bits: 0666 less the umask.
mode_t NewFileMode();

}  // namespace platform::sys
