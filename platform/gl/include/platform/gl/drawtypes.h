// The drawing records and handles the image library and the render drivers pass around: window
// rectangles, bitmap headers and colour tables as BMP files lay them out, pixel-format descriptors,
// and handles to our own drawing objects (views, device contexts, bitmaps, GL contexts).
// The handles point at objects of platform/gl; nothing here talks to a window system.
#pragma once

#include <cstdint>

#include "platform/sys/rect.h"

typedef uint32_t COLORREF;  // 0x00BBGGRR

struct RGBQUAD {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

// The 40-byte bitmap header of BMP files and packed bitmaps.
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // positive: bottom row first
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The 12-byte header of old BMP files.
struct BITMAPCOREHEADER {
  uint32_t bcSize;
  uint16_t bcWidth;
  uint16_t bcHeight;
  uint16_t bcPlanes;
  uint16_t bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

// A header followed by its colour table (or, with bit fields, the three masks). Callers that need
// room for more colours allocate the header with 256 entries behind it.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// A header with room for a full 256-colour table.
struct BITMAPINFO256 {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };
enum : int { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };

// What an OpenGL pixel format offers or what a caller asks for (40 bytes).
struct PIXELFORMATDESCRIPTOR {
  uint16_t nSize;
  uint16_t nVersion;
  uint32_t dwFlags;
  uint8_t iPixelType;
  uint8_t cColorBits;
  uint8_t cRedBits, cRedShift;
  uint8_t cGreenBits, cGreenShift;
  uint8_t cBlueBits, cBlueShift;
  uint8_t cAlphaBits, cAlphaShift;
  uint8_t cAccumBits;
  uint8_t cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
  uint8_t cDepthBits;
  uint8_t cStencilBits;
  uint8_t cAuxBuffers;
  uint8_t iLayerType;
  uint8_t bReserved;
  uint32_t dwLayerMask;
  uint32_t dwVisibleMask;
  uint32_t dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

enum : uint32_t {
  PFD_DOUBLEBUFFER = 0x1,
  PFD_STEREO = 0x2,
  PFD_DRAW_TO_WINDOW = 0x4,
  PFD_DRAW_TO_BITMAP = 0x8,
  PFD_SUPPORT_GDI = 0x10,
  PFD_SUPPORT_OPENGL = 0x20,
  PFD_GENERIC_FORMAT = 0x40,
  PFD_NEED_PALETTE = 0x80,
  PFD_NEED_SYSTEM_PALETTE = 0x100,
  PFD_GENERIC_ACCELERATED = 0x1000,
};
enum : uint8_t { PFD_TYPE_RGBA = 0, PFD_TYPE_COLORINDEX = 1 };

namespace platform::gl {
struct View;
struct DeviceContext;
struct Bitmap;
struct RenderContext;
}  // namespace platform::gl

typedef void* HINSTANCE;  // a module; the drivers keep it but never need it
typedef platform::gl::View* HWND;
typedef platform::gl::DeviceContext* HDC;
typedef platform::gl::Bitmap* HBITMAP;
typedef platform::gl::RenderContext* HGLRC;
