/*
 * Pins down the arithmetic and colour-order helpers of CPicturekit with small hand-worked inputs.
 * Each test calls MGInitialise on a new kit before any other method, then checks both the return
 * value, 1 for done and 0 for refused, and the data written through the pointers. The row, swap,
 * ramp and table tests work on local buffers alone, while the last one also resets the display
 * state that the kit shares with the rest of the library.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "picturekit/imagebase.h"

TEST(ImageBase, RowBytes) {
  CPicturekit kit;
  kit.MGInitialise();
  // Bits are rounded up to whole bytes, then to the alignment: 33 pixels of 1 bit take 5 bytes, so
  // 8 at alignment 4. A width of 0 is accepted and gives 0.
  struct {
    int width, bits, align, bytes;
  } cases[] = {{3, 24, 4, 12}, {1, 1, 4, 4}, {100, 8, 32, 128}, {0, 8, 4, 0}, {33, 1, 4, 8}};
  for (const auto& c : cases) {
    int out = -1;
    ASSERT_EQ(kit.MGGetRowBytes(c.width, c.bits, c.align, &out), 1);
    EXPECT_EQ(out, c.bytes) << c.width << " x " << c.bits << " / " << c.align;
  }
  // Refused calls must leave the caller's value alone, so the 7 has to survive both the zero
  // alignment and the overflow.
  int out = 7;
  EXPECT_EQ(kit.MGGetRowBytes(3, 24, 0, &out), 0);
  EXPECT_EQ(kit.MGGetRowBytes(0x7FFFFFFF, 32, 4, &out), 0);  // would not fit an int
  EXPECT_EQ(out, 7);
}

TEST(ImageBase, SwapPaletteAndPixels) {
  CPicturekit kit;
  kit.MGInitialise();
  // The 9 shows that a swap overwrites the flags with 1 instead of keeping them.
  PALETTEENTRY entries[2] = {{1, 2, 3, 0}, {4, 5, 6, 9}};
  EXPECT_EQ(kit.MGSwapPaletteEntries(entries, 0), 0);
  EXPECT_EQ(entries[0].red, 1);
  ASSERT_EQ(kit.MGSwapPaletteEntries(entries, 2), 1);
  EXPECT_EQ(entries[1].red, 6);
  EXPECT_EQ(entries[1].blue, 4);
  EXPECT_EQ(entries[1].flags, 1);

  // Five bits per channel: 0x7C00 moves from the top channel to the bottom one, the middle channel
  // 0x03E0 stays, and the unused top bit of 0x8000 is dropped.
  uint16_t words[3] = {0x7C00, 0x8000, 0x03E0};
  ASSERT_EQ(kit.MGSwapPixelColours(16, 3, words), 1);
  EXPECT_EQ(words[0], 0x001F);
  EXPECT_EQ(words[1], 0);
  EXPECT_EQ(words[2], 0x03E0);
  uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(kit.MGSwapPixelColours(24, 2, rgb), 1);
  EXPECT_EQ(std::memcmp(rgb, "\3\2\1\6\5\4", 6), 0);
  // The fourth byte keeps its place and value.
  uint8_t rgba[4] = {1, 2, 3, 4};
  ASSERT_EQ(kit.MGSwapPixelColours(32, 1, rgba), 1);
  EXPECT_EQ(std::memcmp(rgba, "\3\2\1\4", 4), 0);
}

// The swap step of every loader, by its two flags and the depth.
TEST(ImageBase, SwapColourOrder) {
  struct Case {
    int swap, rgb, bits, result;
    bool paletteSwapped, pixelsSwapped;
  } cases[] = {
      {0, 0, 2, 1, false, false},  {0, 1, 7, 1, false, false},   // flag clear: any depth
      {1, 1, 32, 1, false, true},  {1, 1, 24, 1, false, true},   {1, 1, 8, 0, false, false},
      {1, 0, 8, 1, true, false},   {1, 0, 4, 1, true, false},    {1, 0, 1, 1, false, false},
      {1, 0, 24, 1, false, false}, {1, 0, 2, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "swap " << c.swap << " rgb " << c.rgb << " bits " << c.bits);
    // A new kit per case keeps the flags of one case from leaking into the next.
    CPicturekit kit;
    kit.MGInitialise();
    kit.MGSetBGRSwapping(c.swap);
    kit.MGSetRGBConversion(c.rgb);
    PALETTEENTRY palette[16] = {};
    palette[0] = {10, 20, 30, 0};
    uint8_t pixels[4] = {1, 2, 3, 4};
    // One pixel and 16 palette entries are offered every time, so the result shows which of the
    // two was touched. A 1-bit depth succeeds without changing either.
    EXPECT_EQ(kit.MGSwapColourOrder(c.bits, 16, palette, 1, pixels), c.result);
    EXPECT_EQ(palette[0].red == 30, c.paletteSwapped);
    EXPECT_EQ(pixels[0] == 3, c.pixelsSwapped);
  }
}

TEST(ImageBase, RampsAndTables) {
  CPicturekit kit;
  kit.MGInitialise();
  PALETTEENTRY* ramp = nullptr;
  ASSERT_EQ(kit.MGMakeGreyRamp(300, &ramp), 1);
  EXPECT_EQ(ramp[255].green, 255);
  EXPECT_EQ(ramp[256].green, 0);  // taken modulo 256
  EXPECT_EQ(ramp[299].red, 43);
  // The kit allocates the ramp and the caller releases it with free, as with the copied table and
  // the image below.
  std::free(ramp);

  // The colour table is read from directly behind the header, hence the two members side by side.
  // The count passed in decides how much is copied: 2 here, though the header says 4 bits.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD table[2];
  } info = {{40, 1, 1, 1, 4, 0, 0, 0, 0, 0, 0}, {{1, 2, 3, 0}, {4, 5, 6, 7}}};
  PALETTEENTRY* copy = nullptr;
  ASSERT_EQ(kit.MGCopyColourTable(&copy, &info.header, 2), 1);
  EXPECT_EQ(copy[1].red, 4);  // the bytes as they lie, flags 1
  EXPECT_EQ(copy[1].blue, 6);
  EXPECT_EQ(copy[1].flags, 1);
  std::free(copy);

  D3DRMIMAGE* image = nullptr;
  ASSERT_EQ(kit.MGMallocNewDXImage(&image), 1);
  EXPECT_EQ(image->buffer1, nullptr);
  EXPECT_EQ(image->palette, nullptr);
  std::free(image);
}

TEST(ImageBase, PalettesAndSystemColours) {
  PKResetDisplay();
  CPicturekit kit;
  kit.MGInitialise();
  // Twenty entries built from the static table are that table.
  PKPalette* palette = nullptr;
  ASSERT_EQ(kit.MGCreateLogPalette(&palette, 20, PKStaticColours()), 1);
  ASSERT_EQ(palette->entries.size(), 20u);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(std::memcmp(&palette->entries[i], &PKStaticColours()[i], 4), 0) << i;
  // The refusal must not disturb the pointer, because the palette made above is still used and
  // deleted below.
  EXPECT_EQ(kit.MGCreateLogPalette(&palette, 19, PKStaticColours()), 0);

  // The colour table of an info from a palette, blue, green, red, 0.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD table[2];
  } info = {{40, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {}};
  // The flags value 5 must not reach the reserved byte of the table.
  palette->entries[1] = {10, 20, 30, 5};
  ASSERT_EQ(kit.MGSetColourTableFromPalette(nullptr, palette, reinterpret_cast<BITMAPINFO*>(&info)), 1);
  EXPECT_EQ(info.table[1].rgbBlue, 30);
  EXPECT_EQ(info.table[1].rgbRed, 10);
  EXPECT_EQ(info.table[1].rgbReserved, 0);
  info.header.biBitCount = 24;
  EXPECT_EQ(kit.MGSetColourTableFromPalette(nullptr, palette, reinterpret_cast<BITMAPINFO*>(&info)), 0);
  PKDeletePalette(palette);

  // A 4-bit display's system palette is the sixteen standard colours.
  PKDevice fourBit;
  fourBit.bitsPerPixel = 4;
  PALETTEENTRY entries[16] = {};
  int count = 0;
  // Starting at 10, only entries 10 to 15 remain of the sixteen, so 6 are returned although 16
  // were asked for.
  ASSERT_EQ(kit.MGGetSystemPaletteEntries(&count, &fourBit, 10, 16, entries), 1);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(entries[5].red, 255);  // standard colour 15, white
  // Without a buffer the call only counts.
  ASSERT_EQ(kit.MGGetSystemPaletteEntries(&count, &fourBit, 0, 16, nullptr), 1);
  EXPECT_EQ(count, 16);
  // An 8-bit display reads its own; a true-colour one has none.
  PKDevice eightBit;
  eightBit.bitsPerPixel = 8;
  ASSERT_EQ(kit.MGGetSystemPaletteEntries(&count, &eightBit, 250, 16, entries), 1);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(entries[5].green, 255);
  PKDevice trueColour;
  EXPECT_EQ(kit.MGGetSystemPaletteEntries(&count, &trueColour, 0, 16, entries), 0);
}
