/*
 * Supplies the palette, colour-table and pixel helpers that palette classes such as CRmPalet build
 * on. MGInitialise comes first, then the setters; of their switches, bgrSwapping and rgbConversion
 * steer MGSwapColourOrder, which sends the work to the colour table or to the pixels. Most methods
 * answer 1 or 0 and leave their output pointer alone on failure, while MGGetPaletteEntries answers
 * with a count. Tables and images handed out come from malloc and belong to the caller, who
 * releases them with free.
 */
#include "picturekit/imagebase.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Red, green, blue, flags. These stand in for the system palette on devices with 4 colour bits.
constexpr PALETTEENTRY kStandardColours[PK_STANDARD_COLOURS] = {
    {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},   {128, 0, 128, 0}, {0, 128, 128, 0}, {128, 128, 128, 0},
    {192, 192, 192, 0}, {255, 0, 0, 0}, {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},   {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
};

}  // namespace

// One table shared by the whole program, filled from the default palette on the first call. It is
// writable, and CRmPalet refreshes it and uses its flags as temporary marks, so changes are seen
// by every later caller.
PALETTEENTRY* PKStaticColours() {
  static PALETTEENTRY table[PK_STATIC_COLOURS] = {};
  static const bool filled = [] {
    PKGetPaletteEntries(PKGetDefaultPalette(), 0, PK_STATIC_COLOURS, table);
    return true;
  }();
  (void)filled;
  return table;
}

const PALETTEENTRY* PKStandardColours() { return kStandardColours; }

CPicturekit::~CPicturekit() {
  if (basePalette) PKDeletePalette(basePalette);
  basePalette = nullptr;
}

// Clears the fields without releasing what they held, so it belongs before any palette is stored.
int CPicturekit::MGInitialise() {
  rgbConversion = bgrSwapping = forceResolution = 0;
  basePalette = nullptr;
  scratch = nullptr;
  return 1;
}

int CPicturekit::MGSetRGBConversion(int on) {
  rgbConversion = on;
  return 1;
}

int CPicturekit::MGSetBGRSwapping(int on) {
  bgrSwapping = on;
  return 1;
}

int CPicturekit::MGSetForceResolution(int on) {
  forceResolution = on;
  return 1;
}

// Just the two pointers are cleared; the other fields hold whatever malloc returned and must be
// set before they are read.
int CPicturekit::MGMallocNewDXImage(D3DRMIMAGE** out) {
  if (!out) return 0;
  auto* image = static_cast<D3DRMIMAGE*>(std::malloc(sizeof(D3DRMIMAGE)));
  if (!image) return 0;
  image->buffer1 = nullptr;
  image->palette = nullptr;
  *out = image;
  return 1;
}

// Each grey equals its index and is not stretched to the full range: n = 16 gives 0 to 15. Beyond
// 256 entries the values start again at 0.
int CPicturekit::MGMakeGreyRamp(int n, PALETTEENTRY** out) {
  if (!out || n < 1) return 0;
  auto* ramp = static_cast<PALETTEENTRY*>(std::malloc(sizeof(PALETTEENTRY) * n));
  if (!ramp) return 0;
  for (int i = 0; i < n; ++i) {
    auto v = static_cast<uint8_t>(i);
    ramp[i] = {v, v, v, 0};
  }
  *out = ramp;
  return 1;
}

// Copies n four-byte entries from directly behind a header of the standard size; the caller
// vouches that they are there. Bitmap tables store blue first, so red and blue are exchanged in
// the copy until MGSwapPaletteEntries runs.
int CPicturekit::MGCopyColourTable(PALETTEENTRY** out, const BITMAPINFOHEADER* header, int n) {
  if (!out || !header || n < 1) return 0;
  auto* table = static_cast<PALETTEENTRY*>(std::malloc(sizeof(PALETTEENTRY) * n));
  if (!table) return 0;
  std::memcpy(table, reinterpret_cast<const uint8_t*>(header) + sizeof(BITMAPINFOHEADER),
              sizeof(PALETTEENTRY) * n);
  // The fourth byte of a bitmap's entry is no palette flag, so it is replaced.
  for (int i = 0; i < n; ++i) table[i].flags = 1;
  *out = table;
  return 1;
}

int CPicturekit::MGSwapPaletteEntries(PALETTEENTRY* entries, int n) {
  if (!entries || n < 1) return 0;
  for (int i = 0; i < n; ++i) {
    std::swap(entries[i].red, entries[i].blue);
    entries[i].flags = 1;
  }
  return 1;
}

// Rounds a row up to a multiple of align bytes. Five pixels of 24 bits with align 4 are 120 bits,
// rounded up to 128, so 16 bytes. The sum is done in 64 bits and refused if it does not fit an
// int.
int CPicturekit::MGGetRowBytes(int width, int bits, int align, int* out) const {
  if (!out || align < 1 || width < 0 || bits < 0) return 0;
  int64_t rowBits = int64_t{width} * bits;
  int64_t unit = int64_t{align} * 8;
  int64_t bytes = (rowBits + unit - 1) / unit * unit / 8;
  if (bytes > INT_MAX) return 0;
  *out = static_cast<int>(bytes);
  return 1;
}

