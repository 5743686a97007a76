#include "earliersave.h"

#include <fcntl.h>

#include <tuple>

namespace platform::sys {

namespace {

// Whether the file (st) was last written before the other one (than).
bool WrittenBefore(const struct stat& st, const struct stat& than) {
  return std::tie(st.st_mtim.tv_sec, st.st_mtim.tv_nsec) < std::tie(than.st_mtim.tv_sec, than.st_mtim.tv_nsec);
}

}  // namespace

bool IsEarlierSaveLeftover(int folder, const std::string& leaf, int fd, const struct stat& st,
                           const EarlierSaveJudge& wrote) {
  // A save of the file since outdates what an earlier one left cut short; a leftover newer than the
  // file may hold the user's last changes, which the file lacks, and stays.
  struct stat file {};
  return wrote && st.st_nlink == 1 && fstatat(folder, leaf.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(file.st_mode) && WrittenBefore(st, file) && wrote(fd);
}

}  // namespace platform::sys
