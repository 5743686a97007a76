#include "picturepreview.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "picturekit/bitmap.h"

namespace {
struct Freed {
  void operator()(void* block) const { std::free(block); }
};
}  // namespace

std::string RSSPictureOfWorld(const char* world) {
  const size_t length = world ? std::strlen(world) : 0;
  if (length <= 4) return {};
  return std::string(world, length - 4) + ".bmp";
}

bool CRPicturePreview::Load(const SSSetup& setup) {
  Clear();
  std::string picture = RSSPictureOfWorld(setup.world);
  if (picture.empty()) {
    char desktop[RU_MAX_PATH + 1] = "";
    if (RSGetUserDesktop(desktop)) picture = RSSPictureOfWorld(desktop);
  }
  if (picture.empty()) return false;

  CRmBitmap loader;
  BITMAPINFOHEADER* header = nullptr;
  RGBQUAD* palette = nullptr;
  uint8_t* rows = nullptr;
  if (!loader.RBReadBMPFile(picture.c_str(), &header, &palette, &rows)) return false;
  std::unique_ptr<BITMAPINFOHEADER, Freed> ownHeader(header);
  std::unique_ptr<RGBQUAD, Freed> ownPalette(palette);
  if (!loader.RBConvertTo32(header, &palette, &rows)) {
    std::free(rows);
    return false;
  }
  ownPalette.release();
  ownPalette.reset(palette);
  std::unique_ptr<uint8_t, Freed> ownRows(rows);
  const int w = header->biWidth, h = header->biHeight;
  if (w <= 0 || h <= 0) return false;
  // Red, green, blue, spare from the bottom row up into the frame's blue-lowest words, top row first.
  pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = rows + static_cast<size_t>(h - 1 - y) * w * 4;
    uint32_t* out = pixels.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x, in += 4)
      out[x] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | uint32_t{in[2]};
  }
  width = w;
  height = h;
  return true;
}

bool CRPicturePreview::Paint(const RHHostTable& host) const {
  if (pixels.empty() || !host.presentFrame) return false;
  RHFrame frame;
  frame.width = width;
  frame.height = height;
  frame.stride = width * 4;
  frame.pixels = reinterpret_cast<const uint8_t*>(pixels.data());
  return host.presentFrame(host.context, nullptr, frame) != 0;
}

void CRPicturePreview::Clear() {
  pixels.clear();
  width = height = 0;
}
