// The icon picker, driven off screen by control id, on icon files and programs built as bytes:
// one row per icon in position order, empty lists for files without icons, Browse and Cancel.
#include <gtest/gtest.h>

#include <QListWidget>
#include <string>

#include "common/iconextra.h"
#include "common/iconselect.h"
#include "iconfiles.h"
#include "pktest.h"
#include "platform/ui/harness.h"

namespace {

using namespace icontest;
using platform::ui::Driver;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;
using S = CIconSelect;

Bytes Colour(uint32_t rgb) {
  Image im(32, 32, 4);
  im.table.assign(16, rgb);
  return Bitmap(im);
}

// The red, green, blue in the middle of a row's icon.
uint32_t RowColour(Driver& d, int row) {
  auto* list = qobject_cast<QListWidget*>(d.Find(S::kIcons));
  const QImage image = list->item(row)->icon().pixmap(S::kIconSide).toImage();
  return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

class IconSelectTest : public ::testing::Test {
 protected:
  IconSelectTest() { platform::ui::OffscreenApplication(); }
  std::string ThreeGroups() {
    return dir.Write("three.dll", Pe({{4, {}, {1}}, {2, {}, {2}}, {9, {}, {3}}},
                                     {{1, Colour(0xFF0000)}, {2, Colour(0x00FF00)}, {3, Colour(0x0000FF)}}));
  }
  pktest::TempDir dir;
  platform::ui::TestSeams seams;
};

TEST_F(IconSelectTest, OneRowPerIconInPositionOrder) {
  const std::string pe = ThreeGroups();
  const std::string ne = dir.Write("old.exe", Ne({{1, Colour(0xFF0000)}, {2, Colour(0x00FF00)}}));
  const std::string ico = dir.Write("one.ico", Ico({Colour(0x0000FF), Colour(0xFF0000)}));
  const struct {
    std::string file;
    std::vector<uint32_t> colours;
  } cases[] = {{pe, {0xFF0000, 0x00FF00, 0x0000FF}}, {ne, {0xFF0000, 0x00FF00}}, {ico, {0x0000FF}}};
  for (const auto& c : cases) {
    S picker;
    picker.ISInitialise();
    picker.ISSetSourceFile(c.file.c_str());
    picker.ISSetIconIndex(1);
    picker.Open();
    Driver d(picker);
    ASSERT_EQ(d.Count(S::kIcons), static_cast<int>(c.colours.size())) << c.file;
    for (size_t k = 0; k < c.colours.size(); ++k) EXPECT_EQ(RowColour(d, k), c.colours[k]) << c.file << " row " << k;
    EXPECT_TRUE(d.Enabled(IDOK));
    picker.EndDialog(IDCANCEL);
  }
}

TEST_F(IconSelectTest, FilesWithoutIconsListNothingAndOfferNoOK) {
  Bytes truncated = Pe({{1, {}, {1}}}, {{1, Colour(0xFF0000)}});
  truncated.resize(truncated.size() / 3);
  for (const std::string& file : {dir.Write("cut.exe", truncated), dir.Write("note.txt", {'h', 'i'}),
                                  dir.Write("bad.ico", {0, 0, 1, 0, 9}), std::string()}) {
    S picker;
    picker.ISInitialise();
    picker.ISSetSourceFile(file.c_str());
    picker.ISSetIconIndex(4);
    picker.Open();
    Driver d(picker);
    EXPECT_EQ(d.Count(S::kIcons), 0) << file;
    EXPECT_FALSE(d.Click(IDOK)) << file;
    int index = 0;
    picker.ISGetIconIndex(index);
    EXPECT_EQ(index, 4);
    picker.EndDialog(IDCANCEL);
  }
}

TEST_F(IconSelectTest, TextureOptionsTakeTheChosenIconOnOKOnly) {
  const std::string pe = ThreeGroups();
  CIconExtra options;
  options.IEInitialise();
  options.IESetTextureFile("/m/old.ico");
  options.IESetDefaultIconIndex(0);
  options.IESetIconIndex(5);
  seams.files.Answer(pe).Answer(pe);
  platform::ui::ScriptedRuns runs;
  runs.Then([](Driver& p) {
    ASSERT_TRUE(p.Click(S::kBrowse));
    EXPECT_EQ(p.Count(S::kIcons), 3);
    EXPECT_EQ(p.CurSel(S::kIcons), 0);  // Browse starts on the first icon
    p.Click(IDCANCEL);
  });
  runs.Then([](Driver& p) {
    ASSERT_TRUE(p.Click(S::kBrowse));
    p.Select(S::kIcons, 2);
    p.Click(IDOK);
  });
  options.Open();
  Driver d(options);
  ASSERT_TRUE(d.Click(CIconExtra::kSelectIcon));
  char file[261] = {}, index[17] = {};
  options.IEGetTextureFile(file);
  options.IEGetIconIndexText(index);
  EXPECT_STREQ(file, "/m/old.ico");
  EXPECT_STREQ(index, "5");
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].title, "Select a file containing Windows icons");
  EXPECT_EQ(seams.files.asked[0].filters.size(), 5u);

  ASSERT_TRUE(d.Click(CIconExtra::kSelectIcon));
  options.IEGetTextureFile(file);
  options.IEGetIconIndexText(index);
  EXPECT_EQ(std::string(file), pe);
  EXPECT_STREQ(index, "2");
  EXPECT_TRUE(runs.LeftOpen().empty());
}

}  // namespace
