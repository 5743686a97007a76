#include "saverlock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Without a runtime folder in the environment the lock once lay in /tmp, where another local user
// could make it first (open to all) and hold it, so that no full-screen saver of this user ever
// showed. Now only a folder of the user's own holds it. The saver's side runs in a process of its
// own, whose lock ends with it.
TEST(SaverLock, AnotherUsersLockInTheSharedTempFolderDoesNotStopTheSaver) {
  const std::string planted = "/tmp/talvo3d-" + std::to_string(getuid()) + "-nimbrel.lock";
  const bool plantedHere = !fs::exists(planted);
  const int other = open(planted.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  ASSERT_GE(other, 0);
  fchmod(other, 0666);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

  const pid_t saver = fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    unsetenv("XDG_RUNTIME_DIR");
    if (!nimbrel::TakeFullScreenLock()) _exit(1);  // the planted lock stopped it
    if (nimbrel::TakeFullScreenLock()) _exit(2);   // a saver of this user is already showing
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(saver, &status, 0), saver);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  close(other);
  if (plantedHere) fs::remove(planted);
}

}  // namespace
