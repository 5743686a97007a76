// The icon picker, driven off screen by control id, in a home of the test's own: icon files and
// programs built as bytes and made by others show one row per icon in position order, row k being
// the icon the texture loader takes for index k; files without icons list nothing; desktop entries
// and documents show the desktop's icons; an empty source opens on the system's icon library;
// a chosen icon far down is scrolled to; Browse and Cancel.
#include <gtest/gtest.h>

#include <QListWidget>
#include <filesystem>
#include <string>

#include "common/desktopicons.h"
#include "common/iconextra.h"
#include "common/iconselect.h"
#include "fakemaster.h"
#include "iconfiles.h"
#include "picturekit/icon.h"
#include "pktest.h"
#include "platform/ui/harness.h"
#include "scopedenv.h"

namespace {

using namespace icontest;
using testsupport::WriteAll;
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

// The picture the texture loader makes of a file's icon at an index, as red, green, blue, alpha
// pixels top row first (alpha 255 where the icon shows); empty when it cannot load it.
QImage LoaderPicture(const std::string& file, int index) {
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 256);
  loader.MGSetRGBConversion(1);
  loader.MGSetBGRSwapping(1);
  Texture texture;
  const bool ok = file.ends_with(".ico")
                      ? loader.RILoadICOIconIntoDX(&texture, file.c_str())
                      : loader.RILoadEXEIconIntoDX(&texture, file.c_str(), std::to_string(index).c_str());
  if (!ok) return {};
  QImage picture(texture.width, texture.height, QImage::Format_RGBA8888);
  for (int y = 0; y < texture.height; ++y)
    for (int x = 0; x < texture.width; ++x) {
      uint8_t alpha = 0;
      const uint32_t rgb = ColourAt(texture, x, y, &alpha);
      picture.setPixel(x, y, qRgba(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha));
    }
  return picture;
}

// The picker's picture and the loader's show the same colours wherever the icon is opaque. false
// when the two chose images of different sizes (the pickers take the one nearest 32 pixels).
bool ExpectAlike(const QImage& row, const QImage& loaded) {
  EXPECT_FALSE(loaded.isNull());
  if (loaded.isNull() || row.size() != loaded.size()) return false;
  int differing = 0;
  for (int y = 0; y < row.height(); ++y)
    for (int x = 0; x < row.width(); ++x)
      if (qAlpha(row.pixel(x, y)) == 255 && (row.pixel(x, y) & 0xFFFFFF) != (loaded.pixel(x, y) & 0xFFFFFF))
        ++differing;
  EXPECT_EQ(differing, 0);
  return true;
}

// What the picker hands back: its file ("" when none) and icon index.
std::pair<std::string, int> Answer(const S& picker) {
  char file[261] = {};
  int index = -1;
  picker.ISGetSourceFile(file);
  picker.ISGetIconIndex(index);
  return {file, index};
}

class IconSelectTest : public ::testing::Test {
 protected:
  IconSelectTest() {
    platform::ui::OffscreenApplication();
    env.Set("HOME", home.Path());
    env.Set("XDG_DATA_HOME", home / "data");
    env.Set("XDG_CONFIG_HOME", home / "config");
  }
  std::string ThreeGroups() {
    return dir.Write("three.dll", Pe({{4, {}, {1}}, {2, {}, {2}}, {9, {}, {3}}},
                                     {{1, Colour(0xFF0000)}, {2, Colour(0x00FF00)}, {3, Colour(0x0000FF)}}));
  }
  // A text file of the test's home.
  std::string Write(const std::string& name, const std::string& text) {
    WriteAll(home / name, text);
    return home / name;
  }

