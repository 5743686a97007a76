// The stream a save writes a world file through: it writes to the file open as fd and is the
// descriptor's owner once made (closing it closes fd), in large pieces; where it stands (ftell) is
// what it wrote, known without asking the system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class WHSaveStream {
 public:
  explicit WHSaveStream(int fd);  // File() null when it could not be made: fd stays the caller's
  ~WHSaveStream();
  WHSaveStream(const WHSaveStream&) = delete;
  WHSaveStream& operator=(const WHSaveStream&) = delete;

  FILE* File() const { return file_; }
  void Close();

 private:
  struct Written {
    int fd;
    std::uint64_t size = 0;
  };
  Written written_;
  std::vector<char> buffer_;
  FILE* file_ = nullptr;
};
