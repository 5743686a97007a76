// The objects behind the drawing handles, shared by the drawing and rendering sources.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gl/drawing.h"

namespace platform::gl {

struct Bitmap {
  int width = 0, height = 0, bits = 32;
  bool section = false;   // pixel memory handed to the caller
  bool rgb555 = false;    // 16-bit pixels as 5-5-5 rather than 5-6-5
  std::vector<uint8_t> store;
  std::vector<RGBQUAD> colours;  // depths up to 8
  HDC holder = nullptr;

  int Stride() const { return ((width * bits + 31) / 32) * 4; }
  // Row y counted from the top; stored bottom row first.
  uint8_t* Row(int y) { return store.data() + static_cast<size_t>(height - 1 - y) * Stride(); }
  const uint8_t* Row(int y) const {
    return store.data() + static_cast<size_t>(height - 1 - y) * Stride();
  }
};

struct View {
  RECT screen{0, 0, 0, 0};
  int width = 0, height = 0;
  std::vector<uint8_t> picture;  // 32-bit, top row first
  ViewPresenter presenter = nullptr;
  void* user = nullptr;
};

struct DeviceContext {
  DCKind kind = DCKind::Memory;
  HWND view = nullptr;
  int deviceBits = 32;  // the depth of the device a memory context is compatible with
  HBITMAP bitmap = nullptr;
  StretchMode stretch = StretchMode::ColourOnColour;
  int pixelFormat = 0;
  int savedStates = 0;
  HGLRC render = nullptr;  // the rendering context drawing into it, if any
};

// Colour of a pixel as 0x00RRGGBB; black outside the bitmap.
uint32_t BitmapPixel(const Bitmap& b, int x, int y);
// Stores a colour, the nearest table entry for depths up to 8; ignored outside the bitmap.
void SetBitmapPixel(Bitmap& b, int x, int y, uint32_t rgb);
// The depth a memory context draws in: its bitmap's, else its device's.
int ContextBits(const DeviceContext& dc);
// Forgets the memory context a rendering context draws into, before that context goes.
void DetachRender(DeviceContext& dc);

}  // namespace platform::gl
