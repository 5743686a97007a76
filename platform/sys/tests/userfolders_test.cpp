// The user's folders: the film and documents folders as user-dirs.dirs names them (a named folder
// that does not exist yet is made, private to the user; one that cannot be made gives way to our
// own), and every folder of the user's in the home the account names where HOME names none.
#include <gio/gio.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/sys/desktop.h"
#include "platform/sys/folders.h"
#include "platform/sys/settings.h"
#include "scratchfolder.h"
#include "throwawayuser.h"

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

// A session that sets HOME empty, or to a relative path, starts a program of the user's in a folder
// the user may write: each of the user's folders (the error log's and the settings' among them) lies
// in the home the account names, and nothing is made in the folder the program was started in.
TEST(UserFolders, WithAnEmptyOrRelativeHomeEachFolderLiesInTheAccountsHome) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a user of the system of its own, which only root can make";
  const systest::ScratchFolder scratch("talvo_emptyhome");
  const fs::path& root = scratch.path();
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  const fs::path home = root / "home", here = root / "here";
  const systest::ThrowawayUser user(home.string());
  ASSERT_TRUE(user.Made()) << "useradd could not make the test's user";
  // Each of the user's folders (the machine's menu aside).
  const std::map<std::string, ShellFolder> kinds = {
      {"Desktop", ShellFolder::Desktop},       {"Startup", ShellFolder::Startup},
      {"Recent", ShellFolder::Recent},         {"SendTo", ShellFolder::SendTo},
      {"ScreenSavers", ShellFolder::ScreenSavers}, {"WorldData", ShellFolder::WorldData},
      {"Logs", ShellFolder::Logs},             {"Films", ShellFolder::Films},
      {"Documents", ShellFolder::Documents},   {"Presentation", ShellFolder::Presentation},
      {"Wallpaper", ShellFolder::Wallpaper}};
  for (const char* given : {"", "."}) {
    SCOPED_TRACE("HOME=\"" + std::string(given) + "\"");
    for (const fs::path& folder : {home, here}) {
      fs::remove_all(folder);
      ASSERT_TRUE(fs::create_directory(folder));
      ASSERT_EQ(chown(folder.c_str(), user.Uid(), user.Gid()), 0);
    }
    // The program, as the user, in a process of its own (glib reads its folders once a process),
    // says where each folder lies through a pipe.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      if (setgroups(0, nullptr) != 0 || setresgid(user.Gid(), user.Gid(), user.Gid()) != 0 ||
          setresuid(user.Uid(), user.Uid(), user.Uid()) != 0 || chdir(here.c_str()) != 0)
        _exit(1);
      setenv("HOME", given, 1);
      for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TALVO_USER_SETTINGS"})
        unsetenv(variable);
      std::string said;
      for (const auto& [name, kind] : kinds) said += name + "\t" + platform::sys::ShellFolderPath(kind) + "\n";
      said += "ErrorLogPath\t" + platform::sys::ErrorLogPath() + "\n";
      said += "SettingsFile\t" + platform::sys::SettingsFile(platform::sys::SettingsRoot::CurrentUser) + "\n";
      said += "UserCacheFolder\t" + platform::sys::UserCacheFolder() + "\n";
      _exit(write(pipeEnds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::map<std::string, std::string> said;
    std::istringstream in(text);
    for (std::string name, path; std::getline(in, name, '\t') && std::getline(in, path);) said[name] = path;
    ASSERT_EQ(said.size(), kinds.size() + 3);
    for (const auto& [name, path] : said)
      EXPECT_TRUE(path == home.string() || path.rfind(home.string() + "/", 0) == 0) << name << ": " << path;
    EXPECT_EQ(said["ErrorLogPath"], (home / ".local/share/talvo3d/logs/TalvoErr.txt").string());
    EXPECT_EQ(said["SettingsFile"], (home / ".config/talvo3d/user-settings.db").string());
    for (const auto& made : fs::recursive_directory_iterator(here)) ADD_FAILURE() << "made here: " << made.path();
  }
}

}  // namespace
