/*
 * Replaces a file as a whole: new contents go to a temporary file beside the target, and Commit
 * renames it over the target, so until then the old file stays. Open starts by discarding an
 * unfinished replacement, and the destructor does the same when Commit was not reached. Each Open
 * allows one Commit.
 */
#include "replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/sys/paths.h"

namespace corekit {

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool ReplacingFile::Open(const char* storedPath) {
  Discard();
  if (!storedPath || !storedPath[0]) return false;
  target_ = platform::sys::NativePath(storedPath);
  // The copy gets the file's own permissions; a new file gets those the user's umask gives.
  mode_t mode = 0666;
  struct stat st;
  bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode) || ::access(target_.c_str(), W_OK) != 0) return false;
    mode = st.st_mode & 07777;
  }
  static std::atomic<unsigned> counter{0};
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_ = target_ + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    temp_.clear();
    return false;
  }
  // The mode given to open is reduced by the umask, so the existing permissions are set again
  // here.
  if (exists) ::fchmod(fd, mode);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    Discard();
    return false;
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (!file_) return false;
  // The data is synced before the rename, so the target name does not come to point at contents
  // not yet on disk.
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(::fileno(file_)) == 0;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok && ::rename(temp_.c_str(), target_.c_str()) == 0) {
    temp_.clear();
    return true;
  }
  Discard();
  return false;
}

}  // namespace corekit
