// The records of a BMP file and of a decoded picture, laid out as the file stores them
// (little-endian, no padding).
#pragma once

#include <cstdint>

#include "corekit/d3dtypes.h"

// The info header as the loaders pass it between stages. Longer headers (52, 56, 108, 124 bytes)
// begin with these 40 bytes; with bit-field compression the red, green, blue and alpha masks
// follow at byte 40 (alpha from 56-byte headers on).
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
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

// One colour-table entry of a BMP file.
struct RGBQUAD {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

// An info header followed by its colour table.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// A palette entry: red, green, blue, flags; the same four bytes as the texture image's palette.
using PALETTEENTRY = D3DRMPALETTEENTRY;
static_assert(sizeof(PALETTEENTRY) == 4);

enum : uint32_t {
  BI_RGB = 0,
  BI_RLE8 = 1,
  BI_RLE4 = 2,
  BI_BITFIELDS = 3,
};
