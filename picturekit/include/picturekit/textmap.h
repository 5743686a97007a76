// CRmTextmap: a few lines of text turned into a texture. The lines are drawn with a font, a fill
// colour and a text colour by the GUI module (through the core library's hook table), copied into
// a device bitmap, written as a BMP file and loaded back as a texture image. Set up the loader part
// with RBInitialise besides RBTextInitialise.
#pragma once

#include "corekit/fontrecord.h"
#include "picturekit/bitmap.h"

enum { RB_TEXT_LINE_SIZE = 516 };

class CRmTextmap : public CRmBitmap {
 public:
  CRmTextmap() {}
  ~CRmTextmap() {}

  // Default font (height 14, normal weight, the system's face), black text on white.
  int RBTextInitialise(void* parent);
  int RBSetBackgroundColor(COLORREF fill);
  int RBSetLogFont(const LOGFONT* font, COLORREF textColour);
  // The text as a texture image, through a private temporary BMP file that is gone afterwards.
  // Note the order of the sizes: height first.
  int RBConvertText2DX(const char* text, int height, int width, D3DRMIMAGE* image);
  // The text drawn and written as a BMP file; 1 when the file was written.
  int RBCreateTextAsBitmap(const char* file, const char* text, int height, int width);
  // The text drawn into a new width x height device bitmap: lines split at line feeds (carriage
  // returns left out), line k at (4, 3 + k x line height) while k x line height is below 256.
  // 0 when the GUI module cannot draw or the bitmap cannot be made.
  int RBCreateBitmapFromText(const char* text, int height, int width, HBITMAP* out);

 private:
  void* parent = nullptr;
  char line[RB_TEXT_LINE_SIZE] = {};
  LOGFONTA font = {};
  COLORREF fill = 0xFFFFFF;
  COLORREF textColour = 0;
};
