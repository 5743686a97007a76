#include "platform/sys/installfolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/savetarget.h"

namespace platform::sys {

int MakeInstallFolderAt(int parent, const std::string& name) {
  // The mode given here already keeps every write right but the owner's from the folder (a umask
  // only takes rights away, and a default ACL inherited from above has its mask cut to it), so
  // there is no moment in which another may write in it.
  if (mkdirat(parent, name.c_str(), kInstallFolderMode) != 0) return errno;
  const int folder = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return 0;  // made, and gone at once: what stands there now is not ours to settle
  // A setgid folder above hands down its group and its setgid bit: both are settled, the group
  // first, since a change of group may clear the special bits. A file system that keeps neither
  // (FAT) refuses both, and the folder stays as the mode above made it.
  [[maybe_unused]] const int regrouped = fchown(folder, uid_t(-1), getegid());
  fchmod(folder, kInstallFolderMode);
  close(folder);
  return 0;
}

bool SetInstallFileMode(int fd) { return SetModeNoWider(fd, kInstallFileMode); }

bool MakeInstallFolders(const std::string& path, std::vector<std::string>* made) {
  size_t end = 0;
  do {
    end = path.find('/', end + 1);
    const std::string folder = path.substr(0, end);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
      const int error = MakeInstallFolderAt(AT_FDCWD, folder);
      if (error == 0 && made) made->push_back(folder);
      if ((error != 0 && error != EEXIST) || stat(folder.c_str(), &st) != 0) {
        errno = error ? error : errno;
        return false;
      }
    }
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
  } while (end != std::string::npos);
  return true;
}

}  // namespace platform::sys
