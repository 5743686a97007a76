// Files that content names are read only when they are regular files of a bounded size: a device,
// a pipe, a folder or a link to one of them reads as unreadable at once.
#include "platform/sys/readfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "notafile.h"

namespace fs = std::filesystem;

namespace {

class ReadFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("readfile_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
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
      const fs::path path(name.path);
      const int folder = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const bool openedAt = platform::sys::OpenRegularAt(folder, path.filename().c_str()) >= 0;
      close(folder);
      return !opened && notAFile && !openedAt && !platform::sys::ReadRegularFile(name.path, &bytes) &&
             bytes.empty() && !platform::sys::IsReadableRegularFile(name.path);
    });
}

// Opened in its folder, a name is read only as the regular file it is itself, never through a link.
TEST_F(ReadFileTest, InItsFolderARegularFileIsReadAndALinkRefused) {
  const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const int plain = platform::sys::OpenRegularAt(folder, "plain.txt");
  ASSERT_GE(plain, 0);
  std::vector<char> bytes;
  EXPECT_TRUE(platform::sys::ReadOpenFile(plain, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "plain text");
  EXPECT_EQ(lseek(plain, 0, SEEK_SET), 0);
  EXPECT_FALSE(platform::sys::ReadOpenFile(plain, &bytes, 9)) << "past its bound";
  EXPECT_EQ(errno, EFBIG);
  EXPECT_TRUE(bytes.empty());
  close(plain);
  EXPECT_LT(platform::sys::OpenRegularAt(folder, "plain-link"), 0);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_LT(platform::sys::OpenRegularAt(folder, "plain.txt", 9), 0);
  EXPECT_EQ(errno, EFBIG);
  close(folder);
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
