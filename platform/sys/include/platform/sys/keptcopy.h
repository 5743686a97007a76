// The copy a save keeps of a file before it first replaces it (a session's first save over a
// world): beside the file, under its name with "~" appended, the Unix editors' convention. Whoever
// removes the file (an uninstaller) removes its kept copy with it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"

namespace platform::sys {

inline std::string KeptCopyPath(std::string_view stored) { return NativePath(stored) + "~"; }

// What keeping a file came to.
enum class KeepOutcome {
  kKept,          // the copy's name holds the file
  kGone,          // nothing stands at the file's name
  kNotAFile,      // a link, a pipe, a folder or a device stands there: never opened, never followed
  kOtherFile,     // a plain file, but not the one asked for
  kCopyReadOnly,  // the copy's name holds a file of the user's marked read-only
  kCopyOthers,    // the copy's name holds another user's file or link
  kCopyNotAFile,  // the copy's name holds a folder, a pipe or a device
  kFailed,        // the system refused a step (error tells which)
};
struct KeepResult {
  KeepOutcome outcome = KeepOutcome::kFailed;
  int error = 0;  // errno of the step that failed, for kFailed
};

// Keeps the plain file at path, when it is file (the same device and inode, never reached through a
// link at path) and still owner's (a file another user made at the name may have been given the
// inode of the one removed), as KeptCopyPath(path). The copy is the file itself: a hard link made under a
// temporary name beside it and renamed into place, so that it holds the file's bytes without
// reading them, with the mode, owner and group it has. Where the file system refuses the link, the
// file is streamed into a new file through ReplaceFile, with its mode and group (group and others
// lose their access when the group cannot be had). The user's own file or link at the copy's name
// gives way; anything else there stays as it is, and nothing is kept.
KeepResult KeepFileAside(const std::string& path, const FileIdentity& file, uid_t owner);

}  // namespace platform::sys