  testsupport::TempFolder home;
  testsupport::ScopedEnv env;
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
  for (const std::string& file :
       {dir.Write("cut.exe", truncated), Write("README", "hi"), dir.Write("bad.ico", {0, 0, 1, 0, 9}),
        Write("odd.zzqqxx", "hi"), Write("plain.desktop", "[Desktop Entry]\nType=Link\nName=x\n"),
        Write("gone.desktop", "[Desktop Entry]\nType=Application\nName=x\nIcon=talvo-no-such-icon\n")}) {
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
  EXPECT_EQ(seams.files.asked[0].filters.size(), 7u);
  EXPECT_EQ(seams.files.asked[0].filters[5].patterns, "*.desktop");

  ASSERT_TRUE(d.Click(CIconExtra::kSelectIcon));
  options.IEGetTextureFile(file);
  options.IEGetIconIndexText(index);
  EXPECT_EQ(std::string(file), pe);
  EXPECT_STREQ(index, "2");
  EXPECT_TRUE(runs.LeftOpen().empty());
}

// An empty source opens on the system's own icon library, whose rows are the icons the texture
// loader takes for each index.
TEST_F(IconSelectTest, AnEmptySourceOpensOnTheSystemsIconLibrary) {
  S picker;
  picker.ISInitialise();
  picker.ISSetSourceFile("");
  picker.ISSetIconIndex(6);
  picker.Open();
  Driver d(picker);
  const std::string library = common::OwnIconFile(S::kDefaultSource);
  ASSERT_NE(library, "");
  EXPECT_EQ(d.Text(S::kSource), library);
  EXPECT_EQ(d.CurSel(S::kIcons), 0);
  const std::vector<QImage> rows = S::ReadIcons(library);
  ASSERT_EQ(d.Count(S::kIcons), 10);
  ASSERT_EQ(rows.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(ExpectAlike(rows[k], LoaderPicture(library, k)));
  }
  d.Click(IDOK);
  EXPECT_EQ(Answer(picker), (std::pair<std::string, int>(library, 0)));
}

// Icon files and program stubs made by others: each row is the icon the loader takes at its index
// (the same picture where both chose an image of one size), a program has no icon past its last
// row; damaged icon files list nothing, exactly when the loader refuses them.
TEST_F(IconSelectTest, RowsOfRealFilesAreWhatTheLoaderTakes) {
  std::vector<std::string> files;
  if (auto nsis = pktest::PackageFiles("nsis-common")) {
    for (const std::string& f : *nsis) {
      if (f.ends_with(".ico")) files.push_back(f);
      // The stubs carry no ending; the picker goes by it.
      if (f.find("/Stubs/") != std::string::npos && !std::filesystem::is_directory(f) &&
          std::filesystem::path(f).filename() != "uninst") {
        const std::string copy = dir.Path() + "/" + std::filesystem::path(f).filename().string() + ".exe";
        std::filesystem::copy_file(f, copy);
        files.push_back(copy);
      }
    }
  }
  int damaged = 0;
  if (auto pixbuf = pktest::PackageFiles("gdk-pixbuf-tests"))
    for (const std::string& f : *pixbuf)
      if (f.ends_with(".ico")) files.push_back(f), ++damaged;
  if (files.size() == static_cast<size_t>(damaged)) GTEST_SKIP() << "nsis-common is not installed";
  int refused = 0, compared = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    S picker;
    picker.ISInitialise();
    picker.ISSetSourceFile(file.c_str());
    picker.Open();
    Driver d(picker);
    const std::vector<QImage> rows = S::ReadIcons(file);
    ASSERT_EQ(d.Count(S::kIcons), static_cast<int>(rows.size()));
    if (rows.empty()) {
      EXPECT_TRUE(LoaderPicture(file, 0).isNull());
      ++refused;
    }
    for (size_t k = 0; k < rows.size(); ++k) compared += ExpectAlike(rows[k], LoaderPicture(file, static_cast<int>(k)));
    if (file.ends_with(".exe")) EXPECT_TRUE(LoaderPicture(file, static_cast<int>(rows.size())).isNull());
    picker.EndDialog(IDCANCEL);
  }
  EXPECT_GT(compared, 10);
  if (damaged) EXPECT_GE(refused, 4);
}

// Programs and documents of this system: a desktop entry shows its Icon=, a document the icon of
// its type, a drawing rendered; OK hands back the icon file the loader reads, at index 0.
TEST_F(IconSelectTest, DesktopEntriesAndDocumentsShowTheDesktopsIcons) {
  WriteAll(home / "square.svg",
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
           "<rect width=\"16\" height=\"16\" fill=\"#0000ff\"/></svg>");
  const struct {
    std::string source, made;
    uint32_t colour = 0;  // checked when not 0
  } cases[] = {
      {Write("tools.desktop", "[Desktop Entry]\nType=Application\nName=Tools\nExec=/bin/true\n"
                                  "Icon=utilities-terminal\n"),
       "utilities-terminal.ico"},
      {Write("notes.txt", "notes"), "text-plain.ico"},
      {Write("drawn.desktop", "[Desktop Entry]\nType=Application\nName=D\nExec=/bin/true\nIcon=" +
                                      home / "square.svg" + "\n"),
       "file_" + (home / "square.svg").substr(1) + ".ico", 0x0000FF},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.source);
    for (char& ch : c.made)
      if (ch == '/') ch = '_';
    S picker;
    picker.ISInitialise();
    picker.ISSetSourceFile(c.source.c_str());
    picker.ISSetIconIndex(3);
    picker.Open();
    Driver d(picker);
    ASSERT_EQ(d.Count(S::kIcons), 1);
    EXPECT_EQ(d.Text(S::kSource), c.source);
    if (c.colour) EXPECT_EQ(RowColour(d, 0), c.colour);
    EXPECT_EQ(d.CurSel(S::kIcons), 0);
    d.Click(IDOK);
    const auto [file, index] = Answer(picker);
    EXPECT_EQ(file, common::ThemeIconFolder() + "/" + c.made);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(ExpectAlike(S::ReadIcons(c.source)[0], LoaderPicture(file, 0)));
  }
}

// A chosen icon far down the list is scrolled into view when the picker opens.
TEST_F(IconSelectTest, AChosenIndexOf30IsScrolledTo) {
  std::vector<PeGroup> groups;
  std::vector<PeIcon> icons;
  for (int k = 0; k < 90; ++k) {
    groups.push_back({k + 1, {}, {k + 1}});
    icons.push_back({k + 1, Colour(0x010000u * (k + 1))});
  }
  const std::string file = dir.Write("many.dll", Pe(groups, icons));
  for (const int index : {30, 0}) {
    SCOPED_TRACE(index);
    S picker;
    picker.ISInitialise();
    picker.ISSetSourceFile(file.c_str());
    picker.ISSetIconIndex(index);
    picker.Open();
    Driver d(picker);
    auto* list = qobject_cast<QListWidget*>(d.Find(S::kIcons));
    ASSERT_EQ(list->count(), 90);
    EXPECT_EQ(list->currentRow(), index);
    ASSERT_FALSE(list->viewport()->rect().contains(list->visualItemRect(list->item(89))))
        << "the list must be longer than its window for this test";
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(index))));
    EXPECT_EQ(RowColour(d, index), 0x010000u * (index + 1));
    picker.EndDialog(IDCANCEL);
  }
}

}  // namespace
