// What the program knows of a file it put somewhere: the version the file had when the program last
// knew what it held, taken before others could write into it there. A write since changes the time
// the file was last written, but only to the time the file system gives it then: the clock's, in
// the steps the file system keeps (a nanosecond on most, two seconds on FAT), and the kernel's
// clock moves in ticks. A version taken within the step of the file's last write may meet a write
// later in that step that leaves it as it was. A version is sealed where the clock, read before it
// was taken, was a whole step past the file's last write: from then on every write moves it.
#pragma once

#include <sys/stat.h>

#include "platform/sys/readfile.h"

namespace platform::sys {

struct KnownVersion {
  FileVersion version;
  bool sealed = false;  // every write after it was taken moves the time the file was last written
};

// The version of the open file as it stands now, sealed or not (and, where asked, what fstat showed
// of it); false when fstat fails.
bool KnownVersionOfOpenFile(int fd, KnownVersion* known, struct stat* st = nullptr);

// The same for a file of the program's own that nobody else writes yet (a save's new file before
// it has its name), sealed at once where the file system keeps the times it is given: the time it
// was last written is set just before the clock's, so that no later write can be given it.
bool SealOwnFile(int fd, KnownVersion* known);

// Whether the file, as it stands now, holds nothing written since the version known of it: the
// same file, of the same size, last written at the same time. Sure where that version was sealed.
bool UnwrittenSince(const FileVersion& now, const FileVersion& known);

}  // namespace platform::sys
