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

// The size seen at the open bounds nothing: a file that grows afterwards, and one of /proc that
// says it is empty and never ends, give a read error once the reader reaches past the bound.
TEST_F(ReadFileTest, ReadsEndInAnErrorPastTheBoundWhateverTheOpenSaw) {
  const fs::path growing = dir / "growing.rvc";
  std::ofstream(growing, std::ios::binary) << "small";
  FILE* file = platform::sys::OpenRegularFile(growing.string(), 64);
  ASSERT_NE(file, nullptr);
  std::ofstream(growing, std::ios::binary | std::ios::app) << std::string(1000, 'x');
  char buffer[4096];
  std::size_t read = 0;
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) read += n;
  EXPECT_TRUE(std::ferror(file));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_LE(read, 64u);
  std::fclose(file);

  const systest::NotAFile endless{"a file of /proc", "/proc/self/pagemap"};
  systest::ExpectTurnedAwayPromptly(endless, [&] {
    constexpr std::uint64_t kBound = 1 << 20;
    FILE* proc = platform::sys::OpenRegularFile(endless.path, kBound);
    if (!proc) return false;
    std::uint64_t got = 0;
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, proc)) > 0;) got += n;
    const bool refused = std::ferror(proc) && got <= kBound;
    std::fclose(proc);
    std::vector<char> bytes;
    return refused && !platform::sys::ReadRegularFile(endless.path, &bytes, kBound) && errno == EFBIG;
  });
}

// A file there is no memory for is refused like any unreadable one: the reader never aborts.
TEST_F(ReadFileTest, AFileThereIsNoMemoryForIsRefused) {
  const fs::path big = dir / "big.rkp";
  std::ofstream(big).close();
  fs::resize_file(big, std::uint64_t{128} << 20);
  const auto readUnderACap = [&] {
    // Room for the test itself and little more: far less than the file.
    systest::CapMemoryAtUsePlus(rlim_t{32} << 20);
    std::vector<char> bytes;
    const bool read = platform::sys::ReadRegularFile(big.string(), &bytes);
    return !read && errno == ENOMEM && bytes.empty();
  };
  EXPECT_EXIT(_exit(readUnderACap() ? 0 : 1), testing::ExitedWithCode(0), "");
}
