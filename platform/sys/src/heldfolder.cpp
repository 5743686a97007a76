#include "platform/sys/heldfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

namespace platform::sys {

namespace {

// A folder's descriptor: one that reads it where the user may list it, else one that only names
// it (O_PATH), which every *at call takes as well (a folder the user may write but not list).
int OpenFolder(const std::string& native) {
  const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return open(native.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

std::shared_ptr<const HeldFolder> HeldFolder::Open(const std::string& native) {
  const int fd = OpenFolder(native.empty() ? "." : native);
  if (fd < 0) return nullptr;
  return Adopt(fd, native.empty() ? "." : native);
}

std::shared_ptr<const HeldFolder> HeldFolder::Adopt(int fd, std::string path) {
  struct stat st {};
  const int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (error != 0) {
    close(fd);
    errno = error;
    return nullptr;
  }
  return std::shared_ptr<const HeldFolder>(new HeldFolder(fd, IdentityOf(st), std::move(path)));
}

HeldFolder::HeldFolder(int fd, const FileIdentity& identity, std::string path)
    : fd_(fd), identity_(identity), path_(std::move(path)) {}

HeldFolder::~HeldFolder() { close(fd_); }

std::string HeldFolder::WhereNow() const {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd_);
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer || buffer[0] != '/') return "";
  return std::string(buffer, static_cast<size_t>(n));
}

bool HeldFolder::Deleted() const {
  struct stat st {};
  return fstat(fd_, &st) == 0 && st.st_nlink == 0;
}

std::string FilePlace::Path() const {
  const std::string& folderPath = folder ? folder->Path() : std::string(".");
  return (folderPath == "/" ? "" : folderPath) + "/" + leaf;
}

bool SyncFolder(const HeldFolder& folder) {
  if (fsync(folder.Fd()) == 0) return true;
  if (errno != EBADF) return false;
  // A descriptor that only names the folder cannot sync it; one that reads it can, where allowed.
  const int fd = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace platform::sys
