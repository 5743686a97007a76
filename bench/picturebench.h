// What the driver benchmarks share: a small picture of one colour, written as a BMP file through
// the image library, for a panel's texture.
#pragma once

#include <cstdint>
#include <string>

#include "picturekit/bitmap.h"
#include "platform/gl/drawing.h"

namespace picturebench {

// A 16 x 16 picture of colour `bgr` in `file`; gives the file's name back.
inline std::string WritePicture(const std::string& file, uint32_t bgr) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = info.bmiHeader.biHeight = 16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = platform::gl::CreateDibSection(nullptr, &info, DIB_RGB_COLORS, &bits);
  for (int i = 0; i < 256; ++i) static_cast<uint32_t*>(bits)[i] = bgr;
  CRmBitmap writer;
  writer.RBInitialise(nullptr, 32, 16);
  writer.RBBitmap2BMPFile(picture, file.c_str());
  platform::gl::DeleteBitmap(picture);
  return file;
}

}  // namespace picturebench
