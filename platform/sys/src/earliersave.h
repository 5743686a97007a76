// What a save of earlier versions left at the one fixed name they gave their new file ("<name>.wsv"
// beside a world): they wrote the new version there, whole or cut short, and renamed it over the
// file. They marked nothing, so such a file is known by what it is, never by its name alone: one
// they made (a single link), that a save of the file has outdated since (last written before the
// file beside it), holding what such a save writes. The rest of the leftover rule (the user's own
// plain file, older than the save now starting, held by no save) is the one every leftover meets
// (replacefile.cpp).
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/sys/replacefile.h"

namespace platform::sys {

// Whether the file open as fd (st: as it stood when judged), found at the fixed name earlier
// versions' saves of the file at leaf in the folder gave their new file, is what such a save left:
// a single link, last written before the plain file at leaf was, and holding what wrote judges such
// a save wrote (none: nothing there is).
bool IsEarlierSaveLeftover(int folder, const std::string& leaf, int fd, const struct stat& st,
                           const EarlierSaveJudge& wrote);

}  // namespace platform::sys
