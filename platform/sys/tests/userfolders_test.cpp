// The user's film and documents folders as user-dirs.dirs names them: a named folder that does not
// exist yet is made, private to the user; one that cannot be made gives way to our own.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/desktop.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;
using platform::sys::ShellFolder;
using platform::sys::ShellFolderPath;

namespace {

TEST(UserFolders, AMissingNamedFolderIsMadeOrGivesWayToOurOwn) {
  const fs::path root = systest::MakeScratchFolder("talvo_userfolders");
  // glib reads these once a process: each test runs in its own process, where nothing read them yet.
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  if (fs::path(g_get_user_config_dir()) != root / "config") GTEST_SKIP() << "glib read its folders before this test";
  fs::create_directories(root / "home");
  fs::create_directories(root / "config");
  std::ofstream(root / "home" / "plain") << "a file, not a folder";

  const struct {
    const char* videos;     // user-dirs.dirs's line for each
    const char* documents;
    fs::path films, docs;   // what the folders are then
  } cases[] = {
      // Named but not made yet (a new account, a renamed folder): made.
      {"$HOME/Filme", "$HOME/Dokumente", root / "home" / "Filme", root / "home" / "Dokumente"},
      // Named where no folder can be, or below a folder that is gone (a drive not mounted): our own
      // film folder, the home folder, and nothing made on the way.
      {"$HOME/plain/Videos", "$HOME/gone/Documents", root / "data" / "talvo3d" / "films", root / "home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.videos);
    std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_VIDEOS_DIR=\"" << c.videos << "\"\n"
                                                      << "XDG_DOCUMENTS_DIR=\"" << c.documents << "\"\n";
    EXPECT_EQ(fs::path(ShellFolderPath(ShellFolder::Films)), c.films);
    EXPECT_EQ(fs::path(ShellFolderPath(ShellFolder::Documents)), c.docs);
    for (const fs::path& made : {c.films, c.docs}) {
      struct stat st {};
      ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
    }
  }
  struct stat st {};
  EXPECT_FALSE(fs::exists(root / "home" / "gone"));
  ASSERT_EQ(stat((root / "home" / "Dokumente").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((root / "home" / "Filme").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs::remove_all(root);
}

}  // namespace
