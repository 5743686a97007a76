#include "platform/sys/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratchfolder.h"

namespace fs = std::filesystem;
using platform::sys::KindOf;
using platform::sys::NativePath;
using platform::sys::PathKind;

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = systest::MakeScratchFolder("talvo_paths");
    fs::create_directories(root / "Worlds" / "Home");
    std::ofstream(root / "Worlds" / "Home" / "Wall.BMP") << "BM";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(PathsTest, ExactPathIsKept) {
  std::string p = (root / "Worlds" / "Home" / "Wall.BMP").string();
  EXPECT_EQ(NativePath(p), p);
}

TEST_F(PathsTest, BackslashesAndCaseAreResolved) {
  std::string stored = root.string() + "\\worlds\\HOME\\wall.bmp";
  EXPECT_EQ(NativePath(stored), (root / "Worlds" / "Home" / "Wall.BMP").string());
  EXPECT_EQ(KindOf(stored), PathKind::File);
  EXPECT_EQ(KindOf(root.string() + "/WORLDS"), PathKind::Folder);
}

TEST_F(PathsTest, MissingTailKeepsResolvedFolders) {
  std::string stored = root.string() + "\\worlds\\home\\new.rwq";
  EXPECT_EQ(NativePath(stored), (root / "Worlds" / "Home" / "new.rwq").string());
  EXPECT_EQ(KindOf(stored), PathKind::Missing);
}

TEST_F(PathsTest, OpenFileReadsThroughStoredForm) {
  FILE* f = platform::sys::OpenFile(root.string() + "\\WORLDS\\home\\WALL.bmp", "rb");
  ASSERT_NE(f, nullptr);
  char b[2];
  EXPECT_EQ(fread(b, 1, 2, f), 2u);
  fclose(f);
  EXPECT_EQ(platform::sys::OpenFile("", "rb"), nullptr);
}

// The root and the kernel's own file systems are mounted; folders, files and links inside one
// file system are not (a link to a mount point is followed: it names the drive).
TEST_F(PathsTest, MountPointsAreFoldersOfAnotherFileSystem) {
  fs::create_directory_symlink("/", root / "top");
  const struct {
    std::string path;
    bool mounted;
  } cases[] = {{"/", true},
               {(root / "top").string(), true},
               {root.string(), false},
               {(root / "Worlds").string(), false},
               {(root / "Worlds" / "Home" / "Wall.BMP").string(), false},
               {(root / "missing").string(), false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(platform::sys::IsMountPoint(c.path), c.mounted) << c.path;
  if (fs::exists("/proc/self")) EXPECT_TRUE(platform::sys::IsMountPoint("/proc"));
}
