#include "platform/sys/process.h"

#include <fcntl.h>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scratchfolder.h"

namespace fs = std::filesystem;
using namespace platform::sys;

namespace {

TEST(Process, SplitArguments) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"  -x  file.rvc ", {"-x", "file.rvc"}},
      {"-x \"C:\\My Worlds\\a.rvc\"", {"-x", "C:\\My Worlds\\a.rvc"}},
      {"a\"b c\"d \"\"", {"ab cd", ""}},
      {"; rm -rf / $(x) `y` | z", {";", "rm", "-rf", "/", "$(x)", "`y`", "|", "z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitArguments(c.text), c.args) << c.text;
}

TEST(Process, AddressesAreToldFromPaths) {
  for (const char* yes : {"https://example.org/", "mailto:someone@example.org", "file:///tmp", "ftp:x"})
    EXPECT_TRUE(IsAddress(yes)) << yes;
  for (const char* no : {"C:\\Windows\\notepad.exe", "c:/x", "/usr/bin/cp", "notes.txt", "", "1http:x"})
    EXPECT_FALSE(IsAddress(no)) << no;
}

class SpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = systest::MakeScratchFolder("talvo_spawn");
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(SpawnTest, ArgumentsReachTheProgramWhole) {
  std::ofstream(root / "a b.txt") << "hello";
  fs::path fifo = root / "out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::string cp = FindProgram("cp");
  ASSERT_FALSE(cp.empty());
  // A name with a blank and shell characters in the folder stay one argument each.
  ASSERT_EQ(StartProgram(cp, {"a b.txt", fifo.string()}, root.string()), LaunchError::None);
  std::string got;
  char buf[64];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 20000), 0) << "the program never wrote";
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, n);
    if (n == 0 && !got.empty()) break;
  }
  close(fd);
  EXPECT_EQ(got, "hello");
}

TEST_F(SpawnTest, FailuresAreTold) {
  EXPECT_EQ(StartProgram((root / "missing").string(), {}, ""), LaunchError::NotFound);
  std::ofstream(root / "plain") << "#!/bin/sh\n";
  fs::permissions(root / "plain", fs::perms::owner_read | fs::perms::owner_write);
  if (geteuid() != 0) EXPECT_EQ(StartProgram((root / "plain").string(), {}, ""), LaunchError::AccessDenied);
  EXPECT_EQ(FindProgram("no-such-program-anywhere"), "");
  EXPECT_EQ(FindProgram("a/b"), "");
}

}  // namespace

// A watched program runs until it ends by itself; then its handle reads ended once and is forgotten.
TEST_F(SpawnTest, AWatchedProgramIsSeenToEnd) {
  fs::path fifo = root / "gate";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string cat = FindProgram("cat");
  ASSERT_FALSE(cat.empty());
  // cat blocks opening the gate until this side opens it for writing, and ends when it closes.
  const int handle = StartWatchedProgram(cat, {fifo.string()}, root.string());
  ASSERT_GT(handle, 0);
  EXPECT_TRUE(WatchedProgramRunning(handle));
  int fd = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  close(fd);
  WaitForWatchedProgram(handle);
  EXPECT_FALSE(WatchedProgramRunning(handle));
  EXPECT_FALSE(WatchedProgramRunning(handle));
  WaitForWatchedProgram(handle);  // forgotten: returns at once

  LaunchError error = LaunchError::None;
  EXPECT_EQ(StartWatchedProgram((root / "missing").string(), {}, "", &error), 0);
  EXPECT_EQ(error, LaunchError::NotFound);
  EXPECT_FALSE(WatchedProgramRunning(0));
}

// A watched program still running is asked to end; one that has ended is left alone.
TEST_F(SpawnTest, AWatchedProgramCanBeAskedToEnd) {
  const std::string cat = FindProgram("cat");
  ASSERT_FALSE(cat.empty());
  const fs::path fifo = root / "never-opened";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int handle = StartWatchedProgram(cat, {fifo.string()}, root.string());  // blocks for good
  ASSERT_GT(handle, 0);
  EndWatchedProgram(handle);
  WaitForWatchedProgram(handle);
  EXPECT_FALSE(WatchedProgramRunning(handle));
  EndWatchedProgram(handle);  // forgotten: nothing
  EndWatchedProgram(0);
}

// The waiting start hands back the program's own exit code, 128 + the signal for a killed one, and
// -1 with the reason for a program that cannot start.
TEST_F(SpawnTest, AWaitingStartGivesTheExitCode) {
  const std::string sh = FindProgram("sh");
  ASSERT_FALSE(sh.empty());
  EXPECT_EQ(RunProgramAndWait(sh, {"-c", "pwd > here; exit 7"}, root.string()), 7);
  std::ifstream here(root / "here");
  std::string folder;
  std::getline(here, folder);
  EXPECT_EQ(fs::canonical(folder), fs::canonical(root));
  EXPECT_EQ(RunProgramAndWait(sh, {"-c", "kill -TERM $$"}, ""), 128 + SIGTERM);
  LaunchError error = LaunchError::None;
  EXPECT_EQ(RunProgramAndWait((root / "missing").string(), {}, "", &error), -1);
  EXPECT_EQ(error, LaunchError::NotFound);
}
