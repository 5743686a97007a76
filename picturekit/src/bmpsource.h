// Where the BMP reader takes its bytes from: a file, or memory (the fuzz target).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "picturekit/bmptypes.h"

namespace picturekit {

// Little-endian numbers as files keep them.
inline uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LE32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Exactly n bytes from offset into out; false when they are not all there.
  virtual bool Read(uint64_t offset, void* out, size_t n) const = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data(data), size(size) {}
  uint64_t Size() const override { return size; }
  bool Read(uint64_t offset, void* out, size_t n) const override;

 private:
  const uint8_t* data;
  size_t size;
};

// A regular file opened for reading (a stored path: either separator, any case).
class FileSource : public ByteSource {
 public:
  explicit FileSource(std::string_view stored);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  bool IsOpen() const { return fd >= 0; }
  uint64_t Size() const override { return size; }
  bool Read(uint64_t offset, void* out, size_t n) const override;

 private:
  int fd = -1;
  uint64_t size = 0;
};

// Decodes a BMP into a header copy, a colour table (palette kinds; 2, 16 or 256 entries) and the
// pixel rows bottom-up at their stored (4-byte aligned) length; 1-bit pictures stay 1-bit.
// 0 when the file is malformed or not supported, with nothing left allocated.
int DecodeBMP(const ByteSource& source, BITMAPINFOHEADER** header, RGBQUAD** palette,
              uint8_t** pixels);

}  // namespace picturekit
