#include "platform/sys/replacefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("replacefile_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  size_t Entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  fs::path dir;
};

}  // namespace

TEST_F(ReplaceFileTest, ReadOnlyFilesAreNotReplaced) {
  const fs::path file = dir / "locked.rwq";
  Write(file, "old");
  chmod(file.c_str(), 0444);
  platform::sys::ReplaceFile r;
  EXPECT_FALSE(r.Open(file.string(), false));
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(Entries(), 1u);  // no copy left behind
}

TEST_F(ReplaceFileTest, CommitReplacesAndAbandonKeepsTheOldFile) {
  const fs::path file = dir / "world.rwq";
  Write(file, "old");
  chmod(file.c_str(), 0640);
  {
    platform::sys::ReplaceFile r;
    ASSERT_TRUE(r.Open(file.string(), false));
    std::fputs("half", r.File());
    EXPECT_EQ(Read(file), "old");  // nothing shows before the commit
  }  // dropped without a commit
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(Entries(), 1u);

  platform::sys::ReplaceFile r;
  ASSERT_TRUE(r.Open(file.string(), false));
  std::fputs("new", r.File());
  ASSERT_TRUE(r.Commit());
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(Entries(), 1u);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ReplaceFileTest, AppendingKeepsTheContentAndFollowsLinks) {
  const fs::path file = dir / "items.riq";
  const fs::path link = dir / "link.riq";
  Write(file, "first ");
  fs::create_symlink(file, link);
  platform::sys::ReplaceFile r;
  ASSERT_TRUE(r.Open(link.string(), true));
  std::fputs("second", r.File());
  ASSERT_TRUE(r.Commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(file), "first second");

  platform::sys::ReplaceFile fresh;
  ASSERT_TRUE(fresh.Open((dir / "new.riq").string(), true));
  std::fputs("only", fresh.File());
  ASSERT_TRUE(fresh.Commit());
  EXPECT_EQ(Read(dir / "new.riq"), "only");
}

TEST_F(ReplaceFileTest, RefusesWhatItCannotReplace) {
  platform::sys::ReplaceFile r;
  EXPECT_FALSE(r.Open("", false));
  EXPECT_FALSE(r.Open(dir.string(), false));  // a folder
  EXPECT_FALSE(r.Open((dir / "missing" / "x.rwq").string(), false));
  EXPECT_FALSE(r.Commit());
}

TEST_F(ReplaceFileTest, AFenceAdmitsOnlyItsFolder) {
  fs::create_directories(dir / "in" / "deeper");
  fs::create_directories(dir / "out");
  Write(dir / "out" / "far.rsl", "far");
  fs::create_symlink(dir / "out" / "far.rsl", dir / "in" / "near.rsl");
  auto replaces = [](const fs::path& file) {
    platform::sys::ReplaceFile r;
    return r.Open(file.string(), false);
  };
  {
    platform::sys::WriteFence fence((dir / "in").string());
    EXPECT_TRUE(replaces(dir / "in" / "a.rwq"));
    EXPECT_TRUE(replaces(dir / "in" / "deeper" / "b.rwq"));
    EXPECT_FALSE(replaces(dir / "out" / "far.rsl"));
    EXPECT_FALSE(replaces(dir / "in" / "near.rsl"));  // a link leading out
    EXPECT_FALSE(replaces(dir / "in" / ".." / "out" / "c.rwq"));
    {
      platform::sys::WriteFence inner((dir / "in" / "deeper").string());
      EXPECT_FALSE(replaces(dir / "in" / "a.rwq"));  // both fences must admit it
      EXPECT_TRUE(replaces(dir / "in" / "deeper" / "b.rwq"));
    }
    EXPECT_TRUE(replaces(dir / "in" / "a.rwq"));
    platform::sys::WriteFence nowhere((dir / "missing").string());
    EXPECT_FALSE(replaces(dir / "in" / "a.rwq"));
  }
  EXPECT_TRUE(replaces(dir / "out" / "far.rsl"));
  EXPECT_EQ(Read(dir / "out" / "far.rsl"), "far");
}
