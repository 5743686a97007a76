// The desktop's icons as files the texture loader reads, in a home of the test's own: a folder, a
// mount point and a file by its ending take the theme's pictures; a type the theme has no picture
// for takes the icon of the application it opens with; drawings are rendered first. Every icon
// made is a 48-pixel .ico in the user's own icon folder.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <string>

#include "common/desktopicons.h"
#include "fakemaster.h"
#include "iconfiles.h"
#include "picturekit/icon.h"
#include "platform/sys/desktop.h"
#include "pktest.h"
#include "platform/ui/harness.h"
#include "scopedenv.h"

namespace {

using testsupport::WriteAll;
namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFF0000;
constexpr char kUpdateMime[] = "/usr/bin/update-mime-database";
constexpr char kRedSquare[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
    "<rect width=\"16\" height=\"16\" fill=\"#ff0000\"/></svg>";

struct Loaded {
  bool ok = false;
  int width = 0;
  uint32_t middle = 0;
};

// An icon file as the engine's texture loader reads it.
Loaded Load(const std::string& file) {
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 256);
  loader.MGSetRGBConversion(1);
  loader.MGSetBGRSwapping(1);
  icontest::Texture texture;
  Loaded loaded;
  loaded.ok = loader.RILoadICOIconIntoDX(&texture, file.c_str()) == 1;
  if (!loaded.ok) return loaded;
  loaded.width = texture.width;
  loaded.middle = icontest::ColourAt(texture, texture.width / 2, texture.height / 2);
  return loaded;
}

class DesktopIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::OffscreenApplication();
    env.Set("HOME", home.Path());
    env.Set("XDG_DATA_HOME", home / "data");
    env.Set("XDG_CONFIG_HOME", home / "config");
  }
  // The file is one the icon folder made, and the loader reads it at the icon size.
  void ExpectMade(const std::string& file, const std::string& name) {
    EXPECT_EQ(file, common::ThemeIconFolder() + "/" + name);
    EXPECT_EQ(file.rfind(home / "data/talvo3d/icons/", 0), 0u) << file;
    const Loaded loaded = Load(file);
    EXPECT_TRUE(loaded.ok) << file;
    EXPECT_EQ(loaded.width, common::kThemeIconSize) << file;
  }

  testsupport::TempFolder home, folder;
  testsupport::ScopedEnv env;
};

TEST_F(DesktopIconsTest, KindsTakeTheThemesPictures) {
  WriteAll(folder / "notes.txt", "notes");
  WriteAll(folder / "README", "no ending");
  WriteAll(folder / "odd.zzqqxx", "an ending nobody knows");
  fs::create_directory(folder / "sub");
  ExpectMade(common::KindIconFile(folder / "sub"), "inode-directory.ico");
  ExpectMade(common::KindIconFile("/"), "inode-mount-point.ico");
  ExpectMade(common::KindIconFile(folder / "notes.txt"), "text-plain.ico");
  EXPECT_EQ(common::KindIconFile(folder / "README"), "");
  EXPECT_EQ(common::KindIconFile(folder / "odd.zzqqxx"), "");
  // Made once, then reused as it is.
  const std::string made = common::KindIconFile(folder / "notes.txt");
  WriteAll(made, "kept");
  EXPECT_EQ(common::KindIconFile(folder / "notes.txt"), made);
  EXPECT_EQ(testsupport::ReadAll(made), "kept");
}

// A content type of the user's own, "x-talvo/test" for ".talvotest": no theme has a picture for it,
// so its icon is that of the user's default application for it.
TEST_F(DesktopIconsTest, ATypeWithoutAPictureTakesItsApplicationsIcon) {
  WriteAll(home / "data/mime/packages/talvo-test.xml",
           "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
           "<mime-type type=\"x-talvo/test\"><glob pattern=\"*.talvotest\"/></mime-type></mime-info>\n");
  if (!fs::exists(kUpdateMime)) GTEST_SKIP() << "shared-mime-info is not installed";
  ASSERT_TRUE(pktest::Run({kUpdateMime, home / "data/mime"}));
  QImage green(32, 32, QImage::Format_ARGB32);
  green.fill(QColor(0, 0xFF, 0));
  ASSERT_TRUE(green.save(QString::fromStdString(folder / "viewer.png")));
  WriteAll(home / "data/applications/talvo-test-viewer.desktop",
           "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/true %f\nMimeType=x-talvo/test;\nIcon=" +
               folder / "viewer.png" + "\n");
  WriteAll(home / "config/mimeapps.list", "[Default Applications]\nx-talvo/test=talvo-test-viewer.desktop\n");
  WriteAll(folder / "scene.talvotest", "");
  std::string typeIcon;
  if (!platform::sys::IconForEnding(".talvotest", typeIcon))
    GTEST_SKIP() << "the desktop's type database was read before this test's home was set";
  EXPECT_EQ(typeIcon, "x-talvo-test");
  const std::string file = common::KindIconFile(folder / "scene.talvotest");
  ASSERT_NE(file, "");
  const Loaded loaded = Load(file);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.middle, 0x00FF00u);
}

// Drawings need Qt's SVG plug-ins: a drawing's path and a theme name that only a drawing carries.
TEST_F(DesktopIconsTest, DrawingsAreRenderedFirst) {
  WriteAll(folder / "square.svg", kRedSquare);
  WriteAll(home / "data/icons/hicolor/scalable/apps/talvo-test-square.svg", kRedSquare);
  for (const std::string& location : {folder / "square.svg", std::string("talvo-test-square")}) {
    SCOPED_TRACE(location);
    const std::string file = common::IconFileFor(location);
    ASSERT_NE(file, "");
    const Loaded loaded = Load(file);
    EXPECT_EQ(loaded.width, common::kThemeIconSize);
    EXPECT_EQ(loaded.middle, kRed);
  }
  EXPECT_EQ(common::IconFileFor("talvo-test-no-such-icon"), "");
  EXPECT_EQ(common::IconFileFor(folder / "missing.svg"), "");
}

TEST_F(DesktopIconsTest, TheLoadersOwnFilesStayAsTheyAre) {
  for (const std::string file : {"/m/a.ico", "/m/b.BMP", "/m/c.exe", "/m/d.dll"})
    EXPECT_EQ(common::IconFileFor(file), file);
  EXPECT_EQ(common::IconFileFor(""), "");
  EXPECT_EQ(common::OwnIconFile("no-such.ico"), "");
  EXPECT_TRUE(Load(common::OwnIconFile("folder.ico")).ok);
}

}  // namespace
