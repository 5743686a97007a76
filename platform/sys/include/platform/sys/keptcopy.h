// The copies a save keeps beside a file before it replaces it. The copy of the file a session loaded,
// kept by its first save over it: beside the file, under its name with "~" appended, the Unix
// editors' convention; what stands at that name gives way only where the caller knows it as a copy
// of its own, and a file of the user's there is kept under a numbered name first. And a file that stood in the place of the one the caller knows there (a
// backup moved in, another user's file): kept as itself under the first free name of "<name>.~N~",
// the numbered backups' convention, never over anything. A file the user put where the caller
// writes a file of its own (a photo where a world's picture goes) is kept under "<name>~" where
// that is free, else under the first free numbered name: never over anything either, so that no
// later save, of any session, replaces what an earlier one kept. Whoever removes a file (an
// uninstaller) removes with it only the "~" copy the saves know as their own, by their record;
// anything else at that name, and a numbered one, is the user's own.
//
// Every name is one in a folder held by its descriptor (heldfolder.h): nothing is looked up twice.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/heldfolder.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"

namespace platform::sys {

inline std::string KeptCopyPath(std::string_view stored) { return NativePath(stored) + "~"; }
inline std::string KeptCopyName(const std::string& leaf) { return leaf + "~"; }

// What keeping a file came to.
enum class KeepOutcome {
  kKept,          // the copy's name holds the file
  kGone,          // nothing stands at the file's name
  kNotAFile,      // a link, a pipe, a folder or a device stands there: never opened, never followed
  kOtherFile,     // a plain file, but not the one asked for
  kCopyOthers,    // the copy's name holds another user's file or link
  kCopyNotAFile,  // the copy's name holds a folder, a pipe or a device
  kCopyNotMoved,  // the copy's name holds a file of the user's that could not be kept aside (error
                  // tells why; EEXIST: every numbered name is taken)
  kFailed,        // the system refused a step (error tells which)
};
struct KeepResult {
  KeepOutcome outcome = KeepOutcome::kFailed;
  int error = 0;        // errno of the step that failed, for kFailed
  FileIdentity placed;  // for a kept copy of KeepFileAside: the file at the copy's name, the file
                        // itself or the copy streamed from it
};

// Whether what stands at a name, as lstat shows it now, is what stood there as it was judged then:
// the same file, the same owner, and nothing written into it since (the same size, and the same
// times last written and last changed).
bool SameAsJudged(const struct stat& now, const struct stat& then);
// The same, but for the time it was last changed, where the caller's own steps on the file since it
// was judged (its mark, a link, a swap of names) moved that time: for the moment between a judging
// and those steps alone, where no version can be taken after them without a write coming between.
bool SameAsJudgedThroughOwnSteps(const struct stat& now, const struct stat& then);

// Whether the user's own plain file at the copy's name, as lstat shows it, is one the caller knows
// as a copy of its own, which may give way to the new one.
using CopyGivesWay = std::function<bool(const struct stat&)>;

// Keeps the plain file at leaf in the folder, when it is file (the same device and inode, never
// reached through a link at leaf) and still owner's (a file another user made at the name may have
// been given the inode of the one removed), as KeptCopyName(leaf). The copy is the file itself: a
// hard link made under a temporary name beside it and renamed into place, so that it holds the
// file's bytes without reading them, with the mode, owner and group it has. Where the file system
// refuses the link, the file is streamed into a new file with its mode, group and ACL (group and
// others lose their access when the group cannot be had). At the copy's name the user's own link
// gives way, and so does a file of the user's that givesWay knows and that is not marked read-only;
// any other plain file of the user's there is kept first, as itself, under the first free
// "<leaf>.~N~" (into *earlierKeptAs), never over anything, and where it cannot be, it stays and
// nothing is kept (kCopyNotMoved). Anything else there stays as it is, and nothing is kept.
KeepResult KeepFileAside(const HeldFolder& folder, const std::string& leaf, const FileIdentity& file, uid_t owner,
                         const CopyGivesWay& givesWay, std::string* earlierKeptAs);

// The numbered names tried, "<leaf>.~1~" to "<leaf>.~999~", before a keep gives up (EEXIST).
inline constexpr int kMostKeptNames = 999;

// Whether name is one of those numbered names of leaf, "<leaf>.~N~" with N from 1 to kMostKeptNames
// written as the keeps write it.
bool IsNumberedName(std::string_view name, std::string_view leaf);

// Keeps whatever stands at leaf, as itself, under the first free name of "<leaf>.~N~" (into
// *keptAs): a hard link, or where the file system refuses one, the file moved there. False, with
// errno, when it could not be kept.
bool KeepUnderFreeName(const HeldFolder& folder, const std::string& leaf, std::string* keptAs);

// Whether one of the names KeepUnderFreeName and MoveAside try is free in the folder: whether what
// stands at leaf could be kept there.
bool NumberedNameFree(const HeldFolder& folder, const std::string& leaf);

// Moves what stands at from to the first free name of "<leaf>.~N~" (into *keptAs), never over
// anything. False, with errno, when it could not be moved.
bool MoveAside(const HeldFolder& folder, const std::string& from, const std::string& leaf, std::string* keptAs);

// Keeps the plain file at leaf, when it is file (never reached through a link at leaf) and still
// owner's, as itself under KeptCopyName(leaf) where nothing stands there, else under the first free
// "<leaf>.~N~" (into *keptAs); a name that holds the file already will do. Never over anything:
// whatever stands at those names stays. A hard link, so that the file stays at leaf too until the
// caller replaces it; where the file system refuses one, the file moved there. kFailed with EEXIST
// when every name is taken.
KeepResult KeepFileUnderFreeName(const HeldFolder& folder, const std::string& leaf, const FileIdentity& file,
                                 uid_t owner, std::string* keptAs);

// What keeps cut short left beside the copy's name (".<copy>.talvo-keep.XXXXXX": the file linked or
// streamed under a name of its own before it takes the copy's). A keep marks nothing, so no rule
// knows such a file as its own and none is taken: their names, sorted, for whoever removes what
// the saves made to name as staying.
std::vector<std::string> KeepLeftovers(const HeldFolder& folder, const std::string& copy);

// Whether a hard link was refused because the file system takes none, or the file takes no more
// (another user's file under the kernel's protected links, a file at its most links): a copy will do.
bool LinksRefused(int error);

// Copies the rest of the open file from (from where it stands) into the open file to; false, with
// errno, when a read or a write failed.
bool CopyOpenFile(int from, int to);

}  // namespace platform::sys
