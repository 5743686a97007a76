// Every program of the install, and every tool of the build that takes arguments, started as a user
// starts it from a shell with a command line it does not take: an option it does not know, a word
// too many. It says its usage on stderr and ends with 2, having written nothing: no settings, no
// files, no folder (installdefaults once wrote the machine's defaults and answered 0 for an option
// it did not know). What each program does take is tested with the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

// A bound on a program that does not end (one that took the option for a file and waits on a box
// about it): it fails the case, it times nothing.
constexpr int kHangSeconds = 60;

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every path below folder, but for those below the ones left out.
std::set<std::string> PathsBelow(const fs::path& folder, const std::set<fs::path>& leftOut) {
  std::set<std::string> paths;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    if (leftOut.count(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    paths.insert(it->path().string());
  }
  return paths;
}

struct Ended {
  int code = -1;  // the exit code; -1 when it did not end by itself
  std::string out, err;
};

// Runs bin/program with args in a home of the scratch folder's own, with no display but Qt's off
// screen one and a working folder there.
Ended RunProgram(const fs::path& scratch, const std::string& program, const std::vector<std::string>& args) {
  const fs::path home = scratch / "home";
  std::string command = "cd " + Quoted((home / "work").string()) + " && exec timeout -s KILL " +
                        std::to_string(kHangSeconds) + " env -i PATH=/usr/bin:/bin HOME=" + Quoted(home.string()) +
                        " XDG_CONFIG_HOME=" + Quoted((home / ".config").string()) +
                        " XDG_DATA_HOME=" + Quoted((home / ".local/share").string()) +
                        " XDG_CACHE_HOME=" + Quoted((home / ".cache").string()) +
                        " XDG_STATE_HOME=" + Quoted((home / ".local/state").string()) +
                        " XDG_RUNTIME_DIR=" + Quoted((scratch / "run").string()) +
                        " TALVO_LOCK_HOME=" + Quoted((home / "lock").string()) +
                        " TALVO_USER_SETTINGS=" + Quoted((home / "user-settings.db").string()) +
                        " TALVO_MACHINE_SETTINGS=" + Quoted((home / "machine-settings.db").string()) +
                        " QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy " +
                        Quoted((fs::path(TALVO_BINARY_DIR) / "bin" / program).string());
  for (const std::string& arg : args) command += " " + Quoted(arg);
  const fs::path out = scratch / "out.txt", err = scratch / "err.txt";
  command += " </dev/null >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
  const int status = std::system(command.c_str());
  Ended ended;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 137) ended.code = WEXITSTATUS(status);
  ended.out = FileText(out);
  ended.err = FileText(err);
  return ended;
}

TEST(CommandLines, EveryProgramRefusesWhatItDoesNotTakeWithItsUsageAndWritesNothing) {
  const struct {
    const char* program;
    std::vector<std::string> args;
  } cases[] = {
      // The install's programs: the desktop, the player, the saver and the helpers of its bin.
      {"talvo", {"--no-such-option"}},
      {"talvo", {"-x"}},
      {"talvo", {"a.rwq", "b.rwq"}},
      {"lumbrixview", {"--no-such-option"}},
      {"lumbrixview", {"a.rmu", "b.rmu"}},
      {"Nimbrel", {"--no-such-option"}},
      {"Nimbrel", {"-s", "extra"}},
      {"controlprefs", {"--no-such-option"}},
      {"deskprefs", {"--no-such-option"}},
      {"deskprefs", {"SetupWizards"}},
      {"filmprefs", {"--no-such-option"}},
      {"filmprefs", {"a.tmp", "b.tmp"}},
      {"formsmith", {"--no-such-option"}},
      {"glyphsmith", {"--no-such-option"}},
      {"iconharvest", {"--no-such-option"}},
      {"lumbrixmaker", {"--no-such-option"}},
      {"nimbrelprefs", {"--no-such-option"}},
      {"nimbrelprefs", {"0", "Nimbrel", "extra"}},
      {"noticebox", {"--no-such-option"}},
      {"noticebox", {"a.txt", "b.txt"}},
      {"outlinepad", {"--no-such-option"}},
      {"outlinepad", {"a.rsf", "b.rsf"}},
      {"oxelpad", {"--no-such-option"}},
      {"oxelpad", {"a.rvc"}},
      {"pickpanel", {"--no-such-option"}},
      {"realmsmith", {"--no-such-option"}},
      {"spacesmith", {"--no-such-option"}},
      {"storepanel", {"--no-such-option"}},
      {"tippad", {"--no-such-option"}},
      {"tipwindow", {"--no-such-option"}},
      {"tipwindow", {"other"}},
      {"worldpacker", {"--no-such-option"}},
      {"worldpacker", {"a.rwq", "b.rwq"}},
      {"installdefaults", {"--check-install-folder", "folder"}},
      {"installdefaults", {"--no-such-option"}},
      {"installdefaults", {"--make-log-folder"}},
      {"installworlds", {"--no-such-option", "a", "b"}},
      {"setupremove", {"--no-such-option"}},
      {"setupremove", {"-f"}},
      {"setupunpack", {"--no-such-option"}},
      {"worldshot", {"-x", "a.rwq", "b.png"}},
      // The installer's front program, and the build's tools.
      {"setuplaunch", {"--no-such-option"}},
      {"worldmaker", {"--no-such-option"}},
      {"eiapack", {"--no-such-option", "a", "b"}},
      {"lumbrixdemo", {"--no-such-option", "a"}},
  };
  const systest::ScratchFolder scratch("talvo_commandlines");
  const fs::path home = scratch.path() / "home";
  fs::create_directories(home / "work");
  fs::create_directory(scratch.path() / "run");
  fs::permissions(scratch.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
  const std::set<fs::path> leftOut = {scratch.path() / "run", scratch.path() / "out.txt", scratch.path() / "err.txt"};
  const std::set<std::string> before = PathsBelow(scratch.path(), leftOut);
  for (const auto& c : cases) {
    std::string shown = c.program;
    for (const std::string& arg : c.args) shown += " " + arg;
    SCOPED_TRACE(shown);
    const Ended ended = RunProgram(scratch.path(), c.program, c.args);
    EXPECT_EQ(ended.code, 2) << ended.err;
    // A line of its own that begins "usage: <program>".
    EXPECT_NE(("\n" + ended.err).find("\nusage: " + std::string(c.program)), std::string::npos) << ended.err;
    EXPECT_EQ(ended.out, "");
    std::string made;
    for (const std::string& path : PathsBelow(scratch.path(), leftOut))
      if (!before.count(path)) {
        made += " " + path;
        fs::remove_all(path);
      }
    EXPECT_EQ(made, "") << "written";
  }
}

}  // namespace
