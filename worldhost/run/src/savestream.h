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
  // The descriptor of the file written: fd, or the read-only one HoldReadOnly took.
  int Fd() const { return written_.fd; }
  // Once the file is written whole (flushed): holds it read-only from then on
  // (platform::sys::ReadOnlyHold), the writable descriptor closed with the stream, so that no
  // descriptor of the save's own may write it. Where none can be had, the stream stays as it is.
  void HoldReadOnly();
  void Close();

 private:
  struct Written {
    int fd;
    std::uint64_t size = 0;
  };
  Written written_;
  std::vector<char> buffer_;
  FILE* file_ = nullptr;
  bool readOnly_ = false;  // written_.fd is the read-only hold, the stream gone
};
