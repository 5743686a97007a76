// The off-screen drawing surface and the pixel formats of the OpenGL driver.
#include <chrono>
#include <cstring>
#include <thread>

#include "picturekit/imagebase.h"
#include "platform/gl/drawing.h"

namespace pg = platform::gl;

namespace {

// The palette code's view of a device context: its depth.
PKDevice DeviceOf(HDC dc) {
  PKDevice device;
  device.planes = pg::DeviceCaps(dc, pg::DeviceCap::Planes);
  device.bitsPerPixel = pg::DeviceCaps(dc, pg::DeviceCap::BitsPerPixel);
  return device;
}

// A memory context is refused because it starts out with a one-pixel monochrome bitmap, so what is
// compatible with it says nothing about the display's format.
bool IsDeviceDC(HDC dc) { return dc && pg::KindOfDC(dc) != pg::DCKind::Memory; }

}  // namespace

// Kind 1 describes 8-bit colour with 16 bits of depth, kind 2 24-bit colour with 32 bits of depth.
// Any other kind leaves the descriptor untouched.
int CPicturekit::MGInitPixelFormatDescriptor(PIXELFORMATDESCRIPTOR* pfd, int kind) {
  if (!pfd || (kind != 1 && kind != 2)) return 0;
  PIXELFORMATDESCRIPTOR f{};
  f.nSize = sizeof f;
  f.nVersion = 1;
  f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  f.iPixelType = PFD_TYPE_RGBA;
  if (kind == 2) {
    f.cColorBits = 24;
    f.cDepthBits = 32;
  } else {
    f.cColorBits = 8;
    // The three fields fill one byte without gaps: red in bits 0 to 2, green in 3 to 5, blue in 6
    // and 7.
    f.cRedBits = 3, f.cRedShift = 0;
    f.cGreenBits = 3, f.cGreenShift = 3;
    f.cBlueBits = 2, f.cBlueShift = 6;
    f.cDepthBits = 16;
  }
  *pfd = f;
  return 1;
}

// Has to run before the first MGSizeSurface on this record: the null section tells it there is
// nothing to take out of the context, and the zero current size makes a real size count as a
// change.
int CPicturekit::MGInitStretchInfo(MGSTRETCHINFO* info, int minWidth, int minHeight) {
  if (!info) return 0;
  info->ratioFlag = 0;
  info->xRatio = info->yRatio = 0.0f;
  info->minWidth = minWidth;
  info->minHeight = minHeight;
  info->memory = nullptr;
  info->currentWidth = info->currentHeight = 0;
  info->section = info->displaced = nullptr;
  return 1;
}

int CPicturekit::MGCreateDCSurfaceInMemory(HDC* out, HDC window, MGSTRETCHINFO* info,
                                           RECT* client, PIXELFORMATDESCRIPTOR* pfd) {
  if (!out || !info || !client || !pfd) return 0;
  HDC memory = pg::CreateMemoryDC(window);
  if (!memory) return 0;
  // The section goes into the context before the pixel format is set, so the format is chosen with
  // the bitmap to be drawn on in place.
  MGSizeSurface(window, memory, info, client);
  pfd->dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
  if (!MGSetPixelFormat(memory, 16, pfd)) {
    // Nothing of this call is left behind: the section goes with the context it sits in.
    if (pg::SelectedBitmap(memory) == info->section) {
      pg::SelectBitmap(memory, info->displaced);
      pg::DeleteBitmap(info->section);
      info->section = info->displaced = nullptr;
      // With the size back at 0, a later MGSizeSurface builds a section again instead of finding
      // the size unchanged.
      info->currentWidth = info->currentHeight = 0;
    }
    pg::DeleteMemoryDC(memory);
    return 0;
  }
  // MGSetPixelFormat has replaced the descriptor with that of the format really set, so this tests
  // the actual depth and not the one asked for.
  if (pfd->cColorBits <= 8) MGSetSurfaceSystemColours(memory, window);
  info->memory = memory;
  *out = memory;
  return 1;
}

