// A FAT file system mounted through FUSE in a scratch folder, as a memory stick is: it keeps no
// modes, owners or groups, and setting them fails (ENOSYS). Only root can mount one, and only where
// mkfs.vfat and fusefat are installed; Mounted() says whether it stands, so that a test skips
// cleanly elsewhere. The file system goes at the end of the scope.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace systest {

class FatMount {
 public:
  explicit FatMount(const std::filesystem::path& scratch) : image_(scratch / "stick.img"), folder_(scratch / "stick") {
    constexpr std::uintmax_t kImageBytes = 8u << 20;
    std::error_code failed;
    if (geteuid() != 0 || !std::filesystem::create_directory(folder_, failed)) return;
    { std::ofstream(image_, std::ios::binary); }
    std::filesystem::resize_file(image_, kImageBytes, failed);
    if (failed || !Run({"mkfs.vfat", "-n", "STICK", image_.string()})) return;
    // fusefat returns once the file system stands, leaving its daemon to serve it.
    mounted_ = Run({"fusefat", "-o", "rw+", image_.string(), folder_.string()}) && OtherDevice();
  }
  ~FatMount() {
    if (mounted_ && umount2(folder_.c_str(), 0) != 0) umount2(folder_.c_str(), MNT_DETACH);
  }
  FatMount(const FatMount&) = delete;
  FatMount& operator=(const FatMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  // Runs a program found on PATH with its output dropped; true when it ended with 0.
  static bool Run(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  bool OtherDevice() const {
    struct stat inside {}, outside {};
    return stat(folder_.c_str(), &inside) == 0 && stat(folder_.parent_path().c_str(), &outside) == 0 &&
           inside.st_dev != outside.st_dev;
  }

  std::filesystem::path image_, folder_;
  bool mounted_ = false;
};

}  // namespace systest
