// Another program writing into a file as a save takes it from its name: it opens the file for
// writing (as cp does, in place) and writes a variant of the same size, its times put back after
// (`cp -p`, `rsync -t --inplace`), so that only the time it was changed shows the write. It works in
// a thread of its own, so that an open the kernel holds (the save's read lease on the file, until
// the save lets it go) holds it alone; Started() returns once the write is done or the kernel holds
// the open, whichever comes: the save then goes on as it would beside such a writer.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace systest {

// Whether the kernel holds an open of the file of this inode while it breaks a lease on it: the
// lease's line in /proc/locks says BREAKING.
inline bool LeaseBreaking(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string at = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("LEASE") != std::string::npos && line.find("BREAKING") != std::string::npos &&
        line.find(at) != std::string::npos)
      return true;
  return false;
}

// Writes `mark` over the middle byte of the file open for writing as fd, then puts back the times
// it had (st): of bytes as many as before, only the time it was changed shows the write.
inline bool WriteVariantThrough(int fd, const struct stat& st, char mark) {
  if (pwrite(fd, &mark, 1, st.st_size / 2) != 1) return false;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  return futimens(fd, times) == 0;
}

class WriterBeside {
 public:
  // Opens the file at path for writing in a thread of its own, as it stands now, and writes the
  // variant into it (mark at its middle).
  WriterBeside(const std::string& path, char mark) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    inode_ = st.st_ino;
    thread_ = std::thread([this, path, st, mark] {
      const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      written_ = fd >= 0 && WriteVariantThrough(fd, st, mark);
      if (fd >= 0) close(fd);
      done_ = true;
    });
  }
  ~WriterBeside() { Finish(); }
  WriterBeside(const WriterBeside&) = delete;
  WriterBeside& operator=(const WriterBeside&) = delete;

  // Waits until the write is done, or the kernel holds the writer's open for a lease.
  void Started() const {
    while (thread_.joinable() && !done_ && !LeaseBreaking(inode_)) std::this_thread::yield();
  }
  // Waits for the write itself; whether it was written.
  bool Finish() {
    if (thread_.joinable()) thread_.join();
    return written_;
  }

 private:
  ino_t inode_ = 0;
  std::atomic<bool> done_{false};
  bool written_ = false;
  std::thread thread_;
};

// The variant of the bytes a WriterBeside writes with mark.
inline std::string VariantOf(std::string bytes, char mark) {
  if (!bytes.empty()) bytes[bytes.size() / 2] = mark;
  return bytes;
}

}  // namespace systest
