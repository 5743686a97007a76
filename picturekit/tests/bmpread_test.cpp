#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "picturekit/bitmap.h"
#include "pktest.h"

using pktest::BmpLayout;
using pktest::Decoded;
using pktest::MakeBMP;
using pktest::ReadAsRgb;
using pktest::Rgb;

namespace {

constexpr RGBQUAD kRed{0, 0, 255, 0}, kGreen{0, 255, 0, 0}, kBlue{255, 0, 0, 0};

std::vector<uint8_t> Colours(std::initializer_list<RGBQUAD> top_down) {
  std::vector<uint8_t> v;
  for (const RGBQUAD& q : top_down) v.insert(v.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
  return v;
}

// A 3 x 2 picture: top row red, green, blue; bottom row blue, blue, red.
BmpLayout EightBit(uint32_t headerSize) {
  BmpLayout s;
  s.width = 3;
  s.height = 2;
  s.bits = 8;
  s.headerSize = headerSize;
  s.table = {kRed, kGreen, kBlue};
  s.clrUsed = 3;
  s.rows = {{2, 2, 0}, {0, 1, 2}};
  return s;
}
const std::vector<uint8_t> kEightBitPicture = Colours({kRed, kGreen, kBlue, kBlue, kBlue, kRed});

}  // namespace

class BmpRead : public ::testing::Test {
 protected:
  pktest::TempDir dir;
  std::string Write(const BmpLayout& layout) { return dir.Write("t.bmp", MakeBMP(layout)); }
};

// Every header form that BMP files carry, stored either way up, gives the same picture.
TEST_F(BmpRead, HeaderFormsAndRowOrder) {
  for (uint32_t size : {12u, 40u, 52u, 56u, 108u, 124u}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << "header " << size << (topDown ? " top-down" : ""));
      BmpLayout s = EightBit(size);
      if (topDown) {
        if (size == 12) continue;  // the core header's height is unsigned
        s.height = -2;
        std::swap(s.rows[0], s.rows[1]);
      }
      auto img = ReadAsRgb(Write(s));
      ASSERT_TRUE(img);
      EXPECT_EQ(img->width, 3);
      EXPECT_EQ(img->height, 2);
      EXPECT_EQ(img->pixels, kEightBitPicture);
    }
  }
}

// The colour table holds as many entries as the header counts, the pixels start where the file
// header says, and the table handed on still has an entry for every index.
TEST_F(BmpRead, ColourCountAndPixelOffset) {
  BmpLayout s;
  s.width = 5;
  s.height = 1;
  s.bits = 4;
  s.clrUsed = 4;
  s.table = {kRed, kGreen, kBlue, {9, 9, 9, 0}};
  s.gap = 10;  // unused bytes between the table and the pixels
  s.rows = {{0x01, 0x23, 0xF0}};
  std::string file = Write(s);

  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 256);
  Decoded d;
  ASSERT_EQ(loader.RBReadBMPFile(file.c_str(), &d.header, &d.palette, &d.pixels), 1);
  EXPECT_EQ(d.palette[3].rgbBlue, 9);
  for (int i = 4; i < 16; ++i) EXPECT_EQ(d.palette[i].rgbRed + d.palette[i].rgbBlue, 0) << i;
  EXPECT_EQ(d.pixels[0], 0x01);

  auto img = ReadAsRgb(file);
  ASSERT_TRUE(img);
  // Index 15 lies past the colours the file gives: black.
  EXPECT_EQ(img->pixels, Colours({kRed, kGreen, kBlue, {9, 9, 9, 0}, {0, 0, 0, 0}}));
}

