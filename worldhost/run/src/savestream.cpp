#include "savestream.h"

#include <unistd.h>

#include <cerrno>

#include "platform/sys/replacefile.h"

namespace {

constexpr std::size_t kWriteBuffer = 65536;

}  // namespace

WHSaveStream::WHSaveStream(int fd) : written_{fd, 0}, buffer_(kWriteBuffer) {
  if (fd < 0) return;
  cookie_io_functions_t writes{};
  writes.write = [](void* cookie, const char* bytes, size_t size) -> ssize_t {
    Written& written = *static_cast<Written*>(cookie);
    // Whole, or short where the write failed (errno says why), which the stream takes as its error.
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = write(written.fd, bytes + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    written.size += done;
    return static_cast<ssize_t>(done);
  };
  // Where the stream stands is what it wrote: the only place it is asked for.
  writes.seek = [](void* cookie, off64_t* offset, int whence) {
    if (whence != SEEK_CUR || *offset != 0) return -1;
    *offset = static_cast<off64_t>(static_cast<Written*>(cookie)->size);
    return 0;
  };
  writes.close = [](void* cookie) { return close(static_cast<Written*>(cookie)->fd); };
  file_ = fopencookie(&written_, "wb", writes);
  if (file_) std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

WHSaveStream::~WHSaveStream() { Close(); }

void WHSaveStream::HoldReadOnly() {
  if (!file_) return;
  const int held = platform::sys::ReadOnlyHold(written_.fd);
  if (held < 0) return;
  std::fclose(file_);  // closes the writable descriptor
  file_ = nullptr;
  written_.fd = held;
  readOnly_ = true;
}

void WHSaveStream::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (readOnly_) close(written_.fd);
  readOnly_ = false;
}
