// Where a save of a path writes and what its new file takes over from the old one. A save
// replaces a file by renaming a new one over it; the new file keeps the old one's permission bits
// and group, a file marked read-only is refused, and a link of the user's own leads the save to the
// file it names (the link stays a link). A link of another user is never followed.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::sys {

// A save's new file is made with this mode, no wider than the file it replaces, until it has
// taken over that file's group and mode.
inline constexpr mode_t kSaveFileMode = 0600;

struct SaveTarget {
  enum class Refusal { kNone, kReadOnly, kOthersLink, kLinkUnjudged, kNotAFile };

  std::string file;         // the native path the save replaces
  bool exists = false;      // a file is there now
  mode_t mode = 0;          // the permission bits the new file gets
  gid_t group = gid_t(-1);  // the old file's group; -1: the new file keeps its own
  Refusal refusal = Refusal::kNone;
  std::string refused;      // the file or link the refusal names

  bool Allowed() const { return refusal == Refusal::kNone; }
  // "<name>: <why>", for a refusal.
  std::string Reason() const;
};

// Plans a save of a native path. followLinks: a link at the path (and each link it leads to) is
// followed when it is the user's own; without it, a link at the path gives way to the new file.
SaveTarget PlanSave(const std::string& native, bool followLinks = true);

// Gives a file made for the save (with kSaveFileMode) the plan's group and then its mode;
// where the group cannot be set, the mode loses its group bits. False when the mode could not be set.
bool TakeOverMode(int fd, const SaveTarget& plan);

// Makes an empty file at a path where nothing stands, with the plan's group and mode: the file a
// writer that keeps an existing file's mode then replaces. False when anything stands there.
bool MakeEmptyLike(const std::string& native, const SaveTarget& plan);

// The process's umask, read without changing it (another thread may be making a file meanwhile).
mode_t CurrentUmask();

// A new file's permission bits: 0666 less the umask.
mode_t NewFileMode();

}  // namespace platform::sys
