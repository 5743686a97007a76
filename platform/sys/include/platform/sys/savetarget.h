// Where a save of a path writes and what its new file takes over from the old one. A save
// replaces a file by renaming a new one over it; the new file keeps the old one's permission bits,
// group and access ACL, a file marked read-only is refused, and a link of the user's own leads the
// save to the file it names (the link stays a link). A link of another user is never followed.
//
// The name is looked up once: the plan holds the folder it found (heldfolder.h) and every later
// step of the save goes through that folder's descriptor. What the new file takes over is read
// from a descriptor of the file found there, never from its name again.
//
// Who may read the new file is decided by a file the user had a say in: the file the caller knows
// it loaded or saved there, or a file of the user's own. A file another user put at the name gives
// nothing: in a folder others may write, anyone can swap a file of theirs in. Where no such file
// decides, the new file is a new file of the folder's: it takes what the kernel gives any file made
// there (the folder's default ACL, else the umask), never more.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/sys/heldfolder.h"
#include "platform/sys/readfile.h"

namespace platform::sys {

// A save's new file that takes over another file's grant is made with this mode, no wider than the
// file it replaces, until it has taken over that file's group and mode.
inline constexpr mode_t kSaveFileMode = 0600;
// What a program asks for a new document it makes; the kernel takes the umask or the folder's
// default ACL from it.
inline constexpr mode_t kNewDocumentMode = 0666;

// Who a file lets at it: the file, its owner and group, its permission bits and its access ACL.
struct FileGrant {
  FileIdentity file;
  uid_t owner = uid_t(-1);
  gid_t group = gid_t(-1);
  mode_t mode = 0;
  std::string acl;  // the access ACL as its extended attribute holds it; empty: none
};
// The grant of an open plain file, read from its descriptor; none for anything else.
std::optional<FileGrant> GrantOfOpen(int fd);
// The grant of the plain file at a name in a folder (a link there is not followed); none for
// anything else.
std::optional<FileGrant> GrantAt(int folder, const std::string& leaf);

struct SaveTarget {
  enum class Refusal {
    kNone,
    kReadOnly,
    kOthersLink,
    kLinkUnjudged,
    kNotAFile,
    kOtherFolder,    // the name leads to another folder than the one the caller holds for it
    kFolderDeleted,  // the folder the caller holds for the name was deleted
    kFolderMoved,    // it was moved away or renamed: the name leads to no folder
    kKeptToOwners,   // a sticky folder keeps the file at the name to its owner and the folder's
  };

  FilePlace place;          // where the save writes: the folder, held, and the name in it
  std::string file;         // the native path the save replaces, for messages
  int error = 0;            // why no folder could be held (errno), when place has none
  bool exists = false;      // a file is there now
  std::optional<FileGrant> there;  // that file's grant, read from its descriptor
  mode_t mode = 0;          // the permission bits the new file gets; for a fresh one, the most it gets
  gid_t group = gid_t(-1);  // the old file's group; -1: the new file keeps its own
  std::string acl;          // the access ACL the new file gets; empty: none
  bool fresh = false;       // no file's grant is taken over: the new file keeps what it is made with
  Refusal refusal = Refusal::kNone;
  std::string refused;      // the file, link or folder the refusal names

  bool Allowed() const { return refusal == Refusal::kNone; }
  // Why the save is refused, in words that follow what it names; "" for none.
  std::string Cause() const;
  // "<name>: <why>", for a refusal.
  std::string Reason() const;
  // Refuses the plan, naming what refuses it, with errno set to the system's nearest word for it.
  void Refuse(Refusal why, const std::string& name);
};

// Where a save of a native path writes: the folder its last element stands in, opened once and held
// by the plan, and that element. followLinks: a link there (and each link it leads to) is followed
// when it is the user's own; without it, a link there gives way to the new file. knownAt: whether
// the caller knows a plain file of its own at a place (one it loaded or saved there): a link found
// at such a place was put in that file's place since, leads nowhere the caller knows, and is not
// followed either. A folder that cannot be opened leaves the plan without one, with error set.
SaveTarget ResolveSave(const std::string& native, bool followLinks = true,
                       const std::function<bool(const FilePlace&)>& knownAt = {});

// What the new file at the plan's place takes over. known: the grant of the file the caller knows
// at that place (one it loaded or saved there), which decides whatever file stands there now: that
// file's grant as it is now while it is the known one, else the known one. Without it, the grant of
// a file of the user's own there is taken; otherwise the new file is fresh (nothing there, or
// another user's file, which only limits it to that file's permission bits). Anything but a plain
// file there refuses the plan, and so does one marked read-only: the known file, a file of the
// user's own, or, where the caller knows none there, the file it means to replace. Another user's file in place of the known
// one is no mark of the user's: the caller keeps it aside. The file the caller means to replace
// refuses the plan too where the folder does not let the user take it from its name (another
// user's, in a sticky folder of another's).
void PlanGrant(SaveTarget& plan, const std::optional<FileGrant>& known = std::nullopt);

// Both steps, for a caller that knows nothing of the place.
SaveTarget PlanSave(const std::string& native, bool followLinks = true);

// The mode a save's new file is made with: for a fresh one, the most the plan gives it, of which the
// kernel takes what the folder's default ACL or the umask allows; otherwise kSaveFileMode, until
// TakeOverMode gives it the plan's.
mode_t ModeToMakeWith(const SaveTarget& plan);

// Gives a file made for the save (with ModeToMakeWith) the plan's group, its ACL and then its mode;
// a fresh file keeps what it was made with. An access ACL the file was born with (a folder's
// default ACL) gives way to the plan's or goes: the mode would otherwise open its mask to every user
// it names. Where the group or the ACL cannot be set, the group gets nothing. False when the mode
// could not be set and the file as made is wider than planned.
bool TakeOverMode(int fd, const SaveTarget& plan);

// Sets a file's permission bits. A file system that keeps no modes (FAT) refuses to set them: the
// mode it shows will do when it lets no group or other user at the file beyond mode. False otherwise.
bool SetModeNoWider(int fd, mode_t mode);

// The process's umask, read without changing it (another thread may be making a file meanwhile).
mode_t CurrentUmask();

// A new file's permission bits: 0666 less the umask.
mode_t NewFileMode();

// A new file's permission bits in the folder: as the folder's default ACL gives them (*byAcl then
// true), else NewFileMode().
mode_t NewFileModeIn(const HeldFolder& folder, bool* byAcl = nullptr);

}  // namespace platform::sys
