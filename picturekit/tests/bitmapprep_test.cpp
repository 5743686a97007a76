#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "picturekit/bitmap.h"

namespace {

// A decoded picture held in vectors (the stages take C-heap blocks: see Blocks()).
struct Picture {
  BITMAPINFOHEADER header{};
  std::vector<RGBQUAD> table;
  std::vector<uint8_t> pixels;
};

Picture Make(int width, int height, int bits, std::vector<uint8_t> pixels) {
  Picture p;
  p.header = {40, width, height, 1, static_cast<uint16_t>(bits), BI_RGB,
              static_cast<uint32_t>(pixels.size()), 0, 0, 0, 0};
  p.pixels = std::move(pixels);
  return p;
}

template <class T>
T* HeapCopy(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  T* block = static_cast<T*>(std::malloc(v.size() * sizeof(T)));
  std::memcpy(block, v.data(), v.size() * sizeof(T));
  return block;
}

}  // namespace

TEST(TexturePrep, TextureSide) {
  struct {
    int resolution, width, height, side;
  } cases[] = {{4096, 1000, 10, 1024}, {4096, 1025, 1, 2048}, {256, 17, 17, 32},
               {4096, 5000, 5000, 4096}, {256, 300, 300, 256}, {100, 300, 300, 100},
               {4096, 0, 0, 16}, {4096, 16, 16, 16}, {4096, 2049, 2, 4096}};
  for (const auto& c : cases) {
    int side = 0;
    ASSERT_EQ(CRmBitmap::RBGetTextureSide(&side, c.resolution, c.width, c.height), 1);
    EXPECT_EQ(side, c.side) << c.width << " x " << c.height << " at " << c.resolution;
  }
}

TEST(TexturePrep, ErrorAndComment) {
  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 256);
  int error = 0;
  char comment[RB_COMMENT_SIZE] = "x";
  loader.RBSetError(5030);
  loader.RBSetComment("wall.bmp");
  ASSERT_EQ(loader.RBGetError(&error), 1);
  EXPECT_EQ(error, 5030);
  ASSERT_EQ(loader.RBGetComment(comment), 1);
  EXPECT_STREQ(comment, "wall.bmp");
  loader.RBResetLoad();
  EXPECT_EQ(loader.RBGetError(&error), 0);
  EXPECT_EQ(loader.RBGetComment(comment), 0);
  std::string longText(400, 'a');
  loader.RBSetComment(longText.c_str());
  ASSERT_EQ(loader.RBGetComment(comment), 1);
  EXPECT_EQ(std::strlen(comment), size_t(RB_COMMENT_SIZE - 1));
}

// Nearest-neighbour sampling at pixel centres, for each depth's way of addressing a pixel.
TEST(TexturePrep, ResampleTakesCentres) {
  struct Case {
    const char* name;
    Picture source;
    int width;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"8-bit 2 to 4", Make(2, 1, 8, {10, 20, 0, 0}), 4, {10, 10, 20, 20}},
      {"8-bit 4 to 2", Make(4, 1, 8, {10, 20, 30, 40}), 2, {20, 40}},
      {"24-bit 2 to 4", Make(2, 1, 24, {1, 2, 3, 4, 5, 6, 0, 0}), 4,
       {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}},
      // 4 bits keep the file's nibble order: the first pixel of a byte in its high nibble.
      {"4-bit 3 to 6", Make(3, 1, 4, {0x12, 0x30, 0, 0}), 6, {0x11, 0x22, 0x33}},
      {"1-bit 3 to 6", Make(3, 1, 1, {0xA0, 0, 0, 0}), 6, {0xCC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRmBitmap loader;
    loader.RBInitialise(nullptr, 32, 256);
    BITMAPINFOHEADER* h = nullptr;
    RGBQUAD* p = nullptr;
    uint8_t* px = nullptr;
    ASSERT_EQ(loader.RBResample(c.width, 1, &c.source.header, nullptr, c.source.pixels.data(), &h,
                                &p, &px),
              1);
    EXPECT_EQ(h->biWidth, c.width);
    EXPECT_EQ(h->biSize, 40u);
    ASSERT_EQ(h->biSizeImage, c.expected.size());
    EXPECT_EQ(std::vector<uint8_t>(px, px + c.expected.size()), c.expected);
    std::free(h);
    std::free(px);
  }
}

TEST(TexturePrep, ResampleLimits) {
  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 4096);
  for (auto [bits, side, ok] : {std::tuple{32, 2048, 0}, {32, 1024, 1}, {24, 2048, 1},
                                {8, 4096, 0}, {8, 2048, 1}}) {
    SCOPED_TRACE(testing::Message() << bits << " bits, side " << side);
    Picture src = Make(1, 1, bits, std::vector<uint8_t>(4, 9));
    BITMAPINFOHEADER* h = nullptr;
    RGBQUAD* p = nullptr;
    uint8_t* px = nullptr;
    EXPECT_EQ(loader.RBResample(side, side, &src.header, nullptr, src.pixels.data(), &h, &p, &px), ok);
    std::free(h);
    std::free(px);
  }
  // Nothing comes of a size of 0, a compressed picture or a size field too small for the width.
  Picture src = Make(4, 1, 8, std::vector<uint8_t>(4, 9));
  BITMAPINFOHEADER* h = nullptr;
  RGBQUAD* p = nullptr;
  uint8_t* px = nullptr;
  EXPECT_EQ(loader.RBResample(0, 16, &src.header, nullptr, src.pixels.data(), &h, &p, &px), 0);
  src.header.biSizeImage = 3;
  EXPECT_EQ(loader.RBResample(16, 16, &src.header, nullptr, src.pixels.data(), &h, &p, &px), 0);
  src.header.biSizeImage = 4;
  src.header.biCompression = BI_RLE8;
  EXPECT_EQ(loader.RBResample(16, 16, &src.header, nullptr, src.pixels.data(), &h, &p, &px), 0);
  EXPECT_EQ(h, nullptr);
}