int CPicturekit::MGSwapColourOrder(int bits, int paletteSize, PALETTEENTRY* palette,
                                   int pixelCount, void* pixels) {
  if (!bgrSwapping) return 1;
  // With conversion on, the pixels hold the colours and are swapped themselves; otherwise an
  // indexed picture needs just its table swapped.
  if (rgbConversion) {
    if (bits == 16 || bits == 24 || bits == 32) return MGSwapPixelColours(bits, pixelCount, pixels);
    return 0;
  }
  switch (bits) {
    case 1:
    case 16:
    case 24:
    case 32:
      return 1;  // direct colour: the masks describe the pixels as they lie
    case 4:
    case 8:
      return MGSwapPaletteEntries(palette, paletteSize);
    default:
      return 0;
  }
}

// Treats the pixels as one unbroken run. Rows with padding must be passed one by one, or the
// 24-bit steps drift off the pixel borders.
int CPicturekit::MGSwapPixelColours(int bits, int pixelCount, void* pixels) {
  if (!pixels || pixelCount < 0) return 0;
  auto* p = static_cast<uint8_t*>(pixels);
  if (bits == 24 || bits == 32) {
    size_t step = bits / 8;
    for (size_t i = 0; i < static_cast<size_t>(pixelCount); ++i) std::swap(p[i * step], p[i * step + 2]);
    return 1;
  }
  if (bits == 16) {
    for (size_t i = 0; i < static_cast<size_t>(pixelCount); ++i) {
      unsigned w = p[2 * i] | (p[2 * i + 1] << 8);
      // Five bits per colour, so red 0x7C00 becomes blue 0x001F. The top bit comes out as 0.
      unsigned red = (w >> 10) & 0x1F, green = (w >> 5) & 0x1F, blue = w & 0x1F;
      w = (blue << 10) | (green << 5) | red;
      p[2 * i] = static_cast<uint8_t>(w);
      p[2 * i + 1] = static_cast<uint8_t>(w >> 8);
    }
    return 1;
  }
  return 0;
}

// With n = 256 the static colours fill 0 to 9 and 246 to 255 and the source keeps 10 to 245; with
// n = 20 nothing of the source remains. The caller deletes the palette.
int CPicturekit::MGCreateLogPalette(PKPalette** out, int n, const PALETTEENTRY* source) {
  // The two groups of ten static colours must fit; between them the source's entries.
  if (!out || n < PK_STATIC_COLOURS || n > 65535 || !source) return 0;
  scratch = static_cast<PALETTEENTRY*>(std::malloc(sizeof(PALETTEENTRY) * n));
  if (!scratch) return 0;
  const PALETTEENTRY* statics = PKStaticColours();
  for (int i = 0; i < n; ++i) scratch[i] = source[i];
  for (int i = 0; i < 10; ++i) {
    scratch[i] = statics[i];
    scratch[n - 10 + i] = statics[10 + i];
  }
  PKPalette* palette = PKCreatePalette(0x300, n, scratch);
  std::free(scratch);
  scratch = nullptr;
  if (!palette) return 0;
  *out = palette;
  return 1;
}

int CPicturekit::MGSetColourTableFromPalette(PKDevice* device, PKPalette* palette,
                                             BITMAPINFO* info) {
  if (!info || info->bmiHeader.biBitCount > 8) return 0;
  int n = 1 << info->bmiHeader.biBitCount;
  PALETTEENTRY entries[256];
  int read = MGGetPaletteEntries(device, palette, n, entries);
  if (read < 1) return 0;
  RGBQUAD* table = info->bmiColors;
  // If fewer entries were read than the depth allows, the rest of the table keeps its old
  // contents.
  for (int i = 0; i < std::min(read, n); ++i)
    table[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
  return 1;
}

int CPicturekit::MGGetPaletteEntries(PKDevice* device, PKPalette* palette, int n,
                                     PALETTEENTRY* entries) const {
  if (palette) return PKGetPaletteEntries(palette, 0, n, entries);
  int count = 0;
  return MGGetSystemPaletteEntries(&count, device, 0, n, entries) ? count : 0;
}

// On a 4-bit device null entries ask for the table's size alone. A range past the end is cut
// short: start 10 with n 20 copies 6.
int CPicturekit::MGGetSystemPaletteEntries(int* count, PKDevice* device, int start, int n,
                                           PALETTEENTRY* entries) const {
  if (!count) return 0;
  if (PKGetDeviceColourBits(device) == 4) {
    if (start < 0 || start >= PK_STANDARD_COLOURS) return 0;
    if (!entries) {
      *count = PK_STANDARD_COLOURS;
      return 1;
    }
    int copied = std::min(n, PK_STANDARD_COLOURS - start);
    if (copied < 1) return 0;
    std::copy_n(kStandardColours + start, copied, entries);
    *count = copied;
    return 1;
  }
  int read = PKGetSystemPaletteEntries(device, start, n, entries);
  if (read < 1) return 0;
  *count = read;
  return 1;
}
