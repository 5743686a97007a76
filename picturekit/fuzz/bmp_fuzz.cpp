// Feeds arbitrary bytes to the BMP reader and every stage of a texture load, under both of the
// drivers' conversion settings.
#include <cstdlib>

#include "bmpsource.h"
#include "picturekit/bitmap.h"

namespace {

void Load(const uint8_t* data, size_t size, bool rgb) {
  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 256);
  loader.MGSetRGBConversion(rgb);
  loader.MGSetBGRSwapping(1);
  loader.RBResetLoad();
  BITMAPINFOHEADER* header = nullptr;
  RGBQUAD* palette = nullptr;
  uint8_t* pixels = nullptr;
  picturekit::MemorySource source(data, size);
  if (!picturekit::DecodeBMP(source, &header, &palette, &pixels)) return;
  // The stages take the addresses of palette and pixels so they can replace the blocks; the frees
  // at the end release whatever the pointers then hold.
  if (loader.RBExpandMonochrome(header, &palette, &pixels) &&
      loader.RBPrepareFormat(header, &palette, &pixels)) {
    int side = 0;
    loader.RBGetTextureSide(&side, 256, header->biWidth, header->biHeight);
    BITMAPINFOHEADER* h2 = nullptr;
    RGBQUAD* p2 = nullptr;
    uint8_t* px2 = nullptr;
    if (loader.RBResample(side, side, header, palette, pixels, &h2, &p2, &px2)) {
      D3DRMIMAGE image{};
      if (loader.RBFillImage(&image, h2, p2, px2)) {
        // After a successful fill these two blocks are released through image, and clearing the
        // pointers stops the frees below from releasing them twice. The header h2 stays with this
        // function; after a failed fill all three do.
        p2 = nullptr;
        px2 = nullptr;
        std::free(image.buffer1);
        std::free(image.palette);
      }
      std::free(h2);
      std::free(p2);
      std::free(px2);
    }
  }
  std::free(header);
  std::free(palette);
  std::free(pixels);
}

}  // namespace

// Each run decodes the input afresh with its own loader, so the first setting cannot affect the
// second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Load(data, size, false);
  Load(data, size, true);
  return 0;
}
