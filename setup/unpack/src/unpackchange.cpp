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

}  // namespace

bool SettleChange(int parent, const UnpackChange& change, bool ended, NewFiles newFiles) {
  const char* name = change.parts.back().c_str();
  switch (change.kind) {
    case UnpackChange::Replaced:
      return Harmless(ended ? ::unlinkat(parent, change.kept.c_str(), 0)
                            : ::renameat(parent, change.kept.c_str(), parent, name));
    case UnpackChange::MadeFile: {
      if (ended) return true;
      struct stat found {};
      if (newFiles == NewFiles::RegularOnly &&
          (::fstatat(parent, name, &found, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(found.st_mode)))
        return true;
      return Harmless(::unlinkat(parent, name, 0));
    }
    case UnpackChange::MadeFolder:
      // A folder that holds something else now stays.
      return ended || ::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT || errno == ENOTEMPTY ||
             errno == EEXIST;
    case UnpackChange::Replacing: break;
  }
  return true;
}

}  // namespace setup
