// The user's lock folder under a home of a test's own ($TALVO_LOCK_HOME), and that folder swapped
// without pause with a folder of the user's that others may enter, for as long as the object lives:
// a file a program makes in the lock folder after checking only its name lands in the open folder
// now and then.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace systest {

// Where the lock folder of a start whose $TALVO_LOCK_HOME is home lies.
inline std::filesystem::path LockFolderIn(const std::filesystem::path& home) { return home / ".cache/talvo3d/lock"; }

class SwappedLockFolder {
 public:
  explicit SwappedLockFolder(const std::filesystem::path& home)
      : lockFolder_(LockFolderIn(home).string()), open_((LockFolderIn(home).parent_path() / "open").string()) {
    std::error_code error;
    std::filesystem::create_directories(LockFolderIn(home).parent_path(), error);
    if (error || mkdir(lockFolder_.c_str(), 0700) != 0 || mkdir(open_.c_str(), 0700) != 0 ||
        chmod(open_.c_str(), 0777) != 0)
      return;
    openFd_ = ::open(open_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // whatever its name
    if (openFd_ < 0 || !Swap()) return;
    swapper_ = std::thread([this] {
      while (!done_) Swap();
    });
  }
  ~SwappedLockFolder() {
    done_ = true;
    if (swapper_.joinable()) swapper_.join();
    if (openFd_ >= 0) close(openFd_);
  }
  SwappedLockFolder(const SwappedLockFolder&) = delete;
  SwappedLockFolder& operator=(const SwappedLockFolder&) = delete;

  // False where the file system cannot swap two names at once.
  bool Swapping() const { return swapper_.joinable(); }
  // Whether the folder that others may enter holds a file of this name.
  bool OpenFolderHolds(const std::string& name) const {
    return faccessat(openFd_, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
  }

 private:
  bool Swap() const { return renameat2(AT_FDCWD, open_.c_str(), AT_FDCWD, lockFolder_.c_str(), RENAME_EXCHANGE) == 0; }

  std::string lockFolder_, open_;
  int openFd_ = -1;
  std::atomic<bool> done_{false};
  std::thread swapper_;
};

}  // namespace systest
