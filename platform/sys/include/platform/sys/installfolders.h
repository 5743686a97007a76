// The folders an install makes (the install rules' tools, the installer kit, the package's scripts):
// only their owner may write in them, whatever the umask of whoever installs and whatever a setgid
// folder above them hands down, so that nobody else may put a program of theirs among Talvo's. Each
// is made kInstallFolderMode, its group the maker's own, without the setgid bit. What stands already
// is left as it is: the user's own folder keeps what the user set on it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::sys {

inline constexpr mode_t kInstallFolderMode = 0755;

// Makes the folder name in the folder open as parent (AT_FDCWD: name is a path), following no link
// at its name. 0 when it was made now, EEXIST when something stands there already, else why it
// could not be made.
int MakeInstallFolderAt(int parent, const std::string& name);

// Makes every folder of path that is missing, the way to it first, each as MakeInstallFolderAt
// does; the folders made now go to made (when given), outermost first. False, with errno, when one
// cannot be made or something else than a folder stands on the way or at the end.
bool MakeInstallFolders(const std::string& path, std::vector<std::string>* made = nullptr);

}  // namespace platform::sys
