#include "platform/sys/sharedblock.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using platform::sys::SharedBlock;

// Block names come from settings and callers: whatever they hold, each must give its own single
// file-name component, within the system's limit, and never a path.
TEST(SharedBlock, NamesBecomeDistinctSafeComponents) {
  const std::string longA = std::string(300, 'a'), longB = std::string(299, 'a') + "b";
  const std::string names[] = {"linkbox.dll", "Linkbox.dll", "a/b",    "a%2Fb",  "a\\b",
                               "../up",       "x y",         "caf\xC3\xA9", longA, longB};
  std::set<std::string> seen;
  for (const std::string& name : names) {
    const std::string lockPath = SharedBlock::LockPath(name);
    for (const std::string& system : {SharedBlock::SystemName(name), lockPath.substr(lockPath.rfind('/'))}) {
      EXPECT_EQ(system.rfind('/'), 0u) << name;
      EXPECT_LE(system.size(), 255u) << name;
      EXPECT_TRUE(seen.insert(system).second) << name;
    }
  }
  EXPECT_EQ(SharedBlock::SystemName("linkbox.dll"),
            "/talvo3d-" + std::to_string(geteuid()) + "-linkbox.dll");
}

// Another local user makes this user's block and lock objects first, open to all (mode 0666): the
// user's block is still made, the user's own, and a second process of the user joins it. Needs two
// users, so it runs as root and plays both.
TEST(SharedBlock, ObjectsAnotherUserMadeFirstDoNotKeepTheBlockAway) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to act as two users";
  constexpr uid_t kUser = 65534, kOther = 65533;
  constexpr size_t kSize = 4096;
  const std::string name = "squat-test-" + std::to_string(getpid());
  const std::string plain = "/talvo3d-" + std::to_string(kUser) + "-" + name;
  const std::string squatted[] = {plain, plain + ".lock"};
  for (const std::string& object : squatted) {
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0) << object;
    EXPECT_EQ(fchown(fd, kOther, kOther), 0);
    EXPECT_EQ(fchmod(fd, 0666), 0);
    EXPECT_EQ(ftruncate(fd, kSize), 0);
    close(fd);
  }
  char folder[] = "/tmp/talvo_squat_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  ASSERT_EQ(chown(folder, kUser, kUser), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(kUser, kUser, kUser) != 0 || setresuid(kUser, kUser, kUser) != 0)
      _exit(10);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    SharedBlock first, second;
    int code = 0;
    if (first.Open(name, kSize) != SharedBlock::Opened::Created) code = 11;
    else first.Data()[0] = 42;
    if (!code && (second.Open(name, kSize) != SharedBlock::Opened::Existing || second.Data()[0] != 42)) code = 12;
    second.Close();
    first.Close();  // the last user removes what it made
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  for (const std::string& object : squatted) {
    struct stat st;
    EXPECT_EQ(stat(("/dev/shm" + object).c_str(), &st), 0) << object;  // nobody else's object is touched
    EXPECT_EQ(st.st_uid, kOther) << object;
    shm_unlink(object.c_str());
  }
  std::filesystem::remove_all(folder);
}
