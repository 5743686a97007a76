// Off-screen drawing objects: the display, host views, device contexts and bitmaps.
//
// Nothing here reaches a window system. A view (HWND) stands for a host's window: the host makes it,
// tells it its size and where it shows it, and gets each finished picture through its presenter
// callback; copying into a view's device context is how a picture reaches the host. The display is
// made of the views alone, so reading "the screen" can only ever see what this process showed.
// Bitmaps keep their pixels as packed bitmaps do: bottom row first, rows padded to 4 bytes.
#pragma once

#include <cstdint>

#include "platform/gl/drawtypes.h"

namespace platform::gl {

// ---- The display -------------------------------------------------------------------------------

// The display's size and colour depth (8, 16, 24 or 32 bits). 1920 x 1080 at 32 bits until a host
// says otherwise; 0 for a depth or size it cannot take.
int SetDisplayMode(int width, int height, int bitsPerPixel);
int DisplayWidth();
int DisplayHeight();
int DisplayBitsPerPixel();

// ---- Views -------------------------------------------------------------------------------------

// A finished picture as the host gets it: 32-bit pixels (blue, green, red, unused), top row first.
struct ViewFrame {
  int width = 0, height = 0, stride = 0;
  const uint8_t* pixels = nullptr;
};
typedef void (*ViewPresenter)(void* user, HWND view, const ViewFrame& frame);

// A view of width x height at the display's top-left corner, showing black; null when out of memory
// or for a size below 1.
HWND CreateView(int width, int height);
void DestroyView(HWND view);
// The callback that takes each picture copied into the view (null: nobody is told).
void SetViewPresenter(HWND view, ViewPresenter presenter, void* user);
// Where the host shows the view on the display, which also gives its size; 0 for an empty rectangle.
int SetViewScreenRect(HWND view, const RECT& onDisplay);
// Client area (0, 0, width, height) and the view's rectangle on the display; 0 for a null view.
int GetViewClientRect(HWND view, RECT* out);
int GetViewScreenRect(HWND view, RECT* out);
// The picture the view shows now (black until something was copied into it).
ViewFrame ViewPicture(HWND view);

// ---- Device contexts ---------------------------------------------------------------------------

enum class DCKind { Display, View, Memory };

// The device context of a view, or of the display for a null view; release it with ReleaseViewDC.
HDC GetViewDC(HWND view);
int ReleaseViewDC(HWND view, HDC dc);
// A memory device context in the format of the given one (the display's for null); it starts with
// no bitmap selected. DeleteMemoryDC refuses other kinds.
HDC CreateMemoryDC(HDC like);
int DeleteMemoryDC(HDC dc);
DCKind KindOfDC(HDC dc);
// Saved drawing states: SaveDCState returns the new depth (0 on failure); RestoreDCState goes back
// to that depth, or as many levels as a negative number says.
int SaveDCState(HDC dc);
int RestoreDCState(HDC dc, int saved);

enum class DeviceCap { BitsPerPixel, Planes, Width, Height, CanStretch, CanCopy };
// Memory contexts answer for the bitmap selected into them, else for their device.
int DeviceCaps(HDC dc, DeviceCap cap);

// ---- Bitmaps -----------------------------------------------------------------------------------

// A bitmap in the device's format, every byte 0; null for a size below 1 or out of memory.
HBITMAP CreateDeviceBitmap(HDC like, int width, int height);
// A bitmap of the given depth (1, 4, 8, 16, 24 or 32 bits), every byte 0.
HBITMAP CreatePlainBitmap(int width, int height, int bitsPerPixel);
// A bitmap whose pixel memory the caller may use directly (*bits), described by the header:
// depth 1, 4, 8, 16, 24 or 32, BI_RGB, or BI_BITFIELDS with 16 or 32 bits; the colour table of a
// depth up to 8 comes from the info (DIB_RGB_COLORS). Null when the header is not one of these.
HBITMAP CreateDibSection(HDC dc, const BITMAPINFO* info, int usage, void** bits);
// Selects a bitmap into a memory context and returns the one it held (null at first); selecting
// null leaves it without one. Null, changing nothing, when the bitmap is held by another context.
HBITMAP SelectBitmap(HDC dc, HBITMAP bitmap);
HBITMAP SelectedBitmap(HDC dc);
// 0, deleting nothing, while the bitmap is selected into a context.
int DeleteBitmap(HBITMAP bitmap);

struct BitmapDesc {
  int width = 0, height = 0, bitsPerPixel = 0, planes = 1, stride = 0;
  void* pixels = nullptr;  // set for bitmaps made by CreateDibSection only
};
int DescribeBitmap(HBITMAP bitmap, BitmapDesc* out);

// Reads a bitmap into a packed bitmap's layout.
// - info's biBitCount 0 and bits null: fills the header with the bitmap's own format (size, depth,
//   BI_BITFIELDS for 16 and 32 bits, biSizeImage); returns 1.
// - biBitCount set (1, 4, 8, 24, or 16/32) and bits null: fills biSizeImage and, after the header,
//   the colour table (up to 8 bits) or the three masks (BI_BITFIELDS); returns 1.
// - bits set: converts rows start..start+lines-1 (counted from the bottom) into bits, fills the
//   colour table as above; returns the rows written.
// Colour tables of 8 bits or fewer are the bitmap's own when it has that depth, else the given
// table (2 to the depth entries; a built-in colour cube without one). 0 on bad arguments.
int ReadDibBits(HDC dc, HBITMAP bitmap, int start, int lines, void* bits, BITMAPINFO* info,
                int usage, const RGBQUAD* table = nullptr);
// The colour table of the bitmap selected into a memory context; returns the entries set.
int SetDibColours(HDC memory, int start, int count, const RGBQUAD* colours);
int GetDibColours(HDC memory, int start, int count, RGBQUAD* out);

// ---- Copying pictures --------------------------------------------------------------------------

enum class StretchMode { ColourOnColour = 3, Halftone = 4 };
// Returns the previous mode, 0 for a null context.
int SetStretchMode(HDC dc, StretchMode mode);

// Copies a w x h area from (sx, sy) of the source to (x, y) of the target, clipped to both; parts
// outside the source read as black. A view target shows the result and hands it to its presenter;
// the display cannot be drawn on. 0 when nothing could be drawn on.
int CopyArea(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy);
// The same from a sw x sh source area stretched onto w x h: in halftone mode each target pixel is
// the average of the source pixels it covers, otherwise the nearest one.
int StretchArea(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy, int sw,
                int sh);

// ---- Pixel formats -----------------------------------------------------------------------------

// Memory contexts with a bitmap offer OpenGL formats that draw into that bitmap: RGBA in the
// bitmap's depth with a 24-bit depth buffer and an 8-bit stencil. Views and the display offer none:
// nothing draws into a host's window. DescribePixelFormat returns the number of formats and, for
// n from 1 to that number, fills out.
int DescribePixelFormat(HDC dc, int n, PIXELFORMATDESCRIPTOR* out);
// The format the platform proposes for a wish: the first that draws where the wish says and has
// the wished pixel type; 0 when none.
int ProposePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted);
// A context's format is set once; setting another one fails.
int SetPixelFormat(HDC dc, int n);
int GetPixelFormat(HDC dc);

}  // namespace platform::gl
