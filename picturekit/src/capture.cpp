// CRmBitmap's snapshots: copies of a device context, a view or the display into device bitmaps,
// and device bitmaps and views written as BMP files. None of them touches the loader's state.
#include <cstdlib>

#include "picturekit/bitmap.h"
#include "picturekit/dib.h"
#include "platform/gl/drawing.h"

namespace pg = platform::gl;

// Tries a scaled copy first and falls back to an unscaled one, which takes width by height pixels
// from the source's top left and ignores the source size. On success the caller owns the bitmap in
// out; on failure out is null and nothing is left allocated.
int CRmBitmap::RBGetBitmapFromDC(HDC source, int sourceWidth, int sourceHeight, HBITMAP* out,
                                 int width, int height) const {
  if (!out) return 0;
  *out = nullptr;
  const bool canStretch = pg::DeviceCaps(source, pg::DeviceCap::CanStretch);
  const bool canCopy = pg::DeviceCaps(source, pg::DeviceCap::CanCopy);
  HDC memory = pg::CreateMemoryDC(source);
  if (!memory) return 0;
  HBITMAP bitmap = pg::CreateDeviceBitmap(source, width, height);
  if (!bitmap) {
    pg::DeleteMemoryDC(memory);
    return 0;
  }
  HBITMAP before = pg::SelectBitmap(memory, bitmap);
  const bool copied =
      (canStretch && pg::SetStretchMode(memory, pg::StretchMode::Halftone) &&
       pg::StretchArea(memory, 0, 0, width, height, source, 0, 0, sourceWidth, sourceHeight)) ||
      (canCopy && pg::CopyArea(memory, 0, 0, width, height, source, 0, 0));
  // The bitmap leaves the context before it is handed over or deleted, since a bitmap still
  // selected into a context can't be deleted.
  pg::SelectBitmap(memory, before);
  if (copied) {
    *out = bitmap;
  } else {
    pg::DeleteBitmap(bitmap);
  }
  pg::DeleteMemoryDC(memory);
  return copied ? 1 : 0;
}

int CRmBitmap::RBGetBitmapFromWindow(HWND, int, int, HBITMAP* out, int width, int height) const {
  if (!out) return 0;
  RECT area{0, 0, width, height};
  *out = DIBScreenRectToBitmap(&area);
  return *out != nullptr;
}

// The packed copy is null when the capture fails; DIBWriteFile answers 0 for that and free accepts
// null, so one path serves both outcomes.
int CRmBitmap::RBWindow2BMPFile(HWND window, const char* file) {
  HGLOBAL dib = DIBWindowToDIB(window, 1);
  const int written = DIBWriteFile(dib, file);
  std::free(dib);
  return written;
}

// The palette only matters for pictures of 8 bits or fewer, whose colour table DIBFromDeviceBitmap
// fills from it.
int CRmBitmap::RBBitmap2BMPFile(HBITMAP bitmap, const char* file) {
  if (!bitmap) return 0;
  PKPalette* palette = DIBGetSystemPalette();
  HGLOBAL dib = DIBFromDeviceBitmap(bitmap, palette);
  const int written = DIBWriteFile(dib, file);
  std::free(dib);
  PKDeletePalette(palette);
  return written;
}
