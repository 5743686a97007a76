// Icon images and icon files (".ico").
#include <algorithm>
#include <cstring>
#include <new>

#include "iconread.h"
#include "picturekit/icon.h"

namespace picturekit {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BE32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Reads only the dimensions; the picture itself is not checked until DecodePNG unpacks it.
bool DerivePNG(IconEntry* e) {
  // The signature, then the IHDR chunk: length, type, width and height (big-endian).
  const std::vector<uint8_t>& d = e->data;
  // The 29 bytes cover the signature, the chunk's length and type, and the 13 bytes of IHDR data;
  // the type stands at offset 12.
  if (d.size() < 8 + 8 + 13 || std::memcmp(d.data() + 12, "IHDR", 4) != 0) return false;
  uint32_t w = BE32(d.data() + 16), h = BE32(d.data() + 20);
  if (w < 1 || h < 1 || w > uint32_t{kMaxIconSide} || h > uint32_t{kMaxIconSide}) return false;
  e->png = true;
  e->width = static_cast<int>(w);
  e->height = static_cast<int>(h);
  // A PNG image ranks as 32 bits whatever its real pixel format, which matters when images of one
  // size compete by depth.
  e->depth = 32;
  return true;
}

// The ids of an ".ico" file's image reads.
constexpr ImageReadIds kIcoImageIds{corekit::kErrIconImageSeek, corekit::kErrIconImageShort,
                                    corekit::kErrIconImageMemory, corekit::kErrIconImageRead};

}  // namespace

// Returns 0 for depths whose pixels carry their colour directly, and callers use that as the test
// for having no table.
int IndexEntries(int depth) {
  switch (depth) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Checks an image's header and works out where its parts lie in the data. The decoders index by
// these offsets without checking again, so an entry must pass here first. A 32 by 32 image at 4
// bits has its table at 40, colours at 104, mask at 616 and ends at 744.
bool DeriveIconEntry(IconEntry* e) {
  const std::vector<uint8_t>& d = e->data;
  if (d.size() >= sizeof kPngSignature &&
      std::memcmp(d.data(), kPngSignature, sizeof kPngSignature) == 0)
    return DerivePNG(e);
  if (d.size() < 40) return false;
  const uint8_t* h = d.data();
  const uint32_t headerSize = LE32(h);
  const int32_t width = static_cast<int32_t>(LE32(h + 4));
  // An icon's header states twice the height, counting the colour rows and the mask rows: 64
  // stands for 32.
  const int32_t doubleHeight = static_cast<int32_t>(LE32(h + 8));
  const uint64_t depth = uint64_t{LE16(h + 12)} * LE16(h + 14);
  if (headerSize < 40 || headerSize > d.size()) return false;
  if (width < 1 || width > kMaxIconSide || doubleHeight < 2 || doubleHeight / 2 > kMaxIconSide)
    return false;
  e->png = false;
  e->width = width;
  e->height = doubleHeight / 2;
  // The cap keeps the product of two 16-bit fields within an int; a capped depth is still one that
  // IconEntryRefusal turns down.
  e->depth = static_cast<int>(std::min<uint64_t>(depth, 0xFFFF));
  e->compression = LE32(h + 16);
  const uint32_t used = LE32(h + 32) & 0xFFFF;
  e->colourCount = used ? static_cast<int>(used) : IndexEntries(e->depth);
  e->table = headerSize;
  e->rowBytes = static_cast<size_t>((uint64_t{static_cast<uint32_t>(width)} * depth + 31) / 32 * 4);
  e->maskRowBytes = (static_cast<size_t>(width) + 31) / 32 * 4;
  e->colourBits = e->table + 4 * static_cast<size_t>(e->colourCount);
  e->maskBits = e->colourBits + static_cast<size_t>(e->height) * e->rowBytes;
  if (e->colourBits > d.size()) return false;
  // The rows of a compressed bitmap are never read: it is refused as compressed.
  if (e->compression != 0) return true;
  // Subtracting from the data size, which the first test has shown to be no smaller than maskBits,
  // avoids a sum that could wrap around.
  return e->maskBits <= d.size() &&
         static_cast<size_t>(e->height) * e->maskRowBytes <= d.size() - e->maskBits;
}

// Returns 0 for an image that can be decoded, else the error id. It is kept apart from
// DeriveIconEntry so that one unsupported image doesn't make the whole file fail.
int IconEntryRefusal(const IconEntry& e) {
  if (e.png) return 0;
  if (e.compression != 0) return corekit::kErrIconCompressed;
  switch (e.depth) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: return 0;
    default: return corekit::kErrIconDepth;
  }
}

// Entries are stored blue, green, red. An index past a shortened table gives black instead of
// reading into the pixels behind it.
void IconTableColour(const IconEntry& e, int i, uint8_t rgb[3]) {
  if (i < 0 || i >= e.colourCount) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  const uint8_t* q = e.data.data() + e.table + 4 * static_cast<size_t>(i);
  rgb[0] = q[2];
  rgb[1] = q[1];
  rgb[2] = q[0];
}

