// Icon files into texture images: the choice among an icon's images, masks turned into the
// transparent colour, every depth and PNG-compressed images, the drivers' conversions, and
// malformed files refused with their error ids.
#include <gtest/gtest.h>

#include "iconfiles.h"
#include "picturekit/icon.h"
#include "pktest.h"

using namespace icontest;

namespace {

struct Flags {
  int rgb = 0, swap = 0, force = 0;
};

int LoadIco(const Bytes& file, Texture* out, Flags flags = {}, int* error = nullptr,
            int resolution = 256) {
  pktest::TempDir dir;
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, resolution);
  loader.MGSetRGBConversion(flags.rgb);
  loader.MGSetBGRSwapping(flags.swap);
  loader.MGSetForceResolution(flags.force);
  int ok = loader.RILoadICOIconIntoDX(out, dir.Write("icon.ico", file).c_str());
  if (error && !loader.RIGetError(error)) *error = 5;
  return ok;
}

// An image of one colour (0xRRGGBB) at the given size and depth.
Bytes Solid(int w, int h, int bits, uint32_t colour) {
  Image im{w, h, bits};
  if (bits <= 8) {
    im.table.assign(size_t{1} << bits, 0);
    im.table[0] = colour;
  } else {
    im.pixels.assign(size_t(w) * h, 0xFF000000u | colour);
  }
  return Bitmap(im);
}

}  // namespace