// The conversion to 32 bits: palette pictures through their table, rows counted from the stored
// row length, red, green, blue and 0 in that order.
TEST(TexturePrep, ConvertTo32) {
  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 256);
  loader.MGSetRGBConversion(1);
  // 3 x 2 at 4 bits: rows of 4 bytes; row 1 starts with 0x2?.
  Picture src = Make(3, 2, 4, {0x01, 0x10, 0, 0, 0x21, 0x00, 0, 0});
  src.table = std::vector<RGBQUAD>(16);
  src.table[1] = {1, 2, 3, 0};
  src.table[2] = {40, 50, 60, 0};
  BITMAPINFOHEADER header = src.header;
  RGBQUAD* table = HeapCopy(src.table);
  uint8_t* pixels = HeapCopy(src.pixels);
  ASSERT_EQ(loader.RBPrepareFormat(&header, &table, &pixels), 1);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biSizeImage, 3u * 4 * 2);
  EXPECT_EQ(std::vector<uint8_t>(pixels + 12, pixels + 16), (std::vector<uint8_t>{60, 50, 40, 0}));
  EXPECT_EQ(std::vector<uint8_t>(pixels + 4, pixels + 8), (std::vector<uint8_t>{3, 2, 1, 0}));
  std::free(pixels);

  // A bit count no stage accepts fails, with the caller's blocks left as they were.
  Picture twoBit = Make(4, 1, 2, {0, 0, 0, 0});
  pixels = HeapCopy(twoBit.pixels);
  uint8_t* before = pixels;
  loader.MGSetRGBConversion(0);
  EXPECT_EQ(loader.RBPrepareFormat(&twoBit.header, &table, &pixels), 0);
  loader.MGSetRGBConversion(1);
  EXPECT_EQ(loader.RBPrepareFormat(&twoBit.header, &table, &pixels), 0);
  EXPECT_EQ(pixels, before);
  std::free(pixels);
}

// Without conversion a direct-colour picture hands on no palette, whatever its header counts.
TEST(TexturePrep, DirectColourHasNoPalette) {
  CRmBitmap loader;
  loader.RBInitialise(nullptr, 16, 256);
  loader.RBResetLoad();
  Picture src = Make(1, 1, 24, {1, 2, 3, 0});
  src.header.biClrUsed = 12;
  BITMAPINFOHEADER header = src.header;
  RGBQUAD* table = nullptr;
  uint8_t* pixels = HeapCopy(src.pixels);
  ASSERT_EQ(loader.RBPrepareFormat(&header, &table, &pixels), 1);
  D3DRMIMAGE image{};
  ASSERT_EQ(loader.RBFillImage(&image, &header, table, pixels), 1);
  EXPECT_EQ(image.palette_size, 0);
  EXPECT_EQ(image.rgb, 1);
  EXPECT_EQ(image.red_mask, 0xFF0000u);
  EXPECT_EQ(image.alpha_mask, 0u);
  std::free(pixels);
}