// Produces rows top first, four bytes a pixel in the order red, green, blue, alpha. The entry must
// have passed DeriveIconEntry.
bool DecodeIconRgba(const IconEntry& e, int* width, int* height, std::vector<uint8_t>* rgba) {
  if (e.png) return DecodePNG(e.data.data(), e.data.size(), width, height, rgba);
  if (IconEntryRefusal(e) != 0) return false;
  const size_t w = static_cast<size_t>(e.width), h = static_cast<size_t>(e.height);
  const int bits = e.depth;
  const uint8_t* d = e.data.data();
  rgba->assign(w * h * 4, 0);

  // A 32-bit image carries its own alpha unless every alpha byte is 0, as older ones have it.
  bool ownAlpha = false;
  if (bits == 32)
    for (size_t r = 0; r < h && !ownAlpha; ++r)
      for (size_t x = 0; x < w && !ownAlpha; ++x) ownAlpha = d[e.colourBits + r * e.rowBytes + 4 * x + 3] != 0;

  for (size_t y = 0; y < h; ++y) {
    const size_t stored = h - 1 - y;  // rows are stored bottom first
    const uint8_t* in = d + e.colourBits + stored * e.rowBytes;
    const uint8_t* mask = d + e.maskBits + stored * e.maskRowBytes;
    uint8_t* out = rgba->data() + y * w * 4;
    for (size_t x = 0; x < w; ++x, out += 4) {
      out[3] = 255;
      switch (bits) {
        case 1: case 2: case 4: case 8: {
          const size_t bit = x * bits;
          // The leftmost pixel sits in the highest bits: at 4 bits, pixel 3 starts at bit 12, so
          // it is the low half of byte 1, with a shift of 0.
          const int index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
          IconTableColour(e, index, out);
          break;
        }
        case 16: {
          const unsigned v = LE16(in + 2 * x);
          const unsigned fields[3] = {(v >> 10) & 31, (v >> 5) & 31, v & 31};
          // Repeating the top bits at the bottom stretches 5 bits over the full range: 31 becomes
          // 255 and 16 becomes 132, where a plain shift would stop at 248.
          for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(fields[c] << 3 | fields[c] >> 2);
          break;
        }
        default: {
          const uint8_t* p = in + x * (bits / 8);
          out[0] = p[2], out[1] = p[1], out[2] = p[0];
          if (ownAlpha) out[3] = p[3];
          break;
        }
      }
      // A set mask bit means transparent. The mask is ignored once the image has alpha of its own.
      if (!ownAlpha && (mask[x / 8] & (0x80 >> (x % 8)))) out[3] = 0;
    }
  }
  *width = e.width;
  *height = e.height;
  return true;
}

int ReadImageData(const ByteSource& source, uint64_t offset, uint64_t size, IconEntry* entry,
                  const ImageReadIds& ids) {
  const uint64_t fileSize = source.Size();
  if (offset > fileSize) return ids.beyond;
  // Comparing with what is left after the offset can't overflow, and it bounds the allocation
  // below by the file's real size.
  if (size > fileSize - offset) return ids.longer;
  try {
    entry->data.resize(size);
  } catch (const std::bad_alloc&) {
    return ids.memory;
  }
  return ReadInto(source, offset, &entry->data) ? corekit::kNoError : ids.read;
}

// Hands the images to sink in directory order and stops at the first one that can't be read or
// derived. Sink may have had earlier images by then, so a caller must look at the result before
// using what it collected.
int ReadIcoImages(const ByteSource& source, IconSink sink) {
  uint8_t header[6];
  if (!source.Read(0, header, sizeof header) || LE16(header) != 0 || LE16(header + 2) != 1)
    return corekit::kErrIconFileHeader;
  const unsigned count = LE16(header + 4);
  if (count == 0) return corekit::kErrIconFileHeader;  // an icon without images shows nothing
  // The count has 16 bits, so the directory takes at most 65535 * 16 bytes, just under 1 MB.
  std::vector<uint8_t> directory(16 * size_t{count});
  if (!ReadInto(source, 6, &directory)) return corekit::kErrIconDirectoryShort;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* d = directory.data() + 16 * size_t{i};
    const uint32_t size = LE32(d + 8), offset = LE32(d + 12);
    IconEntry entry;
    if (int id = ReadImageData(source, offset, size, &entry, kIcoImageIds); id != corekit::kNoError)
      return id;
    if (!DeriveIconEntry(&entry)) return corekit::kErrIconImageValues;
    // The entry is made anew for each image, so sink may move its data away.
    sink(static_cast<int>(i), entry);
  }
  return corekit::kNoError;
}

}  // namespace picturekit

int CRmIcon::RILoadICOIconIntoDX(D3DRMIMAGE* out, const char* file) {
  Reset();
  picturekit::FileSource source(file ? file : "");
  if (!source.IsOpen()) return Fail(corekit::kErrIconFileOpen);
  return LoadIcoFrom(source, out);
}

// Relies on the reset pickIndex: OfferEntry moves each better image into chosen, which ends up
// holding the final pick.
int CRmIcon::LoadIcoFrom(const picturekit::ByteSource& source, D3DRMIMAGE* out) {
  picturekit::IconEntry chosen;
  int refusal = 0;
  int id = picturekit::ReadIcoImages(source, [&](int i, picturekit::IconEntry& e) {
    OfferEntry(i, e, &chosen, &refusal);
  });
  if (id != corekit::kNoError) return Fail(id);
  // No pick means every image was refused, and refusal then holds the id of the first refusal.
  if (pickIndex < 0) return Fail(refusal);
  return LoadEntry(out, chosen);
}