// Rows are as long as the width makes them, whatever the size field says.
TEST_F(BmpRead, RowLengthFromWidth) {
  for (int64_t sizeImage : {int64_t{0}, int64_t{8}, int64_t{40}}) {
    SCOPED_TRACE(sizeImage);
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.sizeImage = sizeImage;
    s.rows = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 9, 9, 9}};
    if (sizeImage == 40) s.rawData = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 9, 9, 9, 0, 0,
                                      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                      17, 18, 19, 20, 21, 22, 23, 24};
    std::string file = Write(s);
    CRmBitmap loader;
    loader.RBInitialise(nullptr, 32, 256);
    Decoded d;
    ASSERT_EQ(loader.RBReadBMPFile(file.c_str(), &d.header, &d.palette, &d.pixels), 1);
    EXPECT_EQ(d.header->biSizeImage, 16u);  // two rows of 6 bytes made up to 8
    auto img = ReadAsRgb(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels, Colours({kRed, {9, 9, 9, 0}, kBlue, kGreen}));
  }
}

// Direct-colour pixels are read through their masks: the fixed 5-5-5 layout, or the masks a
// bit-field file gives (after a 40-byte header, or inside a longer one).
TEST_F(BmpRead, DirectColourMasks) {
  struct Case {
    const char* name;
    int bits;
    uint32_t headerSize;
    uint32_t compression;
    std::vector<uint32_t> masks;
    std::vector<uint8_t> row;  // one pixel, little-endian
    std::vector<uint8_t> rgb;
  } cases[] = {
      {"555", 16, 40, BI_RGB, {}, {0x1F, 0x7C}, {255, 0, 255}},  // red 31, blue 31
      {"555 half", 16, 40, BI_RGB, {}, {0x10, 0x42}, {132, 132, 132}},
      {"565 after header", 16, 40, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07}, {0, 255, 0}},
      {"565 in header", 16, 56, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F, 0}, {0x00, 0xF8}, {255, 0, 0}},
      {"32 plain", 32, 40, BI_RGB, {}, {1, 2, 3, 4}, {3, 2, 1}},
      {"32 RGBA masks", 32, 108, BI_BITFIELDS, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, {4, 3, 2, 1}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpLayout s;
    s.bits = c.bits;
    s.headerSize = c.headerSize;
    s.compression = c.compression;
    s.masks = c.masks;
    s.rows = {c.row};
    auto img = ReadAsRgb(Write(s));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels, c.rgb);
  }
}

// Files the reader must refuse, each without a crash, an allocation left behind or a change to
// the caller's image.
TEST_F(BmpRead, RefusesMalformedFiles) {
  auto base = [] {
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    return s;
  };
  std::map<std::string, std::vector<uint8_t>> files;
  auto add = [&](const std::string& name, auto change) {
    BmpLayout s = base();
    change(s);
    files[name] = MakeBMP(s);
  };
  add("first word BA", [](BmpLayout& s) { s.magic = "BA"; });
  add("header size 64", [](BmpLayout& s) { s.headerSize = 64; });
  add("2 bits", [](BmpLayout& s) { s.bits = 2; });
  add("width 0", [](BmpLayout& s) { s.width = 0; });
  add("height 0", [](BmpLayout& s) { s.height = 0; });
  add("absurd width", [](BmpLayout& s) { s.width = 0x40000001; });
  add("absurd height", [](BmpLayout& s) { s.width = 1, s.height = 1509949441; });
  add("absurd area", [](BmpLayout& s) { s.width = 60000, s.height = 60000; });
  add("unknown compression", [](BmpLayout& s) { s.compression = 4; });
  add("bit fields on 24 bits", [](BmpLayout& s) { s.compression = BI_BITFIELDS, s.masks = {1, 2, 4}; });
  add("run length without size", [](BmpLayout& s) {
    s.bits = 8, s.compression = BI_RLE8, s.sizeImage = 0, s.table = {kRed};
  });
  add("run length on 24 bits", [](BmpLayout& s) { s.compression = BI_RLE8; });
  add("top-down run length", [](BmpLayout& s) {
    s.bits = 8, s.compression = BI_RLE8, s.height = -2, s.table = {kRed}, s.rawData = {0, 1};
  });
  add("offset inside the header", [](BmpLayout& s) { s.dataOffset = 30; });
  add("offset past the end", [](BmpLayout& s) { s.dataOffset = 1000; });
  add("palette without a table", [](BmpLayout& s) { s.bits = 8, s.rows = {{0, 0}, {0, 0}}; });
  add("run length past the end", [](BmpLayout& s) {
    s.bits = 8, s.compression = BI_RLE8, s.table = {kRed}, s.rawData = {0, 1}, s.sizeImage = 100;
  });
  auto truncated = MakeBMP(base());
  truncated.pop_back();
  files["one byte short"] = truncated;
  auto inTable = MakeBMP(EightBit(40));
  inTable.resize(14 + 40 + 6);
  files["ends in the table"] = inTable;
  files["ends in the header"] = std::vector<uint8_t>(inTable.begin(), inTable.begin() + 30);
  files["empty"] = {};

  std::filesystem::create_directory(dir.Path() + "/folder.bmp");
  std::vector<std::string> paths = {dir.Path() + "/missing.bmp", dir.Path() + "/folder.bmp"};
  for (auto& [name, bytes] : files) {
    std::string file = name;
    for (char& c : file) c = c == ' ' ? '-' : c;
    paths.push_back(dir.Write(file + ".bmp", bytes));
  }

  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 256);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Decoded d;
    EXPECT_EQ(loader.RBReadBMPFile(path.c_str(), &d.header, &d.palette, &d.pixels), 0);
    EXPECT_EQ(d.header, nullptr);
    D3DRMIMAGE image{};
    image.width = 77;
    EXPECT_EQ(loader.RBLoadBMPIntoDX(&image, path.c_str()), 0);
    EXPECT_EQ(image.width, 77);
    EXPECT_EQ(image.buffer1, nullptr);
    int error = 0;
    EXPECT_EQ(loader.RBGetError(&error), 0);  // a failed load is told by its result alone
  }
}