// Works out the surface size from the client area, which must start at 0, 0 because right and
// bottom serve as width and height. With ratios in use, a window 800 wide and xRatio 2 give 400,
// raised to minWidth if that is larger.
int CPicturekit::MGSizeSurface(HDC window, HDC memory, MGSTRETCHINFO* info, RECT* client) {
  const int windowWidth = client->right, windowHeight = client->bottom;
  int width = info->minWidth, height = info->minHeight;
  // A ratio that is not above 0 divides nothing: the minimum stands.
  if (info->ratioFlag) {
    if (info->xRatio > 0.0f) width = static_cast<int>(windowWidth / info->xRatio);
    if (info->yRatio > 0.0f) height = static_cast<int>(windowHeight / info->yRatio);
    if (width < info->minWidth) width = info->minWidth;
    if (height < info->minHeight) height = info->minHeight;
  }
  // The window's size is applied last and so beats the minimum: with minWidth 320 and a window 200
  // wide, the surface is 200 wide.
  if (width > windowWidth) width = windowWidth;
  if (height > windowHeight) height = windowHeight;
  if (width == info->currentWidth && height == info->currentHeight) return 1;
  info->currentWidth = width;
  info->currentHeight = height;
  HBITMAP section = nullptr;
  void* bits = nullptr;
  if (MGCreateDIBSection(&section, window, nullptr, width, height, &bits)) {
    // The old section is deleted only once the new one exists, and only after the displaced bitmap
    // has taken its place in the context. The selection below then returns that same first bitmap,
    // so displaced never refers to a deleted section.
    if (info->section) {
      pg::SelectBitmap(memory, info->displaced);
      pg::DeleteBitmap(info->section);
    }
    info->section = section;
    info->displaced = pg::SelectBitmap(memory, section);
  }
  return 1;
}

// Creates a section in the device's own pixel format, so copying between the two needs no colour
// conversion. The caller owns the bitmap; bits receives the address of its pixels.
int CPicturekit::MGCreateDIBSection(HBITMAP* out, HDC device, PKPalette* palette, int width,
                                    int height, void** bits) {
  if (!out || !IsDeviceDC(device)) return 0;
  *out = nullptr;
  BITMAPINFO256 info{};
  BITMAPINFO* header = reinterpret_cast<BITMAPINFO*>(&info);
  if (!MGGetDeviceFormat(device, palette, header)) return 0;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  const bool fields = info.bmiHeader.biCompression == BI_BITFIELDS;
  // Formats with colour masks get an explicit image size, 100 by 50 at 16 bits being 10000 bytes;
  // for uncompressed RGB a size of 0 is allowed.
  if (fields && info.bmiHeader.biBitCount == 16) {
    info.bmiHeader.biSizeImage = static_cast<uint32_t>(width * height * 2);
  } else if (fields && info.bmiHeader.biBitCount == 32) {
    info.bmiHeader.biSizeImage = static_cast<uint32_t>(width * height * 4);
  } else {
    info.bmiHeader.biSizeImage = 0;
  }
  info.bmiHeader.biClrUsed = info.bmiHeader.biClrImportant = 0;
  *out = pg::CreateDibSection(device, header, DIB_RGB_COLORS, bits);
  return *out != nullptr;
}

// Learns the device's format by asking about a one-pixel bitmap compatible with it. The caller's
// info needs room after the header for the masks or the colour table.
int CPicturekit::MGGetDeviceFormat(HDC device, PKPalette* palette, BITMAPINFO* info) {
  if (!info) return 0;
  HBITMAP probe = pg::CreateDeviceBitmap(device, 1, 1);
  if (!probe) return 0;
  std::memset(&info->bmiHeader, 0, sizeof info->bmiHeader);
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With a bit count of 0 and no buffer, this call only fills in the header.
  int result = pg::ReadDibBits(device, probe, 0, 1, nullptr, info, DIB_RGB_COLORS);
  if (result && info->bmiHeader.biBitCount > 8) {
    // A second call, now with the bit count set, fetches the three colour masks that follow the
    // header.
    if (info->bmiHeader.biCompression == BI_BITFIELDS)
      result = pg::ReadDibBits(device, probe, 0, 1, nullptr, info, DIB_RGB_COLORS);
  } else if (result) {
    PKDevice dev = DeviceOf(device);
    result = MGSetColourTableFromPalette(&dev, palette, info);
  }
  pg::DeleteBitmap(probe);
  return result ? 1 : 0;
}

// Makes up to four attempts and sleeps a second after each failure, so a complete failure blocks
// the calling thread for about four seconds. On success wanted is overwritten with the description
// of the format set.
int CPicturekit::MGSetPixelFormat(HDC dc, int options, PIXELFORMATDESCRIPTOR* wanted) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int n = MGChoosePixelFormat(dc, options, wanted);
    if (n >= 1 && pg::SetPixelFormat(dc, n)) {
      pg::DescribePixelFormat(dc, n, wanted);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  return 0;
}

