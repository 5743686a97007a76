// Files that content names are read only when they are regular files of a bounded size: a device,
// a pipe, a folder or a link to one of them reads as unreadable at once.
#include "platform/sys/readfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "notafile.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

class ReadFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = systest::MakeScratchFolder("readfile");
    std::ofstream(dir / "plain.txt", std::ios::binary) << "plain text";
    fs::create_symlink(dir / "plain.txt", dir / "plain-link");
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

}  // namespace

TEST_F(ReadFileTest, ARegularFileReadsThroughALinkAndItsStoredForm) {
  for (const fs::path& path : {dir / "plain.txt", dir / "plain-link"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(platform::sys::IsReadableRegularFile(path.string()));
    std::vector<char> bytes;
    ASSERT_TRUE(platform::sys::ReadRegularFile(path.string(), &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "plain text");
    FILE* file = platform::sys::OpenRegularFile(path.string());
    ASSERT_NE(file, nullptr);
    char first[5] = "";
    EXPECT_EQ(std::fread(first, 1, 4, file), 4u);
    EXPECT_STREQ(first, "plai");
    std::fclose(file);
  }
  std::vector<char> bytes;
  EXPECT_TRUE(platform::sys::ReadRegularFile(dir.string() + "\\PLAIN.TXT", &bytes));
}

TEST_F(ReadFileTest, DevicesPipesAndFoldersAreRefusedAtOnce) {
  for (const systest::NotAFile& name : systest::MakeNotFiles(dir, ".txt"))
    systest::ExpectTurnedAwayPromptly(name, [&] {
      std::vector<char> bytes;
      const bool opened = platform::sys::OpenRegularFile(name.path) != nullptr;
      const bool notAFile = errno == EINVAL;
      return !opened && notAFile && !platform::sys::ReadRegularFile(name.path, &bytes) && bytes.empty() &&
             !platform::sys::IsReadableRegularFile(name.path);
    });
}

TEST_F(ReadFileTest, AFileOverTheBoundAndAMissingOneAreRefused) {
  std::vector<char> bytes;
  EXPECT_TRUE(platform::sys::ReadRegularFile((dir / "plain.txt").string(), &bytes, 10));
  EXPECT_FALSE(platform::sys::ReadRegularFile((dir / "plain.txt").string(), &bytes, 9));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(platform::sys::OpenRegularFile((dir / "plain.txt").string(), 9), nullptr);
  // A sparse file far larger than any content: refused before a byte is read.
  std::ofstream(dir / "huge.rvc").close();
  fs::resize_file(dir / "huge.rvc", platform::sys::kMostContentFileBytes + 1);
  EXPECT_EQ(platform::sys::OpenRegularFile((dir / "huge.rvc").string()), nullptr);
  EXPECT_EQ(errno, EFBIG);
  FILE* any = platform::sys::OpenRegularFile((dir / "huge.rvc").string(), platform::sys::kAnySize);
  EXPECT_NE(any, nullptr);
  if (any) std::fclose(any);
  EXPECT_FALSE(platform::sys::ReadRegularFile((dir / "missing").string(), &bytes));
  EXPECT_FALSE(platform::sys::ReadRegularFile("", &bytes));
  EXPECT_FALSE(platform::sys::IsReadableRegularFile((dir / "missing").string()));
}