// A 1-bit picture becomes 8 bits of 0 and 255 on a grey ramp, whatever its two colours.
TEST_F(BmpRead, MonochromeWidensToGrey) {
  BmpLayout s;
  s.width = 3;
  s.height = 2;
  s.bits = 1;
  s.table = {kRed, kBlue};
  s.rows = {{0xA0}, {0x40}};  // bottom row 1 0 1, top row 0 1 0
  std::string file = Write(s);

  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 256);
  D3DRMIMAGE* image = nullptr;
  ASSERT_EQ(loader.MGMallocNewDXImage(&image), 1);
  ASSERT_EQ(loader.RBLoadBMPIntoDX(image, file.c_str()), 1);
  EXPECT_EQ(image->depth, 8);
  EXPECT_EQ(image->rgb, 0);
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->height, 16);
  EXPECT_EQ(image->bytes_per_line, 16);
  ASSERT_EQ(image->palette_size, 256);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(image->palette[i].red, i);
    EXPECT_EQ(image->palette[i].blue, i);
  }
  auto* px = static_cast<uint8_t*>(image->buffer1);
  // Side 16 from 3 x 2: the bottom eight rows sample the bottom source row.
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[6], 0);
  EXPECT_EQ(px[15], 255);
  EXPECT_EQ(px[8 * 16 + 0], 0);
  EXPECT_EQ(px[8 * 16 + 7], 255);
  std::free(image->buffer1);
  std::free(image->palette);
  std::free(image);

  RGBQUAD* table = nullptr;
  int n = 0;
  ASSERT_EQ(loader.RBCreatePaletteFromBMP(file.c_str(), &table, &n), 1);
  EXPECT_EQ(n, 256);
  EXPECT_EQ(table[200].rgbGreen, 200);
  std::free(table);
}

TEST_F(BmpRead, PaletteFromFile) {
  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 256);
  RGBQUAD* table = nullptr;
  int n = 0;
  ASSERT_EQ(loader.RBCreatePaletteFromBMP(Write(EightBit(40)).c_str(), &table, &n), 1);
  EXPECT_EQ(n, 256);
  EXPECT_EQ(table[1].rgbGreen, 255);
  std::free(table);
  for (int bits : {24, 32}) {
    BmpLayout s;
    s.bits = bits;
    s.rows = {std::vector<uint8_t>(bits / 8, 7)};
    EXPECT_EQ(loader.RBCreatePaletteFromBMP(Write(s).c_str(), &table, &n), 0) << bits;
  }
}

