// Icons of 32- and 64-bit programs: the icon index text choosing a group, the images of a group,
// and damaged resources refused with their error ids.
#include <gtest/gtest.h>

#include "iconfiles.h"
#include "picturekit/icon.h"
#include "pktest.h"

using namespace icontest;

namespace {

// One 32 x 32 image of one colour per group, so that the colour tells which group was loaded.
Bytes Colour(uint32_t rgb) {
  Image im(32, 32, 8);
  im.table.assign(256, rgb);
  return Bitmap(im);
}

struct Loaded {
  int ok = 0, error = 5;
  uint32_t colour = 0;
  std::string comment;
};

Loaded LoadExe(const Bytes& file, const char* index, const char* name = "program.exe") {
  pktest::TempDir dir;
  std::string path = dir.Write(name, file);
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 64);
  loader.MGSetRGBConversion(1);
  loader.MGSetBGRSwapping(1);
  loader.MGSetForceResolution(1);
  Texture t;
  Loaded r;
  r.ok = loader.RILoadEXEIconIntoDX(&t, path.c_str(), index);
  loader.RIGetError(&r.error);
  char comment[RI_COMMENT_SIZE] = {};
  if (loader.RIGetComment(comment)) r.comment = comment;
  if (r.ok) r.colour = ColourAt(t, 0, 0);
  return r;
}

// Four numbered groups stored in the order 5, 1, 7, 3, each of its own colour.
Bytes FourGroups(bool wide = false, bool named = false) {
  std::vector<PeGroup> groups;
  if (named) groups.push_back({0, u"APP", {9}});
  int ids[] = {5, 1, 7, 3};
  for (int i = 0; i < 4; ++i) groups.push_back({ids[i], {}, {10 + i}});
  std::vector<PeIcon> icons = {{9, Colour(0x999999)}};
  for (int i = 0; i < 4; ++i) icons.push_back({10 + i, Colour(0x100000u * (i + 1))});
  return Pe(groups, icons, wide);
}

}  // namespace

TEST(ProgramIcons, IndexTextChoosesTheGroup) {
  struct Case {
    const char* index;
    bool named;
    uint32_t colour;  // 0: no group
  } cases[] = {
      {"2", false, 0x300000},  // the third group stored
      {"0", false, 0x100000},
      {"", false, 0x100000},
      {"abc", false, 0x100000},
      {"-1", false, 0x200000},  // id 1
      {"-3", false, 0x400000},
      {"-", false, 0x100000},
      {"-0", false, 0x100000},
      {"-x", false, 0x100000},
      {"-1", true, 0x999999},  // a named group stands for any id
      {"1", true, 0x100000},
      {"4", false, 0},
      {"-2", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.index) + (c.named ? " named" : ""));
    for (bool wide : {false, true}) {
      Loaded r = LoadExe(FourGroups(wide, c.named), c.index);
      if (c.colour) {
        EXPECT_EQ(r.ok, 1) << r.error;
        EXPECT_EQ(r.colour, c.colour);
      } else {
        EXPECT_EQ(r.ok, 0);
        EXPECT_EQ(r.error, 5016);
      }
    }
  }
}

// The images of a group are chosen among as those of an icon file are, PNG ones included.
TEST(ProgramIcons, ChoosesAmongTheGroupsImages) {
  Image png32(32, 32, 32);
  std::vector<uint32_t> green(32 * 32, 0xFF00FF00);
  Bytes file = Pe({{1, {}, {1, 2, 3}}},
                  {{1, Colour(0x111111)}, {2, Png(32, 32, green)}, {3, Colour(0x222222)}});
  Loaded r = LoadExe(file, "0");
  ASSERT_EQ(r.ok, 1) << r.error;
  EXPECT_EQ(r.colour, 0x00FF00u);
}

TEST(ProgramIcons, DamagedResourcesGiveTheirIds) {
  Bytes noImages(6, 0);
  Put16(noImages, 2, 1);
  Bytes cut = noImages;
  Put16(cut, 4, 3);  // three images counted, none there
  Bytes bad = Colour(1);
  Put32(bad, 0, 5000);  // a header longer than the image
  Bytes empty = Pe({}, {});
  struct Case {
    const char* what;
    Bytes file;
    int error;
  } cases[] = {
      {"no groups", empty, 5016},
      {"a group naming a missing image", Pe({{1, {}, {4}}}, {{1, Colour(1)}}), 5020},
      {"a group without images", Pe({{1, {}, {}, noImages}}, {}), 405},
      {"a group shorter than its count", Pe({{1, {}, {}, cut}}, {}), 405},
      {"an image that is no image", Pe({{1, {}, {1}}}, {{1, bad}}), 405},
      {"neither a program nor an icon", Bytes(200, 'x'), 5032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded r = LoadExe(c.file, "0");
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.error, c.error);
    EXPECT_NE(r.comment.find("program.exe"), std::string::npos);
  }
}

// Offsets that lead outside the resource section or the file: the group is simply not there.
TEST(ProgramIcons, ResourceOffsetsOutsideTheSection) {
  Bytes file = FourGroups();
  const size_t resources = 0x200;
  // The root's second entry (groups) points far beyond the section.
  Bytes beyond = file;
  Put32(beyond, resources + 16 + 8 + 4, 0x80000000u | 0x7FFFFF00u);
  Loaded r = LoadExe(beyond, "0");
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.error, 5016);
  // The section's data lies beyond the end of the file.
  Bytes moved = file;
  Put32(moved, 88 + 224 + 20, 0x7FFFFF00);
  r = LoadExe(moved, "0");
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.error, 5016);
  // Headers cut short are no program: the 16-bit reader then finds no NE header.
  r = LoadExe(Bytes(file.begin(), file.begin() + 140), "0");
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.error, 5034);
}

TEST(ProgramIcons, MissingFile) {
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 64);
  Texture t;
  int error = 0;
  EXPECT_EQ(loader.RILoadEXEIconIntoDX(&t, "/nonexistent/tool.exe", "0"), 0);
  EXPECT_TRUE(loader.RIGetError(&error));
  EXPECT_EQ(error, 5031);
}
