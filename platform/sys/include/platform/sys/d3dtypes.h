// Plain value records shared by the scene layer, the libraries, the render drivers and the plug-ins:
// vectors, boxes and the texture image record. They carry the names the drivers' scene layer has
// always used, and live at the bottom so that every layer may hold them.
#pragma once

#include <cstdint>

typedef float D3DVALUE;
typedef uint32_t D3DCOLOR;  // 0xAARRGGBB

struct D3DVECTOR {
  D3DVALUE x, y, z;
};

struct D3DRMVECTOR4D {
  D3DVALUE x, y, z, w;
};

struct D3DRMBOX {
  D3DVECTOR min, max;
};

struct D3DRMPALETTEENTRY {
  unsigned char red, green, blue, flags;
};

// A texture picture. As the system fills it: square, side a power of two, rows bottom-up without
// gaps; buffer1 and palette come from the C heap (malloc/free).
struct D3DRMIMAGE {
  int32_t width, height;
  int32_t aspectx, aspecty;
  int32_t depth;          // bits per pixel
  int32_t rgb;            // 1: direct colour described by the masks; 0: palette indexes
  int32_t bytes_per_line;
  void* buffer1;          // pixels
  void* buffer2;
  uint32_t red_mask, green_mask, blue_mask, alpha_mask;
  int32_t palette_size;   // entries
  D3DRMPALETTEENTRY* palette;
};
