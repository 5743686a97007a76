// The wallpaper goes where the running desktop takes it: GNOME, Cinnamon and MATE through their
// settings (here a memory store with schemas of the tests' own), KDE Plasma and Xfce through their
// programs (here scripts that note what they were asked).
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sys/desktop.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;
using namespace platform::sys;

namespace {

TEST(Wallpaper, TheRunningDesktopIsKnownByItsFirstKnownName) {
  const struct {
    const char* current;
    DesktopKind kind;
  } cases[] = {
      {"GNOME", DesktopKind::Gnome},       {"ubuntu:GNOME", DesktopKind::Gnome}, {"Unity:Unity7:ubuntu", DesktopKind::Gnome},
      {"KDE", DesktopKind::Plasma},        {"XFCE", DesktopKind::Xfce},          {"MATE", DesktopKind::Mate},
      {"X-Cinnamon", DesktopKind::Cinnamon}, {"Budgie:GNOME", DesktopKind::Gnome}, {"LXQt", DesktopKind::Other},
      {"", DesktopKind::Other},            {"::", DesktopKind::Other},           {"GNOMEX", DesktopKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopKindOf(c.current), c.kind) << c.current;
}

class SetWallpaper : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = systest::MakeScratchFolder("talvo_wallpaper");
    fs::create_directories(folder / "schemas");
    fs::create_directories(folder / "bin");
    Write(folder / "schemas/test.gschema.xml", R"(<schemalist>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>''</default></key>
    <key name="picture-uri-dark" type="s"><default>''</default></key>
  </schema>
  <schema id="org.cinnamon.desktop.background" path="/org/cinnamon/desktop/background/">
    <key name="picture-uri" type="s"><default>''</default></key>
  </schema>
  <schema id="org.mate.background" path="/org/mate/desktop/background/">
    <key name="picture-filename" type="s"><default>''</default></key>
  </schema>
</schemalist>
)");
    const std::string compile = "glib-compile-schemas " + (folder / "schemas").string();
    ASSERT_EQ(std::system(compile.c_str()), 0);
    // Before the first use of the settings in this process, which fixes store and schemas.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("GSETTINGS_SCHEMA_DIR", (folder / "schemas").c_str(), 1);
    const std::string log = (folder / "asked").string();
    Write(folder / "bin/plasma-apply-wallpaperimage", "#!/bin/sh\necho \"plasma $*\" >>" + log + "\n");
    Write(folder / "bin/xfconf-query",
          "#!/bin/sh\nif [ \"$3\" = -l ]; then\n  printf '%s\\n' /backdrop/screen0/monitor0/workspace0/last-image "
          "/backdrop/screen0/monitorHDMI-1/workspace1/last-image /backdrop/screen0/monitor0/workspace0/image-style\n"
          "  exit 0\nfi\necho \"xfconf $*\" >>" + log + "\n");
    for (const char* tool : {"plasma-apply-wallpaperimage", "xfconf-query"})
      fs::permissions(folder / "bin" / tool, fs::perms::owner_all);
    setenv("PATH", ((folder / "bin").string() + ":" + getenv("PATH")).c_str(), 1);
  }
  static void TearDownTestSuite() { systest::RemoveScratchFolder(folder); }
  void TearDown() override {
    unsetenv("XDG_CURRENT_DESKTOP");
    fs::remove(folder / "asked");
  }

  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Asked() {
    std::ifstream in(folder / "asked");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string Setting(const char* schema, const char* key) {
    GSettings* settings = g_settings_new(schema);
    gchar* value = g_settings_get_string(settings, key);
    std::string out = value;
    g_free(value);
    g_object_unref(settings);
    return out;
  }
  static bool SetOn(const char* desktop, const std::string& picture) {
    setenv("XDG_CURRENT_DESKTOP", desktop, 1);
    return SetDesktopWallpaper(picture);
  }

  static inline fs::path folder;
};

TEST_F(SetWallpaper, EachDesktopTakesItItsOwnWay) {
  EXPECT_TRUE(SetOn("ubuntu:GNOME", "/home/u/a b.bmp"));
  EXPECT_EQ(Setting("org.gnome.desktop.background", "picture-uri"), "file:///home/u/a%20b.bmp");
  EXPECT_EQ(Setting("org.gnome.desktop.background", "picture-uri-dark"), "file:///home/u/a%20b.bmp");

  EXPECT_TRUE(SetOn("X-Cinnamon", "/home/u/c.bmp"));
  EXPECT_EQ(Setting("org.cinnamon.desktop.background", "picture-uri"), "file:///home/u/c.bmp");

  EXPECT_TRUE(SetOn("MATE", "/home/u/m.bmp"));
  EXPECT_EQ(Setting("org.mate.background", "picture-filename"), "/home/u/m.bmp");

  EXPECT_TRUE(SetOn("KDE", "/home/u/k.bmp"));
  EXPECT_EQ(Asked(), "plasma /home/u/k.bmp\n");
  fs::remove(folder / "asked");

  // Every monitor and workspace of Xfce, and nothing else of its desktop.
  EXPECT_TRUE(SetOn("XFCE", "/home/u/x.bmp"));
  EXPECT_EQ(Asked(),
            "xfconf -c xfce4-desktop -p /backdrop/screen0/monitor0/workspace0/last-image -s /home/u/x.bmp\n"
            "xfconf -c xfce4-desktop -p /backdrop/screen0/monitorHDMI-1/workspace1/last-image -s /home/u/x.bmp\n");
  // None of them touched GNOME's setting.
  EXPECT_EQ(Setting("org.gnome.desktop.background", "picture-uri"), "file:///home/u/a%20b.bmp");
}

TEST_F(SetWallpaper, AMissingToolOrPictureIsAFailure) {
  EXPECT_FALSE(SetOn("GNOME", ""));
  const std::string path = getenv("PATH");
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(SetOn("KDE", "/home/u/k.bmp"));
  EXPECT_FALSE(SetOn("XFCE", "/home/u/x.bmp"));
  setenv("PATH", path.c_str(), 1);
}

}  // namespace
