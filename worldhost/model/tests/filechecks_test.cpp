// File checks kept for a load: inside a scope a path is asked of the file system once; outside
// every scope, and after the outermost one ends, each check sees the file as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "filechecks.h"
#include "support/enginehome.h"

namespace {

namespace fs = std::filesystem;

TEST(FileChecks, AScopeKeepsEachPathsAnswerUntilTheOutermostEnds) {
  const fs::path folder = whtest::FreshFolder("filechecks");
  const std::string kept = whtest::WriteFile(folder / "kept.bmp", "picture");
  const std::string later = (folder / "later.bmp").string();
  fs::create_directories(folder / "folder.bmp");
  const std::string directory = (folder / "folder.bmp").string();

  EXPECT_EQ(WHIsFileReadable(nullptr), 0);
  EXPECT_EQ(WHIsFileReadable(""), 0);
  {
    const WHFileCheckScope load;
    EXPECT_EQ(WHIsFileReadable(kept.c_str()), 1);
    EXPECT_EQ(WHIsFileReadable(later.c_str()), 0);
    EXPECT_EQ(WHIsFileReadable(directory.c_str()), 0);
    fs::remove(kept);
    whtest::WriteFile(later, "picture");
    {
      const WHFileCheckScope inner;  // a group read inside a load
      EXPECT_EQ(WHIsFileReadable(kept.c_str()), 1);
      EXPECT_EQ(WHIsFileReadable(later.c_str()), 0);
    }
    EXPECT_EQ(WHIsFileReadable(kept.c_str()), 1);
    EXPECT_EQ(WHIsFileReadable(later.c_str()), 0);
  }
  EXPECT_EQ(WHIsFileReadable(kept.c_str()), 0);
  EXPECT_EQ(WHIsFileReadable(later.c_str()), 1);
  {
    const WHFileCheckScope next;
    EXPECT_EQ(WHIsFileReadable(later.c_str()), 1);
    EXPECT_EQ(WHIsFileReadable(kept.c_str()), 0);
  }
}

}  // namespace
