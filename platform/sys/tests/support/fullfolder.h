// A folder whose disk is full, as a user's disk fills: a small file system (tmpfs) mounted on it, in
// a mount namespace of the test process's own, which the programs it starts share and nobody else
// sees, and filled, when the test says, until the system says there is no space left. Folders and empty files can still
// be made there; nothing can be written into them. Mounting needs root (CI runs as root): where the
// kernel refuses, Why() says so and the test skips. The file system goes when the object does.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace systest {

class FullFolder {
 public:
  // folder: an existing folder, made the root of the new file system (the user's alone), empty and
  // not full yet; what it held is out of sight until the object goes.
  explicit FullFolder(const std::filesystem::path& folder) : folder_(folder) {
    if (geteuid() != 0) {
      why_ = "mounting a small file system needs root";
      return;
    }
    // Private mounts: the new one never shows outside this process and its children.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("the kernel gives no mount namespace: ") + std::strerror(errno);
      return;
    }
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
      why_ = std::string("tmpfs cannot be mounted: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~FullFolder() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  // "" when the folder is there (and, after Fill, full).
  const std::string& Why() const { return why_; }

  // Fills what room there is left.
  void Fill() {
    const int fd = open((folder_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
      why_ = std::string("the filler cannot be made: ") + std::strerror(errno);
      return;
    }
    static const char kBlock[4096] = {};
    while (write(fd, kBlock, sizeof kBlock) > 0) {
    }
    if (errno != ENOSPC) why_ = std::string("the folder did not fill: ") + std::strerror(errno);
    close(fd);
  }
  // Makes room again, as a user frees some.
  void Free() { unlink((folder_ / kFiller).c_str()); }

 private:
  static constexpr const char* kFiller = "filler";
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace systest
