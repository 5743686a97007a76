#include <gtest/gtest.h>

#include <set>

#include "picturekit/palet.h"

namespace {

PKPixelFormat ThreeThreeTwo() {
  PKPixelFormat f;
  f.colourBits = 8;
  f.redBits = 3, f.redShift = 0;
  f.greenBits = 3, f.greenShift = 3;
  f.blueBits = 2, f.blueShift = 6;
  return f;
}

uint32_t Rgb(const PALETTEENTRY& e) { return e.red | e.green << 8 | e.blue << 16; }

class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    PKResetDisplay();
    device.bitsPerPixel = 8;
    palet.PAInitialise();
  }
  PKDevice device;
  PKPixelFormat format = ThreeThreeTwo();
  CRmPalet palet;
};

}  // namespace

TEST_F(Palette, TrueColourStaysInactive) {
  PKPixelFormat deep;  // 32 colour bits
  ASSERT_EQ(palet.PAInitAttributes(&device, &deep), 1);
  for (int mode : {0, 1, 2, 3}) EXPECT_EQ(palet.PARealize(mode), 1);
  EXPECT_EQ(device.realizations, 0);
  EXPECT_EQ(palet.PAInitAttributes(&device, nullptr), 1);
  EXPECT_EQ(palet.PARealize(0), 1);
}

// The 3-3-2 palette: the colour cube with each static colour in exactly one entry.
TEST_F(Palette, ColourCubeWithStaticColours) {
  ASSERT_EQ(palet.PAInitAttributes(&device, &format), 1);
  ASSERT_EQ(palet.PARealize(0), 1);
  ASSERT_NE(device.palette, nullptr);
  const auto& entries = device.palette->entries;
  ASSERT_EQ(entries.size(), 256u);
  EXPECT_EQ(Rgb(entries[0]), 0u);
  EXPECT_EQ(Rgb(entries[255]), 0xFFFFFFu);
  // Entry 0x49 (red 1, green 1, blue 1) keeps its cube colour.
  EXPECT_EQ(Rgb(entries[0x49]), 63u | 63u << 8 | 116u << 16);

  std::multiset<uint32_t> colours;
  int plain = 0;
  for (const auto& e : entries) {
    colours.insert(Rgb(e));
    if (e.flags == PC_NOCOLLAPSE) ++plain;
    else EXPECT_EQ(e.flags, 0);
  }
  for (int s = 0; s < PK_STATIC_COLOURS; ++s)
    EXPECT_EQ(colours.count(Rgb(PKStaticColours()[s])), 1u) << s;
  EXPECT_EQ(plain, 256 - PK_STATIC_COLOURS);
}

TEST_F(Palette, RealiseModes) {
  PKGetDisplay().elementColours[3] = 0x123456;
  ASSERT_EQ(palet.PAInitAttributes(&device, &format), 1);

  // Mode 0: the flush, then the palette in the foreground with the system palette taken over.
  ASSERT_EQ(palet.PARealize(0), 1);
  EXPECT_EQ(device.realizations, 2);
  EXPECT_FALSE(device.background);
  EXPECT_EQ(PKGetDisplay().systemPaletteUse, SYSPAL_NOSTATIC);
  EXPECT_EQ(Rgb(PKGetDisplay().systemPalette[0x49]), 63u | 63u << 8 | 116u << 16);
  ASSERT_EQ(palet.PARealize(0), 1);
  EXPECT_EQ(device.realizations, 3);  // no second flush

  // Mode 1 gives it back: elements missing from the scheme get what was saved at the take-over.
  PKGetDisplay().elementColours[3] = 0;
  PKGetDisplay().hasColourScheme = true;
  PKGetDisplay().colourScheme[5] = "1 2 300";
  ASSERT_EQ(palet.PARealize(1), 1);
  EXPECT_TRUE(device.background);
  EXPECT_EQ(PKGetDisplay().systemPaletteUse, SYSPAL_STATIC);
  EXPECT_EQ(PKGetDisplay().elementColours[3], 0x123456u);
  EXPECT_EQ(PKGetDisplay().elementColours[5], 1u | 2u << 8 | (300u & 0xFF) << 16);
  // Without a take-over mode 1 still realises in the background.
  ASSERT_EQ(palet.PARealize(1), 1);
  EXPECT_TRUE(device.background);

  // Mode 2 shows the static colours alone and leaves the window's palette selected.
  PKPalette* windowPalette = device.palette;
  ASSERT_EQ(palet.PARealize(2), 1);
  EXPECT_EQ(Rgb(PKGetDisplay().systemPalette[19]), 0xFFFFFFu);
  EXPECT_EQ(device.palette, windowPalette);

  EXPECT_EQ(palet.PARealize(3), 0);
}

TEST_F(Palette, ReleaseRestoresTheDisplay) {
  {
    CRmPalet p;
    p.PAInitialise();
    ASSERT_EQ(p.PAInitAttributes(&device, &format), 1);
    ASSERT_EQ(p.PARealize(0), 1);
    EXPECT_EQ(PKGetDisplay().systemPaletteUse, SYSPAL_NOSTATIC);
  }
  EXPECT_EQ(PKGetDisplay().systemPaletteUse, SYSPAL_STATIC);
  EXPECT_EQ(PKGetDisplay().colourChangeNotices, 1);
  EXPECT_EQ(device.palette, PKGetDefaultPalette());
  EXPECT_TRUE(device.background);
}
