// Packed bitmaps: the display's palette, packed copies of device bitmaps and areas of the display,
// and the BMP writer.
#include "picturekit/dib.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gl/drawing.h"
#include "platform/sys/replacefile.h"

namespace pg = platform::gl;

namespace {

// The display's context, given back when the holder goes.
struct DisplayDC {
  HDC dc = pg::GetViewDC(nullptr);
  ~DisplayDC() { pg::ReleaseViewDC(nullptr, dc); }
};

// Writes the low byte first whatever the host's byte order: 0x1234 in 4 bytes becomes 34 12 00 00.
void PutLE(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

int DIBGetDeviceColourCount(HDC dc) {
  const int bits = pg::DeviceCaps(dc, pg::DeviceCap::Planes) *
                   pg::DeviceCaps(dc, pg::DeviceCap::BitsPerPixel);
  // The remainder keeps the shift below the width of the unsigned value; 8 bits give 256 and 24
  // bits give 16777216.
  return static_cast<int>(1u << (bits % 32));
}

// The caller owns the palette and gives it back with PKDeletePalette. Null means the display's
// context could not be had.
PKPalette* DIBGetSystemPalette() {
  DisplayDC display;
  if (!display.dc) return nullptr;
  // A system palette has at most 256 entries, whatever the display's depth would suggest.
  int n = DIBGetDeviceColourCount(display.dc);
  if (n > 256 || n < 1) n = 256;
  std::vector<PALETTEENTRY> entries(n, PALETTEENTRY{0, 0, 0, 0});
  PKDevice device;
  device.bitsPerPixel = pg::DeviceCaps(display.dc, pg::DeviceCap::BitsPerPixel);
  PKGetSystemPaletteEntries(&device, 0, n, entries.data());
  return PKCreatePalette(0x300, n, entries.data());
}

// Returns the number of table entries that follow a packed header, 0 for direct colour. The first
// four bytes, the header's own size, tell which of the two layouts is read. The header is copied
// out with memcpy, so it needs no particular alignment.
int DIBGetColourCount(const void* header) {
  if (!header) return 0;
  uint32_t size;
  std::memcpy(&size, header, sizeof size);
  int bits;
  if (size == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, header, sizeof core);
    bits = core.bcBitCount;
  } else {
    BITMAPINFOHEADER info;
    std::memcpy(&info, header, sizeof info);
    // A count stated in the header wins over the one implied by the depth, so an 8-bit picture
    // with 20 used colours has a table of 20 entries, not 256.
    if (size == sizeof(BITMAPINFOHEADER) && info.biClrUsed != 0)
      return static_cast<int>(info.biClrUsed);
    bits = info.biBitCount;
  }
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

int DIBGetColourTableSize(const void* header) {
  if (!header) return 0;
  uint32_t size;
  std::memcpy(&size, header, sizeof size);
  // Tables after a core header hold 3-byte entries, others 4-byte ones: 256 colours take 768 or
  // 1024 bytes.
  return DIBGetColourCount(header) * (size == sizeof(BITMAPCOREHEADER) ? 3 : 4);
}

// Reads the bitmap in two passes: one without a buffer to complete the header, one for the rows
// once the block is allocated. The result is a single block of header, colour table and pixels,
// which the caller releases with free; null means failure.
HGLOBAL DIBFromDeviceBitmap(HBITMAP bitmap, PKPalette* palette) {
  pg::BitmapDesc desc;
  if (!bitmap || !pg::DescribeBitmap(bitmap, &desc)) return nullptr;
  const int depth = desc.planes * desc.bitsPerPixel;
  // Depths are rounded up to one a BMP can hold without masks: 5 bits become 8, and 16 or 32 bits
  // become 24.
  const int bits = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;

  BITMAPINFO256 info{};
  BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = desc.width;
  h.biHeight = desc.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<uint16_t>(bits);
  h.biCompression = BI_RGB;

  // The colours of a shallow picture come from the palette, the default palette without one.
  RGBQUAD table[256] = {};
  if (bits <= 8) {
    PALETTEENTRY entries[256] = {};
    PKGetPaletteEntries(palette ? palette : PKGetDefaultPalette(), 0, 1 << bits, entries);
    for (int i = 0; i < (1 << bits); ++i)
      table[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
  }
  DisplayDC display;
  if (!display.dc ||
      !pg::ReadDibBits(display.dc, bitmap, 0, desc.height, nullptr,
                       reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, table))
    return nullptr;
  // The size is worked out here if the first pass left it at 0. Rows are padded to 4 bytes: 5
  // pixels of 24 bits are 120 bits, so 16 bytes a row.
  if (h.biSizeImage == 0)
    h.biSizeImage = static_cast<uint32_t>(((desc.width * bits + 31) / 32) * 4 * desc.height);

  const size_t tableSize = static_cast<size_t>(DIBGetColourTableSize(&h));
  auto* dib = static_cast<uint8_t*>(std::calloc(1, sizeof h + tableSize + h.biSizeImage));
  if (!dib) return nullptr;
  std::memcpy(dib, &h, sizeof h);
  const int rows = pg::ReadDibBits(display.dc, bitmap, 0, desc.height, dib + sizeof h + tableSize,
                                   reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS, table);
  // A partial read counts as failure, so no caller gets a picture with missing rows.
  if (rows != desc.height) {
    std::free(dib);
    return nullptr;
  }
  return dib;
}

// Clips a copy of the rectangle to the display, leaving the caller's own as it was. The bitmap has
// the clipped size, so it can be smaller than asked for: left -10 and right 90 give a width of 90.
// The caller deletes it.
HBITMAP DIBScreenRectToBitmap(RECT* rect) {
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return nullptr;
  DisplayDC display;
  if (!display.dc) return nullptr;
  RECT r = *rect;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > pg::DisplayWidth()) r.right = pg::DisplayWidth();
  if (r.bottom > pg::DisplayHeight()) r.bottom = pg::DisplayHeight();
  // A rectangle wholly off the display turns empty or inverted by the clipping and is caught here.
  if (r.right <= r.left || r.bottom <= r.top) return nullptr;
  HDC memory = pg::CreateMemoryDC(display.dc);
  if (!memory) return nullptr;
  HBITMAP bitmap = pg::CreateDeviceBitmap(display.dc, r.right - r.left, r.bottom - r.top);
  if (bitmap) {
    HBITMAP before = pg::SelectBitmap(memory, bitmap);
    pg::CopyArea(memory, 0, 0, r.right - r.left, r.bottom - r.top, display.dc, r.left, r.top);
    pg::SelectBitmap(memory, before);
  }
  pg::DeleteMemoryDC(memory);
  return bitmap;
}

// The packed block holds its own copy of the pixels, so the device bitmap can go before the
// return.
HGLOBAL DIBRectToDIB(RECT* rect) {
  HBITMAP bitmap = DIBScreenRectToBitmap(rect);
  if (!bitmap) return nullptr;
  PKPalette* palette = DIBGetSystemPalette();
  HGLOBAL dib = DIBFromDeviceBitmap(bitmap, palette);
  PKDeletePalette(palette);
  pg::DeleteBitmap(bitmap);
  return dib;
}

// Modes 1 and 2 give the same picture; other values are refused.
HGLOBAL DIBWindowToDIB(HWND window, int mode) {
  if (!window || (mode != 1 && mode != 2)) return nullptr;
  // Views have no frame: the window's rectangle and its client area on the display coincide.
  RECT onDisplay;
  if (!pg::GetViewScreenRect(window, &onDisplay)) return nullptr;
  return DIBRectToDIB(&onDisplay);
}

int DIBWriteFile(HGLOBAL dib, const char* file) {
  if (!dib || !file) return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  const int tableSize = DIBGetColourTableSize(dib);
  if (h.biCompression != BI_RLE8 && h.biCompression != BI_RLE4) {
    // The height is widened before the sign changes, because the lowest 32-bit value has no
    // positive counterpart. A negative height marks rows stored top first and still counts as that
    // many rows.
    const int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    h.biSizeImage = static_cast<uint32_t>(
        ((static_cast<int64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4 * rows);
    // The computed size goes back into the caller's block, since the header is written to the file
    // straight from there.
    std::memcpy(static_cast<uint8_t*>(dib) + offsetof(BITMAPINFOHEADER, biSizeImage),
                &h.biSizeImage, sizeof h.biSizeImage);
  }
  const size_t dibSize = h.biSize + static_cast<size_t>(tableSize) + h.biSizeImage;
  uint8_t fileHeader[14] = {'B', 'M'};
  PutLE(fileHeader + 2, static_cast<uint32_t>(dibSize + 14), 4);
  // The offset of the pixels from the start of the file: an 8-bit picture with a 40-byte header
  // and 256 colours has them at 14 + 40 + 1024 = 1078.
  PutLE(fileHeader + 10, 14 + h.biSize + static_cast<uint32_t>(tableSize), 4);

  // An earlier picture of the same name stays whole until the new one is. Pictures are written
  // beside worlds and into shared folders (a world's image, the wallpaper), where a link at the
  // name may be someone else's: the link is replaced, never written through.
  platform::sys::ReplaceFile out;
  if (!out.Open(file, false, platform::sys::ReplaceFile::AtLink::ReplaceLink)) return 0;
  const bool written = std::fwrite(fileHeader, 1, sizeof fileHeader, out.File()) == sizeof fileHeader &&
                       std::fwrite(dib, 1, dibSize, out.File()) == dibSize;
  // Commit is reached only after both writes were complete; a short write returns 0 without it.
  return written && out.Commit() ? 1 : 0;
}
