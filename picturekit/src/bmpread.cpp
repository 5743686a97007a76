// Reading BMP files into decoded pictures.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "bmpsource.h"
#include "picturekit/bitmap.h"
#include "platform/sys/paths.h"

namespace picturekit {

bool MemorySource::Read(uint64_t offset, void* out, size_t n) const {
  if (offset > size || n > size - offset) return false;
  std::memcpy(out, data + offset, n);
  return true;
}

FileSource::FileSource(std::string_view stored) {
  std::string path = platform::sys::NativePath(stored);
  if (path.empty()) return;
  // Non-blocking, so that a named pipe or a device cannot hold the reader up; only regular files.
  int f = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (f < 0) return;
  struct stat st;
  if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(f);
    return;
  }
  fd = f;
  size = static_cast<uint64_t>(st.st_size);
}

FileSource::~FileSource() {
  if (fd >= 0) close(fd);
}

bool FileSource::Read(uint64_t offset, void* out, size_t n) const {
  if (fd < 0 || offset > size || n > size - offset) return false;
  auto* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    ssize_t got = pread(fd, p, n, static_cast<off_t>(offset));
    if (got <= 0) return false;
    p += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

namespace {

// Pictures larger than this are refused before anything is allocated: a texture is at most 4096
// pixels a side, and a picture this large is already resampled by a factor of two or more.
constexpr int64_t kMaxSide = 65536;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

bool IsHeaderSize(uint32_t size) {
  switch (size) {
    case 12: case 40: case 52: case 56: case 108: case 124: return true;
    default: return false;
  }
}

int PaletteEntries(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

struct Blocks {
  BITMAPINFOHEADER* header = nullptr;
  RGBQUAD* palette = nullptr;
  uint8_t* pixels = nullptr;
  ~Blocks() {
    std::free(header);
    std::free(palette);
    std::free(pixels);
  }
};

}  // namespace

int DecodeBMP(const ByteSource& src, BITMAPINFOHEADER** headerOut, RGBQUAD** paletteOut,
              uint8_t** pixelsOut) {
  if (!headerOut || !paletteOut || !pixelsOut) return 0;
  const uint64_t fileSize = src.Size();
  uint8_t fileHeader[14];
  if (!src.Read(0, fileHeader, sizeof fileHeader) || LE16(fileHeader) != 0x4D42) return 0;
  const uint64_t dataOffset = LE32(fileHeader + 10);

  uint8_t info[124] = {};
  if (!src.Read(14, info, 4)) return 0;
  const uint32_t infoSize = LE32(info);
  if (!IsHeaderSize(infoSize) || !src.Read(14, info, infoSize)) return 0;

  // The fields every later stage reads, from either header form.
  BITMAPINFOHEADER h{};
  bool core = infoSize == 12;  // width and height as 16-bit words, three-byte colour entries
  if (core) {
    h.biWidth = LE16(info + 4);
    h.biHeight = LE16(info + 6);
    h.biPlanes = LE16(info + 8);
    h.biBitCount = LE16(info + 10);
  } else {
    std::memcpy(&h, info, sizeof h);
  }
  const int bits = h.biBitCount;
  if (PaletteEntries(bits) == 0 && bits != 16 && bits != 24 && bits != 32) return 0;

  // Sizes, checked in 64 bits before anything is allocated.
  const int64_t width = h.biWidth;
  const int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : int64_t{h.biHeight};
  const bool topDown = h.biHeight < 0;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
      width * height > kMaxPixels)
    return 0;

  const uint32_t compression = h.biCompression;
  const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
  if (compression == BI_RLE8 && bits != 8) return 0;
  if (compression == BI_RLE4 && bits != 4) return 0;
  if (rle && (topDown || h.biSizeImage == 0)) return 0;
  if (compression == BI_BITFIELDS && bits != 16 && bits != 32) return 0;
  if (compression > BI_BITFIELDS) return 0;

  // A 40-byte header keeps its bit-field masks in the twelve bytes after it; the copy carries
  // them on as a 52-byte header does.
  uint64_t tableStart = 14 + uint64_t{infoSize};
  uint32_t copySize = core ? 40 : infoSize;
  uint8_t masks[12];
  bool trailingMasks = compression == BI_BITFIELDS && infoSize == 40;
  if (trailingMasks) {
    if (!src.Read(tableStart, masks, sizeof masks)) return 0;
    tableStart += sizeof masks;
    copySize = 52;
  }
  if (dataOffset < tableStart || dataOffset > fileSize) return 0;

  Blocks b;
  b.header = static_cast<BITMAPINFOHEADER*>(std::calloc(1, copySize));
  if (!b.header) return 0;
  if (core)
    std::memcpy(b.header, &h, sizeof h);
  else
    std::memcpy(b.header, info, infoSize);
  if (trailingMasks) std::memcpy(reinterpret_cast<uint8_t*>(b.header) + 40, masks, sizeof masks);
  b.header->biSize = copySize;
  b.header->biHeight = static_cast<int32_t>(height);

  // The colour table: as many entries as the header counts (all when it counts none), only those
  // that lie before the pixel data; entries past them stay black.
  if (int entries = PaletteEntries(bits)) {
    const uint64_t entrySize = core ? 3 : 4;
    uint64_t count = h.biClrUsed && h.biClrUsed < static_cast<uint32_t>(entries)
                         ? h.biClrUsed
                         : static_cast<uint64_t>(entries);
    count = std::min(count, (dataOffset - tableStart) / entrySize);
    if (count < 1) return 0;
    b.palette = static_cast<RGBQUAD*>(std::calloc(entries, sizeof(RGBQUAD)));
    uint8_t raw[256 * 4];
    if (!b.palette || !src.Read(tableStart, raw, count * entrySize)) return 0;
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* e = raw + i * entrySize;
      b.palette[i] = {e[0], e[1], e[2], core ? uint8_t{0} : e[3]};
    }
  }

  // The pixel data, from where the file header says it starts.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t dataSize = rle ? h.biSizeImage : rowBytes * static_cast<uint64_t>(height);
  if (dataSize > fileSize - dataOffset || dataSize > UINT32_MAX) return 0;
  b.pixels = static_cast<uint8_t*>(std::malloc(dataSize ? dataSize : 1));
  if (!b.pixels) return 0;
  if (topDown) {
    for (int64_t r = 0; r < height; ++r)
      if (!src.Read(dataOffset + static_cast<uint64_t>(r) * rowBytes,
                    b.pixels + static_cast<uint64_t>(height - 1 - r) * rowBytes, rowBytes))
        return 0;
  } else if (!src.Read(dataOffset, b.pixels, dataSize)) {
    return 0;
  }
  // The rows' true length, whatever the file's size field said.
  b.header->biSizeImage = static_cast<uint32_t>(dataSize);

  *headerOut = b.header;
  *paletteOut = b.palette;
  *pixelsOut = b.pixels;
  b.header = nullptr;
  b.palette = nullptr;
  b.pixels = nullptr;
  return 1;
}

}  // namespace picturekit

