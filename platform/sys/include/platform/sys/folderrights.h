// What a folder lets this process do with the names in it, as the kernel decides when a save makes,
// renames or replaces a file there: told beforehand, so that a place can be offered, or a way on
// chosen, before anything is written.
#pragma once

#include <sys/stat.h>

#include "platform/sys/heldfolder.h"

namespace platform::sys {

// Why the process may not make a new file in the folder (EACCES or EPERM: no leave to write it;
// EROFS: a file system mounted read-only), or 0 where it may.
int NewFileRefusal(const HeldFolder& folder);

// Whether the process may take a name from the file standing at it in the folder (move the file
// away, or put a new file in its place): not where the folder's sticky bit keeps each name to the
// file's owner and the folder's, unless the process has the power to override that.
bool MayMoveFrom(const HeldFolder& folder, const struct stat& file);

}  // namespace platform::sys
