#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "picturekit/bitmap.h"

namespace {

constexpr int kW = 64, kH = 32, kSide = 16;

// A 32-bit panorama whose every pixel names its own place: row << 16 | column.
struct Panorama {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kW * kH);
  D3DRMIMAGE image{};
  Panorama() {
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) pixels[r * kW + c] = uint32_t(r) << 16 | uint32_t(c);
    image.width = kW;
    image.height = kH;
    image.aspectx = image.aspecty = 1;
    image.depth = 32;
    image.rgb = 1;
    image.bytes_per_line = kW * 4;
    image.buffer1 = pixels.data();
    image.red_mask = 0xFF0000;
  }
};

struct Face {
  D3DRMIMAGE image{};
  ~Face() {
    std::free(image.buffer1);
    std::free(image.palette);
  }
  uint32_t At(int r, int c) const { return static_cast<const uint32_t*>(image.buffer1)[r * kSide + c]; }
  static int Row(uint32_t v) { return int(v >> 16); }
  static int Col(uint32_t v) { return int(v & 0xFFFF); }
};

class SkyBox : public ::testing::Test {
 protected:
  void SetUp() override { loader.RBInitialise(nullptr, 32, kSide); }
  CRmBitmap loader;
  Panorama pano;
};

}  // namespace

// Each side face's centre looks along the face's turn, at the horizon.
TEST_F(SkyBox, SideFacesLookAround) {
  const int half = kSide / 2;
  for (int face = 0; face < 4; ++face) {
    SCOPED_TRACE(face);
    Face f;
    ASSERT_EQ(loader.RBMkSkyBoxFace(&pano.image, face, 1, 1, &f.image), 1);
    EXPECT_EQ(f.image.width, kSide);
    EXPECT_EQ(f.image.height, kSide);
    EXPECT_EQ(f.image.depth, 32);
    EXPECT_EQ(f.image.bytes_per_line, kSide * 4);
    EXPECT_EQ(f.image.red_mask, 0xFF0000u);
    EXPECT_EQ(f.image.palette, nullptr);
    uint32_t centre = f.At(half, half);
    EXPECT_EQ(Face::Col(centre), face * kW / 4);
    EXPECT_EQ(Face::Row(centre), kH / 2);
    // Rows further up the face look further up the panorama; columns further right further on.
    EXPECT_GT(Face::Row(f.At(kSide - 1, half)), kH / 2);
    EXPECT_LT(Face::Row(f.At(0, half)), kH / 2);
    EXPECT_EQ(Face::Col(f.At(half, half + 1)), face * kW / 4 + 1);
  }
}

// Tiled twice around, opposite side faces show the same picture.
TEST_F(SkyBox, TilingRepeatsAroundTheHorizon) {
  Face faces[4];
  for (int face = 0; face < 4; ++face)
    ASSERT_EQ(loader.RBMkSkyBoxFace(&pano.image, face, 2, 1, &faces[face].image), 1);
  size_t bytes = kSide * kSide * 4;
  EXPECT_EQ(std::memcmp(faces[0].image.buffer1, faces[2].image.buffer1, bytes), 0);
  EXPECT_EQ(std::memcmp(faces[1].image.buffer1, faces[3].image.buffer1, bytes), 0);
  EXPECT_NE(std::memcmp(faces[0].image.buffer1, faces[1].image.buffer1, bytes), 0);

  // Negative tiling counts still take every pixel from inside the panorama.
  Face mirrored;
  ASSERT_EQ(loader.RBMkSkyBoxFace(&pano.image, 1, -3, -2, &mirrored.image), 1);
  for (int i = 0; i < kSide * kSide; ++i) {
    uint32_t v = static_cast<uint32_t*>(mirrored.image.buffer1)[i];
    ASSERT_LT(Face::Col(v), kW);
    ASSERT_LT(Face::Row(v), kH);
  }
}

TEST_F(SkyBox, TopAndBottom) {
  Face top, bottom;
  ASSERT_EQ(loader.RBMkSkyBoxFace(&pano.image, 4, 1, 1, &top.image), 1);
  ASSERT_EQ(loader.RBMkSkyBoxFace(&pano.image, 5, 1, 1, &bottom.image), 1);
  // One row off the centre: nearly straight up on the top face, nearly straight down on the
  // bottom one, half way round from each other.
  uint32_t up = top.At(kSide / 2 - 1, kSide / 2), down = bottom.At(kSide / 2 - 1, kSide / 2);
  EXPECT_EQ(Face::Row(up), kH - 2);
  EXPECT_EQ(Face::Row(down), 1);
  EXPECT_EQ(Face::Col(up), 0);
  EXPECT_EQ(Face::Col(down), kW / 2);
}

TEST_F(SkyBox, Failures) {
  // An unknown face and an uncopied depth fail with the face's blocks made, for the caller to free.
  Face unknown;
  EXPECT_EQ(loader.RBMkSkyBoxFace(&pano.image, 6, 1, 1, &unknown.image), 0);
  EXPECT_NE(unknown.image.buffer1, nullptr);

  std::vector<D3DRMPALETTEENTRY> palette(16, {1, 2, 3, 0});
  pano.image.depth = 4;
  pano.image.palette_size = 16;
  pano.image.palette = palette.data();
  Face fourBit;
  EXPECT_EQ(loader.RBMkSkyBoxFace(&pano.image, 0, 1, 1, &fourBit.image), 0);
  ASSERT_NE(fourBit.image.palette, nullptr);
  EXPECT_NE(fourBit.image.palette, palette.data());  // a copy of its own
  EXPECT_EQ(fourBit.image.palette[15].blue, 3);

  // 8 bits are copied, with the palette.
  pano.image.depth = 8;
  Face eightBit;
  EXPECT_EQ(loader.RBMkSkyBoxFace(&pano.image, 0, 1, 1, &eightBit.image), 1);
  EXPECT_EQ(eightBit.image.palette_size, 16);
  EXPECT_EQ(eightBit.image.bytes_per_line, kSide);
}
