// The icons a file offers to the pickers, one picture each: 32-bit groups, 16-bit images and the
// first icon of any file; the states of an enumeration and its error ids.
#include <gtest/gtest.h>

#include <memory>

#include "iconfiles.h"
#include "picturekit/icon.h"
#include "pktest.h"

using namespace icontest;

namespace {

struct IconFree {
  void operator()(PKIcon* icon) const { PKDestroyIcon(icon); }
};
using Icon = std::unique_ptr<PKIcon, IconFree>;

Bytes Colour(int w, int bits, uint32_t rgb) {
  Image im(w, w, bits);
  im.table.assign(size_t{1} << bits, rgb);
  return Bitmap(im);
}

// The red, green, blue of an icon's top-left pixel.
uint32_t Rgb(const PKIcon& icon) {
  return uint32_t{icon.rgba[0]} << 16 | icon.rgba[1] << 8 | icon.rgba[2];
}

class Pickers : public ::testing::Test {
 protected:
  void SetUp() override { loader.RIInitialise(nullptr, nullptr, 8, 64); }
  int Error() {
    int id = 5;
    loader.RIGetError(&id);
    return id;
  }
  pktest::TempDir dir;
  CRmIcon loader;
};

}  // namespace

// Three groups: get-first and two get-next give them in order; the next get-next gives nothing
// (5051) and leaves the position at the last group, so a further one gives nothing again.
TEST_F(Pickers, ThirtyTwoBitGroupsInOrder) {
  std::string file = dir.Write("three.dll", Pe({{4, {}, {1}}, {2, {}, {2}}, {9, {}, {3, 4}}},
                                               {{1, Colour(32, 8, 0x110000)},
                                                {2, Colour(32, 4, 0x220000)},
                                                {3, Colour(16, 8, 0x330000)},
                                                {4, Colour(48, 8, 0x440000)}}));
  ASSERT_EQ(loader.RIOpen32DLLIcon(file.c_str()), 1);
  std::vector<Icon> icons;
  icons.emplace_back(loader.RIGetFirst32DLLIcon());
  while (PKIcon* next = loader.RIGetNext32DLLIcon()) icons.emplace_back(next);
  EXPECT_EQ(Error(), 5051);
  EXPECT_EQ(Icon(loader.RIGetNext32DLLIcon()), nullptr);
  EXPECT_EQ(Error(), 5051);
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(Rgb(*icons[0]), 0x110000u);
  EXPECT_EQ(Rgb(*icons[1]), 0x220000u);
  // The third group's 48 x 48 image is nearer the pickers' 32 than its 16 x 16 one.
  EXPECT_EQ(icons[2]->width, 48);
  EXPECT_EQ(icons[2]->rgba.size(), 48u * 48 * 4);
  EXPECT_EQ(Rgb(*icons[2]), 0x440000u);

  // A second open while the first is in hand fails and leaves it going.
  EXPECT_EQ(loader.RIOpen32DLLIcon(file.c_str()), 0);
  EXPECT_EQ(Error(), 5048);
  EXPECT_NE(Icon(loader.RIGetFirst32DLLIcon()), nullptr);
  EXPECT_EQ(loader.RIClose32DLLIcon(), 1);
  EXPECT_EQ(Icon(loader.RIGetFirst32DLLIcon()), nullptr);
  EXPECT_EQ(Error(), 5050);
  EXPECT_EQ(loader.RIOpen32DLLIcon(file.c_str()), 1);
}

TEST_F(Pickers, ThirtyTwoBitStates) {
  std::string none = dir.Write("none.exe", Pe({}, {}));
  ASSERT_EQ(loader.RIOpen32DLLIcon(none.c_str()), 1);
  EXPECT_EQ(Icon(loader.RIGetFirst32DLLIcon()), nullptr);
  EXPECT_EQ(Error(), 5051);
  EXPECT_EQ(Icon(loader.RIGetNext32DLLIcon()), nullptr);
  EXPECT_EQ(Error(), 5050);
  loader.RIClose32DLLIcon();

  EXPECT_EQ(loader.RIOpen32DLLIcon(""), 0);
  EXPECT_EQ(Error(), 5049);
  EXPECT_EQ(loader.RIOpen32DLLIcon(dir.Write("old.exe", Ne({})).c_str()), 0);
  EXPECT_EQ(Error(), 165);
}