// Takes the first format that meets every condition, then the remembered fallback, and lastly
// leaves the choice to the system. Format numbers start at 1; 0 means none.
int CPicturekit::MGChoosePixelFormat(HDC dc, int options, PIXELFORMATDESCRIPTOR* wanted) {
  if (!dc || !wanted) return 0;
  // The 16-bit flag wins if both depth flags are given; 0 means no depth buffer was asked for.
  const int minDepth = (options & MG_PF_DEPTH16) ? 16 : (options & MG_PF_DEPTH32) ? 32 : 0;
  const int deviceBits = pg::DeviceCaps(dc, pg::DeviceCap::Planes) *
                         pg::DeviceCaps(dc, pg::DeviceCap::BitsPerPixel);
  const uint32_t flags = wanted->dwFlags;
  const bool doubleBuffer = flags & PFD_DOUBLEBUFFER;
  const bool toBitmap = flags & PFD_DRAW_TO_BITMAP;
  const bool genericOnly = (flags & PFD_GENERIC_FORMAT) && !(flags & PFD_GENERIC_ACCELERATED);
  int fallback = 0;
  const int count = pg::DescribePixelFormat(dc, 0, nullptr);
  for (int n = 1; n <= count; ++n) {
    PIXELFORMATDESCRIPTOR f;
    if (!pg::DescribePixelFormat(dc, n, &f) || !(f.dwFlags & PFD_SUPPORT_OPENGL)) continue;
    if (toBitmap) {
      // For bitmaps the double buffer flag is not compared; it only has to match for windows.
      if (!(f.dwFlags & PFD_DRAW_TO_BITMAP)) continue;
    } else if (!(f.dwFlags & PFD_DRAW_TO_WINDOW) ||
               bool(f.dwFlags & PFD_DOUBLEBUFFER) != doubleBuffer) {
      continue;
    }
    if (f.iPixelType != wanted->iPixelType || f.cColorBits != deviceBits) continue;
    if (genericOnly &&
        !((f.dwFlags & PFD_GENERIC_FORMAT) && !(f.dwFlags & PFD_GENERIC_ACCELERATED)))
      continue;
    if ((options & MG_PF_NO_SYSTEM_PALETTE) && (f.dwFlags & PFD_NEED_SYSTEM_PALETTE)) continue;
    if (minDepth) {
      if (f.cDepthBits < minDepth) continue;
    } else if (f.cDepthBits) {
      // When no depth buffer was asked for, a format that has one is kept only in case no format
      // without one turns up; the last such format wins.
      fallback = n;
      continue;
    }
    return n;
  }
  if (fallback) return fallback;
  PIXELFORMATDESCRIPTOR ask{};
  ask.nSize = sizeof ask;
  ask.cColorBits = static_cast<uint8_t>(deviceBits);
  ask.cDepthBits = static_cast<uint8_t>(minDepth);
  ask.iPixelType = wanted->iPixelType;
  ask.dwFlags = PFD_SUPPORT_OPENGL | (doubleBuffer ? uint32_t{PFD_DOUBLEBUFFER} : 0u) |
                (toBitmap ? PFD_DRAW_TO_BITMAP : PFD_DRAW_TO_WINDOW);
  if (genericOnly || (flags & PFD_SUPPORT_OPENGL)) ask.dwFlags |= PFD_DRAW_TO_BITMAP;
  return pg::ProposePixelFormat(dc, &ask);
}

int CPicturekit::MGSetSurfaceSystemColours(HDC memory, HDC window) {
  return MGSetDIBSectionColours(memory, window, nullptr);
}

// Works only on a memory context holding a section, recognised by its directly reachable pixels; a
// device bitmap has no colour table to set.
int CPicturekit::MGSetDIBSectionColours(HDC memory, HDC device, PKPalette* palette) {
  if (!IsDeviceDC(device) || !memory || pg::KindOfDC(memory) != pg::DCKind::Memory) return 0;
  pg::BitmapDesc section;
  if (!pg::DescribeBitmap(pg::SelectedBitmap(memory), &section) || !section.pixels) return 0;
  // A 4-bit section takes 16 colours; from 8 bits up the count stays at 256, the size of both
  // arrays.
  const int n = section.bitsPerPixel >= 8 ? 256 : 1 << section.bitsPerPixel;
  PALETTEENTRY entries[256] = {};
  PKDevice dev = DeviceOf(device);
  if (!MGGetPaletteEntries(&dev, palette, n, entries)) return 0;
  RGBQUAD colours[256];
  for (int i = 0; i < n; ++i) colours[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
  return pg::SetDibColours(memory, 0, n, colours) > 0;
}
