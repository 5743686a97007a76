#include "platform/sys/programfolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scratchfolder.h"

namespace ps = platform::sys;
namespace fs = std::filesystem;

// A folder every user may add names to, named as a start names its folder: relative to the working
// folder, with end separators, or whole. Each is judged, and named, as the same folder; a closed one
// beside it keeps nothing from starting.
TEST(ProgramFolders, AFolderIsJudgedAndNamedWhateverPathNamesIt) {
  const systest::ScratchFolder scratch("talvo_programfolders");
  const fs::path open = scratch.path() / "open", closed = scratch.path() / "closed";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
  const fs::path working = fs::current_path();
  fs::current_path(scratch.path());
  const std::string named = "other users may add names to the folder " + open.string() + ": ";
  for (const std::string& given : {std::string("open"), std::string("open//"), open.string(), open.string() + "/"}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(ps::ProgramFolderProblem(given).rfind(named, 0), 0u) << ps::ProgramFolderProblem(given);
  }
  for (const std::string& given : {std::string("closed"), std::string("closed/"), closed.string(), std::string(), std::string("missing")}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(ps::ProgramFolderProblem(given), "");
  }
  fs::current_path(working);
}
