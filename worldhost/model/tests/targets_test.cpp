#include "worldhost/targets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../corekit/tests/desktopenv.h"
#include "picturekit/icon.h"
#include "support/enginehome.h"
#include "worldhost/item.h"

namespace fs = std::filesystem;

namespace {

const char* const kKinds[] = {"archive", "document", "drive", "film", "folder",
                              "picture", "program", "sound", "text", "web"};

class TargetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DesktopEnv::Get();  // ".talvotest" is a document type of the desktop, and nothing else is known
    const fs::path icons = whtest::MediaFolder() / "icons";
    fs::create_directories(icons);
    for (const char* kind : kKinds)
      fs::copy_file(fs::path(TALVO_BINARY_DIR) / "media" / "icons" / (std::string(kind) + ".ico"),
                    icons / (std::string(kind) + ".ico"), fs::copy_options::overwrite_existing);
  }
  void SetUp() override {
    dir = whtest::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    item.ITInitialise(-1);
    item.iconIndex[0] = '\0';
  }
  CRItem& ItemFor(const std::string& target) {
    item.ITInitialise(-1);
    item.iconIndex[0] = '\0';
    std::snprintf(item.target, sizeof item.target, "%s", target.c_str());
    return item;
  }
  std::string Runnable(const std::string& name) {
    const std::string path = whtest::WriteFile(dir / name, "#!/bin/sh\nexit 0\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  static std::string Own(const char* kind) { return (whtest::MediaFolder() / "icons" / kind).string() + ".ico"; }

  fs::path dir;
  CRItem item;
};

TEST_F(TargetsTest, DesktopEntriesAreFollowed) {
  const std::string tool = Runnable("tool");
  const std::string icon = whtest::WriteFile(dir / "tool.ico", whtest::ReadFile(Own("program")));
  const std::string entry = whtest::WriteFile(
      dir / "Tool.desktop",
      "[Desktop Entry]\nType=Application\nName=Tool\nComment=My tool\nExec=" + tool + " %f\nIcon=" + icon + "\n");
  ASSERT_EQ(RAPResolveShortcut(&ItemFor(entry)), 1);
  EXPECT_EQ(std::string(item.target), tool);
  EXPECT_STREQ(item.name, "My tool");
  EXPECT_EQ(std::string(item.pictureFile), icon);
  EXPECT_STREQ(item.iconIndex, "0");
  EXPECT_EQ(std::string(item.workingFolder), dir.string() + "/");

  // A theme's icon is no file: the item gets the icon of what the entry opens.
  const std::string themed = whtest::WriteFile(
      dir / "Themed.desktop", "[Desktop Entry]\nType=Application\nName=T\nExec=" + tool + "\nIcon=utilities-terminal\n");
  ASSERT_EQ(RAPResolveShortcut(&ItemFor(themed)), 1);
  EXPECT_STREQ(item.pictureFile, "");
  ASSERT_EQ(RAPFindIconForTarget(&item), 1);
  EXPECT_EQ(std::string(item.pictureFile), Own("program"));

  const std::string address =
      whtest::WriteFile(dir / "Site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org/\n");
  ItemFor(address);
  std::snprintf(item.workingFolder, sizeof item.workingFolder, "/kept/");
  ASSERT_EQ(RAPResolveShortcut(&item), 1);
  EXPECT_STREQ(item.target, "https://example.org/");
  EXPECT_STREQ(item.workingFolder, "/kept/") << "an address has no folder";
}

// A symbolic link is the user's own: whatever it points at, or if it points nowhere, it stays.
TEST_F(TargetsTest, SymbolicLinksStayAsTheyAre) {
  fs::create_symlink(Runnable("tool"), dir / "tool-link");
  fs::create_symlink(dir / "gone", dir / "broken");
  for (const fs::path& link : {dir / "tool-link", dir / "broken"}) {
    SCOPED_TRACE(link);
    ItemFor(link.string());
    std::snprintf(item.workingFolder, sizeof item.workingFolder, "/kept/");
    EXPECT_EQ(RAPResolveShortcut(&item), 1);
    EXPECT_EQ(std::string(item.target), link.string());
    EXPECT_STREQ(item.workingFolder, "/kept/");
  }
}

TEST_F(TargetsTest, LinksThatCannotBeFollowedLeaveTheItemAlone) {
  whtest::WriteFile(dir / "Bad.desktop", "not an entry\n");
  for (const std::string& target : {std::string("C:\\Links\\Editor.LNK"), (dir / "Bad.desktop").string(),
                                    (dir / "Missing.desktop").string()}) {
    SCOPED_TRACE(target);
    ItemFor(target);
    std::snprintf(item.workingFolder, sizeof item.workingFolder, "/kept/");
    EXPECT_EQ(RAPResolveShortcut(&item), 0);
    EXPECT_EQ(std::string(item.target), target);
    EXPECT_STREQ(item.workingFolder, "/kept/");
  }
  const std::string plain = whtest::WriteFile(dir / "plain.txt", "x");
  EXPECT_EQ(RAPResolveShortcut(&ItemFor(plain)), 1) << "nothing to follow";
  EXPECT_EQ(std::string(item.target), plain);
}

TEST_F(TargetsTest, IconsByTarget) {
  fs::create_directories(dir / "Folder");
  const std::string script = Runnable("run");
  struct Case {
    std::string target;
    std::string picture;  // "" with result 0: no icon chosen
    const char* index;
  };
  const Case cases[] = {
      {"/apps/setup.exe", "/apps/setup.exe", "0"},
      {"/apps/Panel.CPL", "/apps/Panel.CPL", "0"},
      {"/apps/star.ico", "/apps/star.ico", "0"},
      {"/pics/photo.bmp", "/pics/photo.bmp", ""},
      {(dir / "Folder").string(), Own("folder"), "0"},
      {"D:\\", Own("drive"), "0"},
      {"https://example.org/", Own("web"), "0"},
      {script, Own("program"), "0"},
      {"/docs/notes.talvotest", Own("document"), "0"},  // the desktop's icon is a theme's
      {"/docs/unknown.zzqx", Own("document"), "0"},  // a kind nobody knows: the default icon
      {"/docs/no-ending", Own("document"), "0"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(RAPFindIconForTarget(&ItemFor(c.target)), c.picture.empty() ? 0 : 1);
    EXPECT_EQ(std::string(item.pictureFile), c.picture);
    EXPECT_STREQ(item.iconIndex, c.index);
  }
  ItemFor("/apps/setup.exe");
  std::snprintf(item.pictureFile, sizeof item.pictureFile, "/own.bmp");
  EXPECT_EQ(RAPFindIconForTarget(&item), 0) << "an item with a picture keeps it";
  EXPECT_STREQ(item.pictureFile, "/own.bmp");
}

TEST_F(TargetsTest, OwnIconsLoadAsTextures) {
  struct Texture : D3DRMIMAGE {
    Texture() : D3DRMIMAGE{} {}
    ~Texture() {
      std::free(buffer1);
      std::free(palette);
    }
  };
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 64);
  for (const char* kind : kKinds) {
    Texture texture;
    EXPECT_EQ(loader.RILoadICOIconIntoDX(&texture, Own(kind).c_str()), 1) << kind;
    EXPECT_EQ(texture.width, 32) << kind;
  }
}

}  // namespace