int CRmBitmap::RBReadBMPFile(const char* file, BITMAPINFOHEADER** header, RGBQUAD** palette,
                             uint8_t** pixels) {
  if (!file || !header || !palette || !pixels) return 0;
  BITMAPINFOHEADER* h = nullptr;
  RGBQUAD* p = nullptr;
  uint8_t* px = nullptr;
  {
    picturekit::FileSource source(file);
    if (!source.IsOpen() || !picturekit::DecodeBMP(source, &h, &p, &px)) return 0;
  }
  if (!RBExpandMonochrome(h, &p, &px)) {
    std::free(h);
    std::free(p);
    std::free(px);
    return 0;
  }
  *header = h;
  *palette = p;
  *pixels = px;
  return 1;
}

int CRmBitmap::RBExpandMonochrome(BITMAPINFOHEADER* header, RGBQUAD** palette,
                                  uint8_t** pixels) {
  if (!header || !palette || !pixels) return 0;
  if (header->biBitCount != 1) return 1;
  if (!*pixels || header->biWidth < 1 || header->biHeight < 1) return 0;
  const uint64_t height = static_cast<uint64_t>(header->biHeight);
  const uint64_t oldRow = header->biSizeImage / height;
  int newRow = 0;
  if (!MGGetRowBytes(header->biWidth, 8, 32, &newRow) || uint64_t{UINT32_MAX} / height < uint64_t(newRow))
    return 0;
  PALETTEENTRY* ramp = nullptr;
  if (!MGMakeGreyRamp(256, &ramp)) return 0;
  auto* wide = static_cast<uint8_t*>(std::malloc(height * newRow));
  if (!wide) {
    std::free(ramp);
    return 0;
  }
  // Byte k of a row is bit k of the old row, from the most significant bit of its first byte.
  for (uint64_t r = 0; r < height; ++r) {
    const uint8_t* in = *pixels + r * oldRow;
    uint8_t* out = wide + r * newRow;
    for (uint64_t k = 0; k < uint64_t(newRow); ++k)
      out[k] = (k / 8 < oldRow && (in[k / 8] & (0x80 >> (k % 8)))) ? 255 : 0;
  }
  header->biBitCount = 8;
  header->biSizeImage = static_cast<uint32_t>(height * newRow);
  std::free(*palette);
  std::free(*pixels);
  *palette = reinterpret_cast<RGBQUAD*>(ramp);  // grey: the same bytes in either order
  *pixels = wide;
  return 1;
}

int CRmBitmap::RBLoadBMPIntoDX(D3DRMIMAGE* image, const char* file) {
  RBResetLoad();
  if (!image) return 0;
  BITMAPINFOHEADER* header = nullptr;
  RGBQUAD* palette = nullptr;
  uint8_t* pixels = nullptr;
  if (!RBReadBMPFile(file, &header, &palette, &pixels)) return 0;
  int ok = LoadDecoded(image, header, &palette, &pixels);
  std::free(header);
  std::free(palette);
  std::free(pixels);
  return ok;
}

int CRmBitmap::RBCreatePaletteFromBMP(const char* file, RGBQUAD** palette, int* n) {
  if (!palette || !n) return 0;
  BITMAPINFOHEADER* header = nullptr;
  RGBQUAD* table = nullptr;
  uint8_t* pixels = nullptr;
  if (!RBReadBMPFile(file, &header, &table, &pixels)) return 0;
  int bits = header->biBitCount;
  std::free(header);
  std::free(pixels);
  if (bits > 8 || !table) {
    std::free(table);
    return 0;
  }
  *palette = table;
  *n = 1 << bits;
  return 1;
}
