// The tests' scratch folders: new and private under $TMPDIR each time, and gone with all they hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratchfolder.h"

namespace fs = std::filesystem;

TEST(ScratchFolders, EachIsNewAndPrivateUnderTmpdirAndGoesWithAllItHolds) {
  const systest::ScratchFolder outer("scratchtest");
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  setenv("TMPDIR", outer.path().c_str(), 1);
  fs::path kept;
  {
    const systest::ScratchFolder first("same"), second("same"), named("Suite.Test/param");
    EXPECT_NE(first.path(), second.path());
    for (const fs::path& folder : {first.path(), second.path(), named.path()}) {
      EXPECT_EQ(folder.parent_path(), outer.path());
      EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    // A test that took its own rights away from a folder inside.
    fs::create_directories(first.path() / "locked" / "deeper");
    std::ofstream(first.path() / "locked" / "deeper" / "file") << "x";
    fs::permissions(first.path() / "locked" / "deeper", fs::perms::none);
    fs::permissions(first.path() / "locked", fs::perms::none);
    kept = first.path();
  }
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(fs::is_empty(outer.path()));
  if (before) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
}
