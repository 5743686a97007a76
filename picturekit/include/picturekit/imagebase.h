// CPicturekit: the base of every image class. It holds the three conversion settings a render
// driver chooses once and the colour and pixel routines the loaders and the palette share.
//
// Texture images (D3DRMIMAGE) as the loaders fill them: square, rows bottom-up without gaps,
// buffer1 and palette from the C heap. The palette of a 4- or 8-bit image is red, green, blue
// with flags 1 when BGR swapping is on, else in the file's blue, green, red, reserved order.
#pragma once

#include "corekit/d3dtypes.h"
#include "picturekit/bmptypes.h"
#include "picturekit/drawsurface.h"
#include "picturekit/screen.h"

enum { PK_STATIC_COLOURS = 20, PK_STANDARD_COLOURS = 16 };

// The twenty static colours: a built-in table standing for the display's reserved colours until
// the palette class reads them from the default palette. Process-wide and rewritable.
PALETTEENTRY* PKStaticColours();
// The sixteen standard colours, the system palette of a 4-bit display.
const PALETTEENTRY* PKStandardColours();

class CPicturekit {
 public:
  CPicturekit() {}
  ~CPicturekit();
  CPicturekit(const CPicturekit&) = delete;
  CPicturekit& operator=(const CPicturekit&) = delete;

  int MGInitialise();

  int MGSetRGBConversion(int on);
  int MGSetBGRSwapping(int on);
  int MGSetForceResolution(int on);
  int MGIsRGBConversion() const { return rgbConversion; }
  int MGIsBGRSwapping() const { return bgrSwapping; }
  int MGIsForceResolution() const { return forceResolution; }

  // Module resource type under which 16-bit programs keep their icons (numbered type 3).
  static constexpr int MGIconResourceType16() { return 0x8003; }

  // A new image record from the C heap with buffer1 and palette null; the rest is for the loader.
  int MGMallocNewDXImage(D3DRMIMAGE** out);
  // n entries, entry i = (i, i, i, 0), i taken modulo 256.
  int MGMakeGreyRamp(int n, PALETTEENTRY** out);
  // n entries copied from the colour table after a 40-byte info header, each flags byte 1.
  int MGCopyColourTable(PALETTEENTRY** out, const BITMAPINFOHEADER* header, int n);
  // Exchanges the first and third byte of each entry and sets the fourth to 1.
  int MGSwapPaletteEntries(PALETTEENTRY* entries, int n);
  // Bytes of a row of width pixels of bits each, made up to a multiple of align bytes.
  int MGGetRowBytes(int width, int bits, int align, int* out) const;
  // The swap step every loader runs on a finished texture (see the BGR-swapping flag).
  int MGSwapColourOrder(int bits, int paletteSize, PALETTEENTRY* palette, int pixelCount,
                        void* pixels);
  // Exchanges red and blue in 16- (5-5-5), 24- and 32-bit pixels.
  int MGSwapPixelColours(int bits, int pixelCount, void* pixels);

  // A logical palette of n entries: 0 to 9 the first ten static colours, n-10 to n-1 the last
  // ten, the entries between from source.
  int MGCreateLogPalette(PKPalette** out, int n, const PALETTEENTRY* source);
  // Fills the colour table of an info of at most 8 bits per pixel from a palette (or the
  // system palette) as blue, green, red, 0.
  int MGSetColourTableFromPalette(PKDevice* device, PKPalette* palette, BITMAPINFO* info);
  int MGGetPaletteEntries(PKDevice* device, PKPalette* palette, int n, PALETTEENTRY* entries) const;
  int MGGetSystemPaletteEntries(int* count, PKDevice* device, int start, int n,
                                PALETTEENTRY* entries) const;

  // The off-screen drawing surface (drawsurface.cpp). Kind 2 is 24-bit RGBA with a 32-bit depth
  // buffer, kind 1 8-bit 3-3-2 RGBA with a 16-bit one.
  int MGInitPixelFormatDescriptor(PIXELFORMATDESCRIPTOR* pfd, int kind);
  int MGInitStretchInfo(MGSTRETCHINFO* info, int minWidth, int minHeight);
  int MGCreateDCSurfaceInMemory(HDC* out, HDC window, MGSTRETCHINFO* info, RECT* client,
                                PIXELFORMATDESCRIPTOR* pfd);
  // Sizes the surface from the window and replaces its section when the size changed; 1.
  int MGSizeSurface(HDC window, HDC memory, MGSTRETCHINFO* info, RECT* client);
  int MGCreateDIBSection(HBITMAP* out, HDC device, PKPalette* palette, int width, int height,
                         void** bits);
  // Fills info (room for 256 colours) with the device's own format.
  int MGGetDeviceFormat(HDC device, PKPalette* palette, BITMAPINFO* info);
  // Up to four tries a second apart; describes the format set back into wanted.
  int MGSetPixelFormat(HDC dc, int options, PIXELFORMATDESCRIPTOR* wanted);
  int MGChoosePixelFormat(HDC dc, int options, PIXELFORMATDESCRIPTOR* wanted);
  int MGSetSurfaceSystemColours(HDC memory, HDC window);
  int MGSetDIBSectionColours(HDC memory, HDC device, PKPalette* palette);

 protected:
  int rgbConversion = 0;
  int bgrSwapping = 0;
  int forceResolution = 0;
  PKPalette* basePalette = nullptr;
  PALETTEENTRY* scratch = nullptr;  // lives only during MGCreateLogPalette
};
