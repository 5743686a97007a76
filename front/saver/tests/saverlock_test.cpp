#include "saverlock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "scratchfolder.h"
#include "swappedlockfolder.h"

namespace {

namespace fs = std::filesystem;

// Whether a saver's side in a process of its own, with this $XDG_RUNTIME_DIR (none: unset) and its
// lock folder in the home lockHome, gets the lock; the lock ends with the process.
bool SaverGetsTheLock(const char* runtime, const fs::path& lockHome) {
  const pid_t saver = fork();
  if (saver == 0) {
    if (runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
    else unsetenv("XDG_RUNTIME_DIR");
    setenv("TALVO_LOCK_HOME", lockHome.c_str(), 1);
    _exit(nimbrel::TakeFullScreenLock() ? 0 : 1);
  }
  int status = 0;
  return saver > 0 && waitpid(saver, &status, 0) == saver && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Without a runtime folder in the environment the lock once lay in /tmp, where another local user
// could make it first (open to all) and hold it, so that no full-screen saver of this user ever
// showed. Now only a folder of the user's own holds it.
TEST(SaverLock, AnotherUsersLockInTheSharedTempFolderDoesNotStopTheSaver) {
  const std::string planted = "/tmp/talvo3d-" + std::to_string(getuid()) + "-nimbrel.lock";
  const bool plantedHere = !fs::exists(planted);
  const int other = open(planted.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  ASSERT_GE(other, 0);
  fchmod(other, 0666);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

  const systest::ScratchFolder lockHome("talvo_saverlock");
  EXPECT_TRUE(SaverGetsTheLock(nullptr, lockHome.path()));  // the planted lock did not stop it
  close(other);
  if (plantedHere) fs::remove(planted);
}

// A saver started from a login shell ($XDG_RUNTIME_DIR set) and one from an su or ssh shell of the
// same user (unset) once each took a lock in a folder of their own, and both showed. They meet in
// one lock: the second is told that a saver is already showing.
TEST(SaverLock, SaversWithAndWithoutARuntimeFolderMeetInOneLock) {
  const systest::ScratchFolder lockHome("talvo_saverlock"), runtime("talvo_saverruntime");
  // This process is the saver of the login shell; it holds the lock until it ends.
  const char* const runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = runtimeBefore ? runtimeBefore : "";
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  setenv("TALVO_LOCK_HOME", lockHome.path().c_str(), 1);
  const bool first = nimbrel::TakeFullScreenLock();
  unsetenv("TALVO_LOCK_HOME");
  if (runtimeBefore) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(first);
  EXPECT_FALSE(SaverGetsTheLock(nullptr, lockHome.path()));
}

// The lock file is made through the descriptor of the checked lock folder: a folder that others may
// enter, swapped in under its name after the check, never gets it (another user there could hold
// it and keep every saver of this user away).
TEST(SaverLock, ALockFolderSwappedAfterItsCheckNeverGetsTheLock) {
  const systest::ScratchFolder lockHome("talvo_saverlock");
  ASSERT_EQ(setenv("TALVO_LOCK_HOME", lockHome.path().c_str(), 1), 0);
  const std::string lockFile = "talvo3d-" + std::to_string(getuid()) + "-nimbrel.lock";
  int inTheOpenFolder = 0;
  {
    const systest::SwappedLockFolder swapped(lockHome.path());
    if (!swapped.Swapping()) GTEST_SKIP() << "no swap of two names on this file system";
    constexpr int kRounds = 5000;
    for (int round = 0; round < kRounds && inTheOpenFolder == 0; ++round) {
      nimbrel::TakeFullScreenLock();  // the first holds the lock until the test ends; the others fail
      inTheOpenFolder += swapped.OpenFolderHolds(lockFile);
    }
  }
  unsetenv("TALVO_LOCK_HOME");
  EXPECT_EQ(inTheOpenFolder, 0);
}

}  // namespace