// Each case lists the images of an icon file; the one whose colour comes back was chosen.
TEST(IconChoice, LargestSquareClassThenDeepestThenFirst) {
  struct Spec {
    int w, h, bits;
  };
  struct Case {
    const char* what;
    std::vector<Spec> images;
    int chosen;
  } cases[] = {
      {"deepest of the 32s", {{32, 32, 4}, {32, 32, 8}, {16, 16, 8}}, 1},
      {"no square class: the last", {{48, 48, 8}, {24, 24, 8}}, 1},
      {"a 16 beats odd sizes", {{48, 48, 8}, {16, 16, 4}}, 1},
      {"equally deep: the first", {{32, 32, 8}, {32, 32, 8}}, 0},
      {"64 beats 32 whatever the order", {{32, 32, 32}, {64, 64, 4}, {16, 16, 32}}, 1},
      {"8 only when nothing larger", {{8, 8, 8}, {16, 16, 1}}, 1},
      {"a 32-bit image is taken and loaded", {{32, 32, 4}, {32, 32, 8}, {32, 32, 32}}, 2},
      {"24 bits", {{32, 32, 24}, {32, 32, 4}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Bytes> images;
    for (size_t i = 0; i < c.images.size(); ++i)
      images.push_back(Solid(c.images[i].w, c.images[i].h, c.images[i].bits, 0x102030u * (i + 1)));
    Texture t;
    int error = 0;
    ASSERT_EQ(LoadIco(Ico(images), &t, {}, &error), 1) << error;
    const Spec& s = c.images[c.chosen];
    EXPECT_EQ(t.width, s.w);
    EXPECT_EQ(t.height, s.h);
    EXPECT_EQ(ColourAt(t, 0, 0), 0x102030u * (c.chosen + 1));
  }
}

// An image the loader cannot turn into pixels is never chosen over one it can; alone it is
// refused with its id.
TEST(IconChoice, PassesOverImagesItCannotLoad) {
  Image compressed{32, 32, 8};
  compressed.compression = 1;
  Bytes packed = Bitmap(compressed);
  Texture t;
  ASSERT_EQ(LoadIco(Ico({Solid(32, 32, 4, 0xABCDEF), packed}), &t), 1);
  EXPECT_EQ(ColourAt(t, 5, 5), 0xABCDEFu);

  Bytes deep = Bitmap(Image{32, 32, 8});
  Put16(deep, 14, 3);  // three bits a pixel
  for (auto [image, id] : {std::pair{packed, 5015}, std::pair{deep, 5027}}) {
    Texture u;
    int error = 0;
    EXPECT_EQ(LoadIco(Ico({image}), &u, {}, &error), 0);
    EXPECT_EQ(error, id);
  }
}

// The masked pixels take the last white entry of the table, else its last entry; the rows come
// out bottom row first like a BMP picture's.
TEST(IconMask, TransparentIndexAndOrientation) {
  for (bool white : {true, false}) {
    SCOPED_TRACE(white ? "white at 7 and 15" : "no white");
    Image im{4, 2, 4};
    im.table.assign(16, 0x112233);
    if (white) im.table[7] = im.table[15] = 0xFFFFFF;
    im.table[3] = 0xFF0000;
    im.pixels = {3, 3, 3, 3, 1, 1, 1, 1};  // top row red
    im.mask = {0, 1, 0, 0, 0, 0, 0, 1};
    Texture t;
    ASSERT_EQ(LoadIco(Ico({Bitmap(im)}), &t), 1);
    ASSERT_EQ(t.depth, 4);
    ASSERT_EQ(t.palette_size, 16);
    const auto* bottom = static_cast<const uint8_t*>(t.buffer1);
    const auto* top = bottom + t.bytes_per_line;
    EXPECT_EQ(top[0], 0x3F);     // red, then masked: index 15 either way
    EXPECT_EQ(bottom[1], 0x1F);  // last pixel of the bottom row masked
    EXPECT_EQ(ColourAt(t, 0, 0), 0xFF0000u);
  }
}

// One-bit images come out one byte a pixel; two-bit images as four-bit indexes of their four
// colours; odd widths keep their last pixel.
TEST(IconDepths, IndexImagesOfEveryDepth) {
  struct Case {
    int bits, outDepth;
  } cases[] = {{1, 8}, {2, 4}, {4, 4}, {8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Image im{5, 3, c.bits};
    const uint32_t colours = 1u << c.bits;
    im.table.assign(colours, 0);
    im.table[colours - 1] = 0x00FF00;
    im.pixels.assign(15, 0);
    im.pixels[4] = colours - 1;  // the last pixel of the top row
    Texture t;
    ASSERT_EQ(LoadIco(Ico({Bitmap(im)}), &t), 1);
    EXPECT_EQ(t.depth, c.outDepth);
    EXPECT_EQ(t.rgb, 0);
    EXPECT_EQ(ColourAt(t, 4, 0), 0x00FF00u);
    EXPECT_EQ(ColourAt(t, 3, 0), 0u);
  }
}

// 24- and 32-bit images and PNG-compressed ones load with alpha under the OpenGL driver's
// settings: blue, green, red, alpha bytes; pixels that show nothing turn white.
TEST(IconDepths, DirectColourAndPngKeepAlpha) {
  const uint32_t red = 0xFFFF0000, half = 0x80336699, clear = 0x00123456;
  Image alpha{2, 2, 32};
  alpha.pixels = {red, half, clear, red};
  Image masked{2, 2, 24};
  masked.pixels = {red, 0x00336699, 0x00123456, red};
  masked.mask = {0, 0, 1, 0};
  Image oldStyle{2, 2, 32};  // every alpha byte 0: the mask decides
  oldStyle.pixels = {0x00FF0000, 0x00336699, 0x00123456, 0x00FF0000};
  oldStyle.mask = {0, 0, 1, 0};
  struct Case {
    const char* what;
    Bytes image;
    uint8_t secondAlpha;
  } cases[] = {
      {"32 bits", Bitmap(alpha), 0x80},
      {"24 bits", Bitmap(masked), 0xFF},
      {"32 bits, alpha unused", Bitmap(oldStyle), 0xFF},
      {"PNG", Png(2, 2, {red, half, clear, red}), 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture t;
    ASSERT_EQ(LoadIco(Ico({c.image}), &t, {1, 1, 1}), 1);
    EXPECT_EQ(t.width, 16);  // the smallest texture side
    EXPECT_EQ(t.depth, 32);
    EXPECT_EQ(t.rgb, 1);
    uint8_t a = 0;
    EXPECT_EQ(ColourAt(t, 0, 0, &a), 0xFF0000u);
    EXPECT_EQ(a, 0xFF);
    EXPECT_EQ(ColourAt(t, 15, 0, &a), 0x336699u);
    EXPECT_EQ(a, c.secondAlpha);
    EXPECT_EQ(ColourAt(t, 0, 15, &a), 0xFFFFFFu);
    EXPECT_EQ(a, 0);
  }
}

// The drivers' settings: the OpenGL driver's (all three) give square 32-bit textures of blue,
// green, red, 0; the Direct3D driver's (swap, force) keep the indexes with a red, green, blue
// palette marked read-only.
TEST(IconConversion, DriverSettings) {
  Image im{20, 20, 8};
  im.table.assign(256, 0);
  im.table[9] = 0x0A0B0C;
  im.pixels.assign(400, 9);
  Bytes file = Ico({Bitmap(im)});

  Texture gl;
  ASSERT_EQ(LoadIco(file, &gl, {1, 1, 1}), 1);
  EXPECT_EQ(gl.width, 32);
  EXPECT_EQ(gl.height, 32);
  EXPECT_EQ(gl.bytes_per_line, 128);
  EXPECT_EQ(gl.palette, nullptr);
  const auto* p = static_cast<const uint8_t*>(gl.buffer1);
  EXPECT_EQ((std::vector<uint8_t>(p, p + 4)), (std::vector<uint8_t>{0x0C, 0x0B, 0x0A, 0}));

  Texture d3d;
  ASSERT_EQ(LoadIco(file, &d3d, {0, 1, 1}), 1);
  EXPECT_EQ(d3d.width, 32);
  EXPECT_EQ(d3d.depth, 8);
  EXPECT_EQ(d3d.rgb, 0);
  EXPECT_EQ(static_cast<const uint8_t*>(d3d.buffer1)[0], 9);
  const D3DRMPALETTEENTRY e = d3d.palette[9];
  EXPECT_EQ((std::vector<int>{e.red, e.green, e.blue, e.flags}), (std::vector<int>{0x0A, 0x0B, 0x0C, 1}));

  Texture small;  // a resolution below the side
  ASSERT_EQ(LoadIco(file, &small, {1, 1, 1}, nullptr, 16), 1);
  EXPECT_EQ(small.width, 16);
}

TEST(IconErrors, MalformedFilesGiveTheirIds) {
  Bytes good = Ico({Solid(32, 32, 4, 0x123456)});
  auto with = [&](size_t at, uint32_t value, bool wide) {
    Bytes b = good;
    wide ? Put32(b, at, value) : Put16(b, at, value);
    return b;
  };
  Bytes shortDirectory(good.begin(), good.begin() + 12);
  Bytes shortImage(good.begin(), good.end() - 1);
  struct Case {
    const char* what;
    Bytes file;
    int error;
  } cases[] = {
      {"header cut short", Bytes(good.begin(), good.begin() + 4), 155},
      {"reserved not 0", with(0, 1, false), 155},
      {"type 2 (a cursor)", with(2, 2, false), 155},
      {"no images", with(4, 0, false), 155},
      {"directory shorter than its count", shortDirectory, 159},
      {"image beyond the end", with(6 + 12, 0x7FFFFFFF, true), 161},
      {"image longer than the file", with(6 + 8, 0x7FFFFFF0, true), 163},
      {"image cut short", shortImage, 163},
      {"header size beyond the image", with(22, 0x10000, true), 164},
      {"no room for the mask", with(22 + 8, 200, true), 164},
      {"zero width", with(22 + 4, 0, true), 164},
      {"height beyond any texture", with(22 + 8, 20000, true), 164},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture t;
    t.width = 77;
    int error = 0;
    EXPECT_EQ(LoadIco(c.file, &t, {1, 1, 1}, &error), 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(t.width, 77);  // the caller's record untouched
    EXPECT_EQ(t.buffer1, nullptr);
  }

  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 256);
  Texture t;
  int error = 0;
  EXPECT_EQ(loader.RILoadICOIconIntoDX(&t, "/nonexistent/icon.ico"), 0);
  EXPECT_TRUE(loader.RIGetError(&error));
  EXPECT_EQ(error, 153);
}

TEST(IconLoader, ErrorAndCommentAndResolution) {
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 64);
  int v = 0;
  char text[RI_COMMENT_SIZE] = {};
  EXPECT_EQ(loader.RIGetError(&v), 0);
  EXPECT_EQ(loader.RIGetComment(text), 0);
  loader.RISetError(5016);
  loader.RISetComment("C:\\Programs\\tool.exe");
  EXPECT_EQ(loader.RIGetError(&v), 1);
  EXPECT_EQ(v, 5016);
  EXPECT_EQ(loader.RIGetComment(text), 1);
  EXPECT_STREQ(text, "C:\\Programs\\tool.exe");
  loader.RISetBitmapResolution(128);
  EXPECT_EQ(loader.RIGetBitmapResolution(&v), 1);
  EXPECT_EQ(v, 128);
}
