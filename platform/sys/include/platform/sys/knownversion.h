// What the program knows of a file it put somewhere: the version the file had when the program last
// knew what it held, taken after its own last step on the file. A write since changes the time the
// file was last changed (ctime), which no writer can set back as it can the time the file was last
// written; but every step of the program's own on the file moves it too (a link, a rename, a mark),
// so a version is known only once they are behind. Both times are only those the file system gives
// then: the clock's, in the steps the file system keeps (a nanosecond on most, two seconds on FAT),
// and the kernel's clock moves in ticks. A version taken within the step of the file's last change
// may meet a write later in that step that leaves it as it was. A version is sealed where the
// clock, read before it was taken, was a whole step past both times: from then on every write
// moves it.
#pragma once

#include <sys/stat.h>

#include "platform/sys/readfile.h"

namespace platform::sys {

struct KnownVersion {
  FileVersion version;
  bool sealed = false;  // every write after it was taken moves the times the file was last written and changed
};

// The version of the open file as it stands now, sealed or not (and, where asked, what fstat showed
// of it); false when fstat fails.
bool KnownVersionOfOpenFile(int fd, KnownVersion* known, struct stat* st = nullptr);

// The same, taken once the clock passed the step of the file's last change where that comes within
// a few ticks (file systems of fine times): sealed then, unless the file changed all along; on a
// file system of coarser steps, as it stands.
bool SettledVersionOfOpenFile(int fd, KnownVersion* known);

// The same for a file of the program's own that nobody else writes yet (a save's new file before
// it has its name), sealed where the file system keeps the times it is given: the time it was last
// written is set just before the clock's, so that no later write can be given it, and the version
// is settled past that change.
bool SealOwnFile(int fd, KnownVersion* known);

// Whether the file, as it stands now, holds nothing written since the version known of it: the
// same file, of the same size, last written and last changed at the same times. Sure where that
// version was sealed.
bool UnwrittenSince(const FileVersion& now, const FileVersion& known);

}  // namespace platform::sys