// Two 16-colour images and a 2-colour one: two icons; the 2-colour one is not offered.
TEST_F(Pickers, SixteenBitImages) {
  std::string file = dir.Write("old.dll", Ne({{1, Colour(32, 4, 0x0000AA)},
                                              {2, Colour(32, 1, 0x0000BB)},
                                              {3, Colour(16, 4, 0x0000CC)}}));
  ASSERT_EQ(loader.RIOpen16DLLIcon(file.c_str()), 1);
  std::vector<Icon> icons;
  icons.emplace_back(loader.RIGetFirst16DLLIcon());
  while (PKIcon* next = loader.RIGetNext16DLLIcon()) icons.emplace_back(next);
  EXPECT_EQ(Error(), 5040);
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(Rgb(*icons[0]), 0x0000AAu);
  EXPECT_EQ(icons[1]->width, 16);
  EXPECT_EQ(Rgb(*icons[1]), 0x0000CCu);
  EXPECT_EQ(loader.RIClose16DLLIcon(), 1);
  EXPECT_EQ(Icon(loader.RIGetNext16DLLIcon()), nullptr);
  EXPECT_EQ(Error(), 5050);

  EXPECT_EQ(loader.RIOpen16DLLIcon("/nonexistent/old.dll"), 0);
  EXPECT_EQ(Error(), 5052);
  EXPECT_EQ(loader.RIOpen16DLLIcon(""), 0);
  EXPECT_EQ(Error(), 5049);
  // A 32-bit program read as a 16-bit one.
  ASSERT_EQ(loader.RIOpen16DLLIcon(dir.Write("new.exe", Pe({}, {})).c_str()), 1);
  EXPECT_EQ(Icon(loader.RIGetFirst16DLLIcon()), nullptr);
  EXPECT_EQ(Error(), 5034);
  EXPECT_EQ(Icon(loader.RIGetNext16DLLIcon()), nullptr);
  EXPECT_EQ(Error(), 5050);
}

// The masks of the pictures handed out become alpha.
TEST_F(Pickers, MaskedPixelsAreClear) {
  Image im(32, 32, 4);
  im.mask.assign(32 * 32, 0);
  im.mask[1] = 1;
  Icon icon(loader.RIGetIcoIcon(dir.Write("a.ico", Ico({Bitmap(im)})).c_str()));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->rgba[3], 255);
  EXPECT_EQ(icon->rgba[7], 0);
}

TEST_F(Pickers, FirstIconOfAnyFile) {
  std::string ico = dir.Write("a.ico", Ico({Colour(16, 8, 0x000011), Colour(32, 4, 0x000022),
                                            Colour(48, 8, 0x000033)}));
  std::string exe = dir.Write("b.exe", Pe({{1, {}, {1}}, {2, {}, {2}}},
                                          {{1, Colour(32, 8, 0x000044)}, {2, Colour(32, 8, 0x000055)}}));
  std::string old = dir.Write("c.exe", Ne({{1, Colour(32, 8, 0x000066)}}));
  struct Case {
    std::string file;
    uint32_t colour;
  } cases[] = {{ico, 0x000022}, {exe, 0x000044}, {old, 0x000066}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Icon icon(loader.RIGetIcoIcon(c.file.c_str()));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(Rgb(*icon), c.colour);
  }

  pktest::BmpLayout bmp;
  struct Refused {
    std::string file;
    int error;
  } refused[] = {
      {dir.Write("d.bmp", pktest::MakeBMP(bmp)), 5046},
      {dir.Write("e.ico", Ico({Bytes(10, 0)})), 5046},
      {dir.Write("f.exe", Pe({}, {})), 5},   // a program without icons
      {dir.Write("g.exe", Ne({})), 5},
      {dir.Write("h.ico", Bytes{0, 0, 1, 0, 0, 0}), 5},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.file);
    loader.RISetError(5);
    EXPECT_EQ(Icon(loader.RIGetIcoIcon(r.file.c_str())), nullptr);
    EXPECT_EQ(Error(), r.error);
  }
}

// The position of an icon in the enumeration is the index text that loads it as a texture.
TEST_F(Pickers, PositionsAreIndexTexts) {
  std::string exe = dir.Write("b.exe", Pe({{7, {}, {1}}, {3, {}, {2}}},
                                          {{1, Colour(32, 8, 0x000077)}, {2, Colour(32, 8, 0x000088)}}));
  ASSERT_EQ(loader.RIOpen32DLLIcon(exe.c_str()), 1);
  Icon first(loader.RIGetFirst32DLLIcon());
  Icon second(loader.RIGetNext32DLLIcon());
  loader.RIClose32DLLIcon();
  ASSERT_NE(second, nullptr);
  Texture t;
  ASSERT_EQ(loader.RILoadEXEIconIntoDX(&t, exe.c_str(), "1"), 1);
  EXPECT_EQ(ColourAt(t, 0, 0), Rgb(*second));
}
