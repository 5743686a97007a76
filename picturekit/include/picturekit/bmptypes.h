// The records of a BMP file and of a decoded picture, laid out as the file stores them
// (little-endian, no padding).
#pragma once

#include <cstdint>

#include "corekit/d3dtypes.h"
#include "platform/gl/drawtypes.h"

// BITMAPINFOHEADER, RGBQUAD, BITMAPINFO and the compression codes are the drawing layer's.
// Longer headers (52, 56, 108, 124 bytes) begin with the 40 bytes of BITMAPINFOHEADER; with
// bit-field compression the red, green, blue and alpha masks follow at byte 40 (alpha from
// 56-byte headers on).
static_assert(sizeof(RGBQUAD) == 4);

// A palette entry: red, green, blue, flags; the same four bytes as the texture image's palette.
using PALETTEENTRY = D3DRMPALETTEENTRY;
static_assert(sizeof(PALETTEENTRY) == 4);
