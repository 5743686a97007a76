#include "unpack/unpackchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace setup {

namespace {

// A step that did its work, or found its thing gone already.
bool Harmless(int result) { return result == 0 || errno == ENOENT; }

// Whether name in parent is still the file a run made: the same inode on the folder's disk.
bool StillMade(int parent, const char* name, std::uint64_t inode) {
  struct stat folder {}, found {};
  return ::fstat(parent, &folder) == 0 && ::fstatat(parent, name, &found, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(found.st_mode) && found.st_dev == folder.st_dev && found.st_ino == inode;
}

}  // namespace

bool SettleChange(int parent, const UnpackChange& change, bool ended) {
  const char* name = change.parts.back().c_str();
  switch (change.kind) {
    case UnpackChange::Replaced:
      return Harmless(ended ? ::unlinkat(parent, change.kept.c_str(), 0)
                            : ::renameat(parent, change.kept.c_str(), parent, name));
    case UnpackChange::MadeFile:
      // Whatever holds the name now without being the run's file is somebody else's: it stays.
      if (ended || !change.inode || !StillMade(parent, name, *change.inode)) return true;
      return Harmless(::unlinkat(parent, name, 0));
    case UnpackChange::MadeFolder:
      // A folder that holds something else now stays.
      return ended || ::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT || errno == ENOTEMPTY ||
             errno == EEXIST;
    case UnpackChange::Replacing: break;
  }
  return true;
}

}  // namespace setup
