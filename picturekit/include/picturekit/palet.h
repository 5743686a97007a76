// CRmPalet: the logical palette of an OpenGL window of 8 bits per pixel or fewer. It spreads the
// pixel format's indexes over the colour cube, puts the twenty static colours where they do least
// harm on a 3-3-2 format, realises the palette, and takes the system palette over (no static
// colours) or gives it back. A format of more than 8 colour bits, as every Linux window has,
// leaves the object inactive and every call a no-op.
#pragma once

#include <cstdint>

#include "picturekit/imagebase.h"

// The colour layout of a window's pixel format.
struct PKPixelFormat {
  uint8_t colourBits = 32;
  uint8_t redBits = 8, redShift = 16;
  uint8_t greenBits = 8, greenShift = 8;
  uint8_t blueBits = 8, blueShift = 0;
};

class CRmPalet : public CPicturekit {
 public:
  CRmPalet() {}
  ~CRmPalet();

  int PAInitialise();
  int PAInitAttributes(PKDevice* device, PKPixelFormat* format);
  // 0: take the system palette over and realise in the foreground; 1: give it back and realise
  // in the background; 2: show the static colours alone.
  int PARealize(int mode);
  int PARelease();

 private:
  int PACreatePalette();
  int PAPlaceStaticColours(PALETTEENTRY* entries);
  int PAFlushSystemPalette();
  int PATakeSystemPalette();
  int PAGiveBackSystemPalette();
  int PAReadColourScheme(uint32_t* colours, int n);
  int Show(PKPalette* shown, bool background);

  PKPalette* palette = nullptr;
  int flushPending = 0;
  int systemTaken = 0;
  int savedUse = 0;
  PKPixelFormat* format = nullptr;
  uint32_t elementColours[PK_DISPLAY_ELEMENTS] = {};
  PKDevice* device = nullptr;
  int active = 0;
  int entryCount = 0;
};
