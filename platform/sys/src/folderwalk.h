// The walk behind folderway.h and lockfolder.h: from the root to a folder one name at a time, each
// folder judged before anything in it is looked at or made.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/sys/folderway.h"

namespace platform::sys {

struct WalkRules {
  std::vector<uid_t> trusted;  // besides root, who always is
  // How many of the path's first names are never made (a home's); the names after them are made,
  // private to the user, where missing. Everything: nothing is made.
  size_t keptNames = static_cast<size_t>(-1);
  // What the last name must be: the user's alone, a folder (never a link) nobody else may enter
  // (the lock folder); closed, a folder (its link followed) to which nobody else may add names; or a
  // closed file, a plain file (its link followed) nobody else may write.
  enum class Last { Private, Closed, ClosedFile } last = Last::Closed;
};

// The folder at path open for reading, found sound on a sound way; -1 with the check's fault. A
// closed folder or file is open for its path only (O_PATH).
int OpenWalkedFolder(const std::string& path, const WalkRules& rules, FolderCheck* check);

// The home the password database gives the user; "" when it gives none (or no absolute one).
std::string AccountHome(uid_t uid);

// The names of a path's components, "." left out.
std::vector<std::string> PathNames(const std::string& path);

}  // namespace platform::sys
