// Icons of 16-bit programs, read straight from the file's resource table: which image an index
// text takes, which images count, and damaged files refused with their error ids.
#include <gtest/gtest.h>

#include "iconfiles.h"
#include "picturekit/icon.h"
#include "pktest.h"

using namespace icontest;

namespace {

Bytes Colour(int bits, uint32_t rgb) {
  Image im(32, 32, bits);
  im.table.assign(size_t{1} << bits, rgb);
  return Bitmap(im);
}

struct Loaded {
  int ok = 0, error = 5;
  uint32_t colour = 0;
};

Loaded Load16(const Bytes& file, const char* index) {
  pktest::TempDir dir;
  std::string path = dir.Write("old.exe", file);
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 64);
  Texture t;
  Loaded r;
  r.ok = loader.RILoadEXEIconIntoDX(&t, path.c_str(), index);
  loader.RIGetError(&r.error);
  if (r.ok) r.colour = ColourAt(t, 0, 0);
  return r;
}

}  // namespace

TEST(OldProgramIcons, IndexTextChoosesTheImage) {
  // A 1-bit image (never a candidate), a 4-bit one with id 3, a named 8-bit one, an 8-bit id 5.
  Bytes file = Ne({{2, Colour(1, 0x010101)},
                   {3, Colour(4, 0x333333)},
                   {-1, Colour(8, 0x777777)},
                   {5, Colour(8, 0x555555)}});
  struct Case {
    const char* index;
    uint32_t colour;  // 0: none
  } cases[] = {
      {"0", 0x333333}, {"1", 0x777777}, {"2", 0x555555}, {"3", 0},
      {"-3", 0x333333}, {"-5", 0x555555}, {"-2", 0}, {"-", 0x333333}, {"", 0x333333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Loaded r = Load16(file, c.index);
    if (c.colour) {
      EXPECT_EQ(r.ok, 1) << r.error;
      EXPECT_EQ(r.colour, c.colour);
    } else {
      EXPECT_EQ(r.ok, 0);
      EXPECT_EQ(r.error, 5040);
    }
  }
}

// Position 1 of a 1-bit, a 4-bit and an 8-bit image is the 8-bit one; images of two colours only
// leave nothing to show.
TEST(OldProgramIcons, OnlySixteenAndTwoHundredFiftySixColours) {
  Loaded r = Load16(Ne({{1, Colour(1, 0x010101)}, {2, Colour(4, 0x444444)}, {3, Colour(8, 0x888888)}}), "1");
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(r.colour, 0x888888u);
  r = Load16(Ne({{1, Colour(1, 0x010101)}, {2, Colour(1, 0x020202)}}), "0");
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.error, 5040);
}

TEST(OldProgramIcons, DamagedFilesGiveTheirIds) {
  const Bytes good = Ne({{1, Colour(4, 0x444444)}});
  auto with = [&](size_t at, uint32_t v) {
    Bytes b = good;
    Put16(b, at, v);
    return b;
  };
  const size_t ne = 64, table = 128, iconRecord = table + 2 + 8 + 12 + 8;
  Bytes noNewHeader = good;
  Put32(noNewHeader, 60, 0);
  const Bytes image = Colour(4, 0x444444);
  Bytes compressed = image;
  Put32(compressed, 16, 2);
  struct Case {
    const char* what;
    Bytes file;
    int error;
  } cases[] = {
      {"not an executable", Bytes(100, 'x'), 5032},
      {"no new header", noNewHeader, 5032},
      {"new header cut short", Bytes(good.begin(), good.begin() + 100), 5033},
      {"no resource table", with(ne + 38, table - ne), 5035},
      {"alignment shift beyond any file", with(table, 40), 5035},
      {"image beyond the end", with(iconRecord, 0xFFFF), 5036},
      {"image longer than the file", with(iconRecord + 2, 0xFFFF), 5039},
      {"compressed image", Ne({{1, compressed}}), 5015},
      {"image shorter than its header says", Ne({{1, Bytes(image.begin(), image.begin() + 100)}}), 5040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded r = Load16(c.file, "0");
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.error, c.error);
  }
}
