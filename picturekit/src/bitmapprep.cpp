// The bitmap loader object and the stages that turn a decoded picture into a square texture.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "corekit/texthelp.h"
#include "picturekit/bitmap.h"

namespace {

// Colour-table entries of each accepted bit count; -1 for a count no stage accepts.
int TableEntries(const BITMAPINFOHEADER* h) {
  switch (h->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24:
    // The cap at INT_MAX keeps a huge count from turning negative in the int result, where callers
    // would read it as a refused depth.
    case 32: return static_cast<int>(std::min<uint32_t>(h->biClrUsed, INT_MAX));
    default: return -1;
  }
}

bool IsPaletteKind(int bits) { return bits == 1 || bits == 4 || bits == 8; }
bool IsRunLength(const BITMAPINFOHEADER* h) {
  return h->biCompression == BI_RLE8 || h->biCompression == BI_RLE4;
}

// A mask of 0 means the pixel has no such field, and Field then yields 0 for it.
struct Masks {
  uint32_t red, green, blue, alpha;
};

// How the pixels of a direct-colour picture hold their colours: the masks of a bit-field header,
// else the fixed layouts (5-5-5 for 16 bits; blue, green, red and a fourth byte for 24 and 32).
Masks MasksOf(const BITMAPINFOHEADER* h) {
  int bits = h->biBitCount;
  // The masks sit right behind the 40-byte header, so the size test keeps the copy inside the
  // block. Only headers of 56 bytes or more hold a fourth mask, and with a 52-byte one alpha stays
  // 0.
  if (h->biCompression == BI_BITFIELDS && h->biSize >= 52) {
    uint32_t m[4] = {};
    std::memcpy(m, reinterpret_cast<const uint8_t*>(h) + 40, h->biSize >= 56 ? 16 : 12);
    return {m[0], m[1], m[2], m[3]};
  }
  switch (bits) {
    case 16: return {0x7C00, 0x03E0, 0x001F, 0};
    case 24: return {0xFF0000, 0xFF00, 0xFF, 0};
    case 32: return {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    default: return {0xFC, 0xFC, 0xFC, 0xFC};
  }
}

// A mask's field of a pixel, widened to eight bits.
uint8_t Field(uint32_t pixel, uint32_t mask) {
  // This return also guards the bit count below, which is undefined for 0.
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  // Scaling is done in 64 bits because a mask of up to 32 bits times 255 overflows 32. Half of top
  // is added to round to nearest: with mask 0x7C00, pixel 0x4000 gives v = 16 and top = 31, so
  // (4080 + 15) / 31 = 132.
  uint64_t top = mask >> shift;
  uint64_t v = (pixel & mask) >> shift;
  return static_cast<uint8_t>((v * 255 + top / 2) / top);
}

// Bytes of a source row: biSizeImage / biHeight, when that holds the picture's width.
bool SourceRow(const BITMAPINFOHEADER* h, uint64_t* row) {
  // Refusing a height below 1 also keeps the division from running by zero.
  if (h->biWidth < 1 || h->biHeight < 1) return false;
  *row = h->biSizeImage / static_cast<uint64_t>(h->biHeight);
  // The quotient includes the row padding. Five pixels at 24 bits need 15 bytes, and a stored row
  // of 16 passes; a row too short for its pixels is refused, so readers stay inside it.
  return *row >= (static_cast<uint64_t>(h->biWidth) * h->biBitCount + 7) / 8;
}

}  // namespace

int CRmBitmap::RBInitialise(void* owner, int bits, int res) {
  MGInitialise();
  resolution = res;
  textureSide = 128;
  window = owner;
  colourBits = bits;
  return 1;
}

int CRmBitmap::RBSetResolution(int res) {
  // Takes effect at the next load, when LoadDecoded reads it as the upper bound of the texture
  // side.
  resolution = res;
  return 1;
}

int CRmBitmap::RBGetResolution(int* out) const {
  if (!out) return 0;
  *out = resolution;
  return 1;
}

int CRmBitmap::RBSetError(int id) {
  slot.SetError(id);
  return 1;
}

int CRmBitmap::RBGetError(int* out) const { return slot.GetError(out); }

int CRmBitmap::RBSetComment(const char* text) {
  slot.SetComment(text);
  return 1;
}

int CRmBitmap::RBGetComment(char* out) const { return slot.GetComment(out); }

// Runs at the start of a load so that no depth, mask or palette size of the previous picture is
// left in the work record.
int CRmBitmap::RBResetLoad() {
  work = D3DRMIMAGE{};
  work.aspectx = work.aspecty = 1;
  work.depth = 1;
  slot.Clear();
  return 1;
}

// Fills the work record that RBFillImage later copies into the image, so it has to run first. With
// rgbConversion set it also replaces the caller's pixels and palette and rewrites the header.
int CRmBitmap::RBPrepareFormat(BITMAPINFOHEADER* header, RGBQUAD** palette, uint8_t** pixels) {
  if (!header || !palette || !pixels) return 0;
  if (rgbConversion) {
    if (!RBConvertTo32(header, palette, pixels)) return 0;
    work.depth = 32;
    work.palette_size = 0;
    work.red_mask = 0xFF0000;
    work.green_mask = 0xFF00;
    work.blue_mask = 0xFF;
    work.alpha_mask = 0xFF000000;
    work.rgb = 1;
    return 1;
  }
  int entries = TableEntries(header);
  if (entries < 0) return 0;
  Masks m = MasksOf(header);
  work.depth = header->biBitCount;
  // A direct-colour picture hands no colour table on, whatever its header counts.
  work.palette_size = *palette ? entries : 0;
  work.red_mask = m.red;
  work.green_mask = m.green;
  work.blue_mask = m.blue;
  work.alpha_mask = m.alpha;
  work.rgb = IsPaletteKind(header->biBitCount) ? 0 : 1;
  return 1;
}

// On success the old palette and pixel blocks are freed and the caller's pointers changed; on a 0
// return header, palette and pixels are untouched and still the caller's.
int CRmBitmap::RBConvertTo32(BITMAPINFOHEADER* header, RGBQUAD** palette, uint8_t** pixels) {
  // Run-length data has no fixed row length, so the row arithmetic below cannot address it.
  if (!header || !palette || !pixels || !*pixels || IsRunLength(header)) return 0;
  const int bits = header->biBitCount;
  uint64_t row = 0;
  if (!SourceRow(header, &row)) return 0;
  if (IsPaletteKind(bits) && !*palette) return 0;
  // One-bit pictures are refused here; RBReadBMPFile has already widened them to 8 bits through
  // RBExpandMonochrome.
  if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  const uint64_t width = static_cast<uint64_t>(header->biWidth);
  const uint64_t height = static_cast<uint64_t>(header->biHeight);
  // The new size must fit the 32-bit biSizeImage set at the end.
  if (width * 4 * height > UINT32_MAX) return 0;
  auto* out = static_cast<uint8_t*>(std::malloc(width * 4 * height));
  if (!out) return 0;

  // Every depth comes out red, green, blue and a fourth byte (0 but for 32-bit alpha).
  const Masks m = MasksOf(header);
  const RGBQUAD* table = *palette;
  for (uint64_t r = 0; r < height; ++r) {
    const uint8_t* in = *pixels + r * row;
    uint8_t* o = out + r * width * 4;
    for (uint64_t c = 0; c < width; ++c, o += 4) {
      switch (bits) {
        case 4:
        case 8: {
          // Two 4-bit pixels share a byte, the even column in the high nibble: byte 0xA3 gives
          // index 10, then 3. The table needs an entry for every index the depth can express,
          // since the index is not checked.
          unsigned index = bits == 8 ? in[c] : (c % 2 ? in[c / 2] & 0x0F : in[c / 2] >> 4);
          const RGBQUAD& e = table[index];
          o[0] = e.rgbRed, o[1] = e.rgbGreen, o[2] = e.rgbBlue, o[3] = 0;
          break;
        }
        case 24:
          o[0] = in[3 * c + 2], o[1] = in[3 * c + 1], o[2] = in[3 * c], o[3] = 0;
          break;
        case 16:
        case 32: {
          // Pixels are put together byte by byte, low byte first, so the row needs no particular
          // alignment.
          uint32_t px = bits == 16 ? uint32_t{in[2 * c]} | uint32_t{in[2 * c + 1]} << 8
                                   : uint32_t{in[4 * c]} | uint32_t{in[4 * c + 1]} << 8 |
                                         uint32_t{in[4 * c + 2]} << 16 |
                                         uint32_t{in[4 * c + 3]} << 24;
          o[0] = Field(px, m.red), o[1] = Field(px, m.green), o[2] = Field(px, m.blue);
          o[3] = Field(px, m.alpha);
          break;
        }
      }
    }
  }
  // The header must now describe the new block, because SourceRow derives the row length from
  // biSizeImage: here exactly width x 4, without padding.
  header->biBitCount = 32;
  header->biCompression = BI_RGB;  // the masks no longer apply
  header->biClrUsed = 0;
  header->biSizeImage = static_cast<uint32_t>(width * 4 * height);
  std::free(*palette);
  *palette = nullptr;
  std::free(*pixels);
  *pixels = out;
  return 1;
}

// Doubles from 16 until the longer edge fits or 4096 is reached, then applies res as a cap. A 300
// x 200 picture gives 512, or 256 when res is 256. A res below the computed side is returned as it
// is, even when it is no power of two.
int CRmBitmap::RBGetTextureSide(int* out, int res, int width, int height) {
  if (!out) return 0;
  int m = std::max(width, height);
  int side = 16;
  while (side < m && side < 4096) side *= 2;
  *out = res < side ? res : side;
  return 1;
}

// Builds new blocks and leaves the source ones alone. On success the caller owns all three, the
// palette being null when there was none; on 0 the outputs are not set.
int CRmBitmap::RBResample(int w, int h, const BITMAPINFOHEADER* header, const RGBQUAD* palette,
                          const uint8_t* pixels, BITMAPINFOHEADER** headerOut,
                          RGBQUAD** paletteOut, uint8_t** pixelsOut) {
  if (!header || !pixels || !headerOut || !paletteOut || !pixelsOut || w < 1 || h < 1) return 0;
  const int entries = TableEntries(header);
  if (entries < 0 || IsRunLength(header)) return 0;
  const int bits = header->biBitCount;
  uint64_t row = 0;
  if (!SourceRow(header, &row)) return 0;

  // Each depth has a largest pixel index the texture may use.
  const uint64_t count = uint64_t(w) * uint64_t(h);
  const uint64_t limit = bits <= 8 ? 0xFFFFFF : bits == 16 ? 0x7FFFFF : bits == 24 ? 5592405 : 0x3FFFFF;
  // The test refuses equality too: at 32 bits, 2048 x 2048 gives 4194303, which equals the limit,
  // and fails.
  if (count - 1 >= limit) return 0;

  auto* copy = static_cast<BITMAPINFOHEADER*>(std::malloc(sizeof(BITMAPINFOHEADER)));
  RGBQUAD* table = nullptr;
  const uint64_t bytes = (count * bits + 7) / 8;
  // Must start zeroed, since the 1-bit and 4-bit cases below only OR bits in.
  auto* out = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (palette && entries > 0) {
    table = static_cast<RGBQUAD*>(std::malloc(sizeof(RGBQUAD) * entries));
    if (table) std::memcpy(table, palette, sizeof(RGBQUAD) * entries);
  }
  if (!copy || !out || (palette && entries > 0 && !table)) {
    std::free(copy);
    std::free(table);
    std::free(out);
    return 0;
  }
  // Only the first 40 bytes are taken, so bit-field masks behind them are lost. RBPrepareFormat
  // has to save them in the work record beforehand.
  std::memcpy(copy, header, sizeof(BITMAPINFOHEADER));
  copy->biSize = sizeof(BITMAPINFOHEADER);

  // Nearest neighbour, sampling each destination pixel at its centre.
  const int W = header->biWidth, H = header->biHeight;
  // Going from 512 to 256 columns the step is 2 and x starts at 1, so columns 1, 3, 5 up to 511
  // are read.
  const float stepX = float(W) / float(w), stepY = float(H) / float(h);
  const int bpp = bits / 8;
  float y = stepY / 2;
  for (int i = 0; i < h; ++i, y += stepY) {
    // The clamp keeps rounding error in the running float sum from selecting a row past the last
    // one.
    const uint64_t sr = std::min<uint64_t>(static_cast<uint64_t>(y), H - 1);
    const uint8_t* in = pixels + sr * row;
    float x = stepX / 2;
    for (int j = 0; j < w; ++j, x += stepX) {
      const uint64_t sc = std::min<uint64_t>(static_cast<uint64_t>(x), W - 1);
      // The index runs on through the whole picture, so output rows are packed without the padding
      // that source rows have.
      const uint64_t index = uint64_t(i) * w + j;
      switch (bits) {
        case 1:
          if (in[sc / 8] & (0x80 >> (sc % 8)))
            out[index / 8] |= static_cast<uint8_t>(0x80 >> (index % 8));
          break;
        case 4: {
          // The first pixel of a byte in its high nibble, as the file has it.
          unsigned v = sc % 2 ? in[sc / 2] & 0x0F : in[sc / 2] >> 4;
          out[index / 2] |= static_cast<uint8_t>(index % 2 ? v : v << 4);
          break;
        }
        default:
          std::memcpy(out + index * bpp, in + sc * bpp, bpp);
          break;
      }
    }
  }

  copy->biWidth = w;
  copy->biHeight = h;
  // For 128 x 128 at 24 bits this is 49152, from which RBFillImage gets 384 bytes per line.
  copy->biSizeImage = static_cast<uint32_t>(bytes);
  *headerOut = copy;
  *paletteOut = table;
  *pixelsOut = out;
  return 1;
}

// Relies on the work record for depth, masks and palette size. The image receives the palette and
// pixel pointers themselves, not copies, so after a 1 the caller must not free them; after a 0
// they remain the caller's.
int CRmBitmap::RBFillImage(D3DRMIMAGE* image, BITMAPINFOHEADER* header, RGBQUAD* palette,
                           uint8_t* pixels) {
  if (!image || !header || header->biWidth < 1 || header->biHeight < 1) return 0;
  auto* entries = reinterpret_cast<PALETTEENTRY*>(palette);
  if (!MGSwapColourOrder(work.depth, work.palette_size, entries,
                         header->biWidth * header->biHeight, pixels))
    return 0;
  image->width = header->biWidth;
  image->height = header->biHeight;
  image->aspectx = image->aspecty = 1;
  image->depth = work.depth;
  image->rgb = work.rgb;
  image->bytes_per_line = static_cast<int32_t>(header->biSizeImage / header->biHeight);
  image->buffer1 = pixels;
  image->buffer2 = nullptr;
  image->red_mask = work.red_mask;
  image->green_mask = work.green_mask;
  image->blue_mask = work.blue_mask;
  image->alpha_mask = work.alpha_mask;
  image->palette_size = work.palette_size;
  image->palette = entries;
  return 1;
}

// The source header, palette and pixels stay the caller's to free, whatever the result.
int CRmBitmap::LoadDecoded(D3DRMIMAGE* image, BITMAPINFOHEADER* header, RGBQUAD** palette,
                           uint8_t** pixels) {
  if (!RBPrepareFormat(header, palette, pixels)) return 0;
  // A resolution below 1 comes through as the side and makes RBResample refuse the load.
  RBGetTextureSide(&textureSide, resolution, header->biWidth, header->biHeight);
  BITMAPINFOHEADER* sizedHeader = nullptr;
  RGBQUAD* sizedPalette = nullptr;
  uint8_t* sizedPixels = nullptr;
  // The palette and pixels are read through their pointers again because RBPrepareFormat may have
  // replaced both blocks.
  if (!RBResample(textureSide, textureSide, header, *palette, *pixels, &sizedHeader,
                  &sizedPalette, &sizedPixels))
    return 0;
  int ok = RBFillImage(image, sizedHeader, sizedPalette, sizedPixels);
  if (!ok) {
    std::free(sizedPalette);
    std::free(sizedPixels);
  }
  // The image keeps no pointer to the resized header, so it is freed on success as well.
  std::free(sizedHeader);
  return ok;
}
