// The off-screen drawing surface the OpenGL driver renders into: a memory device context holding
// a bitmap section of the render size (no larger than the window) with an OpenGL pixel format.
// The members that make it are CPicturekit's (imagebase.h).
#pragma once

#include "platform/gl/drawtypes.h"

// How the surface's size follows the window's, and the surface itself.
struct MGSTRETCHINFO {
  int32_t ratioFlag;   // set: the surface is the window size divided by the ratios
  float xRatio;
  float yRatio;
  int32_t minWidth;
  int32_t minHeight;
  HDC memory;          // the memory device context
  int32_t currentWidth;
  int32_t currentHeight;
  HBITMAP section;     // the bitmap section selected into it
  HBITMAP displaced;   // what the section displaced, selected back when the section goes
};

// Options of MGSetPixelFormat and MGChoosePixelFormat.
enum {
  MG_PF_DEPTH16 = 2,        // at least 16 depth bits
  MG_PF_DEPTH32 = 4,        // at least 32 depth bits (when the 16-bit wish is absent)
  MG_PF_NO_SYSTEM_PALETTE = 32,  // refuse formats that need the system palette
};
