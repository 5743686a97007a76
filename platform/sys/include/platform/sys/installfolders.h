// The folders an install makes (the install rules' tools, the installer kit, the package's scripts):
// only their owner may write in them, whatever the umask of whoever installs and whatever a setgid
// folder above them hands down, so that nobody else may put a program of theirs among Talvo's. Each
// is made kInstallFolderMode, its group the maker's own, without the setgid bit. What stands already
// is left as it is: the user's own folder keeps what the user set on it.
//
// The files an install writes are its owner's alone to write in as well: each gets kInstallFileMode
// once it is made (SetInstallFileMode). A folder's default ACL takes the place of the umask, and a
// file made with the usual 0666 would let every user and group it names write in it: setting the
// mode sets the file's ACL mask, which takes the write right from them all.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::sys {

inline constexpr mode_t kInstallFolderMode = 0755;
inline constexpr mode_t kInstallFileMode = 0644;

// Gives a file the install made, open as fd, kInstallFileMode (as SetModeNoWider does: a file system
// that keeps no modes will do where it lets nobody else write). False when it could not.
bool SetInstallFileMode(int fd);

// Makes the folder name in the folder open as parent (AT_FDCWD: name is a path), following no link
// at its name. 0 when it was made now, EEXIST when something stands there already, else why it
// could not be made.
int MakeInstallFolderAt(int parent, const std::string& name);

// Makes every folder of path that is missing, the way to it first, each as MakeInstallFolderAt
// does; the folders made now go to made (when given), outermost first. False, with errno, when one
// cannot be made or something else than a folder stands on the way or at the end.
bool MakeInstallFolders(const std::string& path, std::vector<std::string>* made = nullptr);

}  // namespace platform::sys