// Run-length files are read as they are stored but no texture is made of them.
TEST_F(BmpRead, RunLengthReadButNotLoaded) {
  BmpLayout s = EightBit(40);
  s.compression = BI_RLE8;
  s.rawData = {3, 0, 0, 0, 3, 2, 0, 1};  // two runs of three, end of picture
  s.rows.clear();
  std::string file = Write(s);
  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 256);
  Decoded d;
  ASSERT_EQ(loader.RBReadBMPFile(file.c_str(), &d.header, &d.palette, &d.pixels), 1);
  EXPECT_EQ(d.header->biSizeImage, 8u);
  for (int rgb : {0, 1}) {
    loader.MGSetRGBConversion(rgb);
    D3DRMIMAGE image{};
    EXPECT_EQ(loader.RBLoadBMPIntoDX(&image, file.c_str()), 0);
  }
}

// The whole load under each driver's settings.
TEST_F(BmpRead, LoadUnderDriverSettings) {
  // OpenGL: every depth ends blue, green, red, fourth byte, 32-bit files included.
  struct Case {
    BmpLayout layout;
    std::vector<uint8_t> first;  // the texture's first pixel
  };
  BmpLayout plain24;
  plain24.rows = {{10, 20, 30}};  // blue 10, green 20, red 30
  BmpLayout plain32 = plain24;
  plain32.bits = 32;
  plain32.rows = {{10, 20, 30, 0}};
  BmpLayout palette8 = EightBit(40);
  for (const auto& [layout, first] : std::vector<Case>{{plain24, {10, 20, 30, 0}},
                                                     {plain32, {10, 20, 30, 0}},
                                                     {palette8, {255, 0, 0, 0}}}) {
    CRmBitmap gl;
    gl.RBInitialise(nullptr, 32, 256);
    gl.MGSetRGBConversion(1);
    gl.MGSetBGRSwapping(1);
    gl.MGSetForceResolution(1);
    D3DRMIMAGE image{};
    ASSERT_EQ(gl.RBLoadBMPIntoDX(&image, Write(layout).c_str()), 1);
    EXPECT_EQ(image.depth, 32);
    EXPECT_EQ(image.rgb, 1);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.bytes_per_line, 64);
    EXPECT_EQ(image.palette_size, 0);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.red_mask, 0xFF0000u);
    auto* px = static_cast<uint8_t*>(image.buffer1);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), first);
    std::free(image.buffer1);
  }

  // Direct3D: palettes turn red, green, blue with flags 1; 4-bit pixels keep the file's nibbles.
  CRmBitmap d3d;
  d3d.RBInitialise(nullptr, 16, 256);
  d3d.MGSetBGRSwapping(1);
  d3d.MGSetForceResolution(1);
  BmpLayout four;
  four.width = 2;
  four.bits = 4;
  four.table = {kRed, kGreen, kBlue};
  four.rows = {{0x12}};
  D3DRMIMAGE image{};
  ASSERT_EQ(d3d.RBLoadBMPIntoDX(&image, Write(four).c_str()), 1);
  EXPECT_EQ(image.depth, 4);
  EXPECT_EQ(image.rgb, 0);
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.bytes_per_line, 8);
  EXPECT_EQ(image.red_mask, 0xFCu);
  ASSERT_EQ(image.palette_size, 16);
  EXPECT_EQ(image.palette[2].red, 0);
  EXPECT_EQ(image.palette[2].blue, 255);
  EXPECT_EQ(image.palette[2].flags, 1);
  auto* px = static_cast<uint8_t*>(image.buffer1);
  EXPECT_EQ(px[0], 0x11);  // columns 0..7 sample source pixel 0 (index 1)
  EXPECT_EQ(px[4], 0x22);  // columns 8..15 sample source pixel 1 (index 2)
  std::free(image.buffer1);
  std::free(image.palette);

  // A file named with backslashes and another case is found.
  std::string file = Write(plain24);
  std::string stored = dir.Path() + "\\T.BMP";
  EXPECT_EQ(d3d.RBLoadBMPIntoDX(&image, stored.c_str()), 1);
  std::free(image.buffer1);
}
