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

namespace {

// A process of one user, played by root: opens the block and takes its role when told, and holds
// both until it is told to end.
class UserProcess {
 public:
  // runtime: the process's $XDG_RUNTIME_DIR, or none.
  UserProcess(uid_t uid, const std::string& name, const char* runtime, const std::string& home) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0) _exit(10);
      if (runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
      else unsetenv("XDG_RUNTIME_DIR");
      setenv("HOME", home.c_str(), 1);
      SharedBlock block;
      char command = 0;
      while (read(toChild[0], &command, 1) == 1) {
        char answer = '?';
        if (command == 'o') answer = static_cast<char>('0' + static_cast<int>(block.Open(name, kSize)));
        if (command == 'r') answer = block.TakeRole() ? '1' : '0';
        if (write(fromChild[1], &answer, 1) != 1) break;
      }
      block.Close();
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    to_ = toChild[1];
    from_ = fromChild[0];
  }
  ~UserProcess() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  UserProcess(const UserProcess&) = delete;
  UserProcess& operator=(const UserProcess&) = delete;

  SharedBlock::Opened Open() { return static_cast<SharedBlock::Opened>(Ask('o') - '0'); }
  bool TakeRole() { return Ask('r') == '1'; }

  static constexpr size_t kSize = 4096;

 private:
  char Ask(char command) {
    char answer = '?';
    if (write(to_, &command, 1) != 1 || read(from_, &answer, 1) != 1) return '?';
    return answer;
  }

  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

}  // namespace

// Another user makes this user's lock folder in /tmp and the block's plain name before the user's
// first start; later the squat goes. Every start of the user looks where the first one did, so a
// second start never takes the role while the first holds it: with a runtime folder both meet
// there; without one, the first start is refused (the folder is not its own) rather than locking
// elsewhere. A start whose runtime folder differs still finds the block the first made under
// another name. Needs two users, so it runs as root and plays both.
TEST(SharedBlock, AStartNeverLocksWhereALaterStartWouldNotLook) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to act as two users";
  // Users of this test alone: nobody else's lock folder or block is touched.
  const uid_t user = 3000000 + static_cast<uid_t>(getpid() % 1000000) * 2, other = user + 1;
  const std::string name = "squat-gone-" + std::to_string(getpid());
  const std::string plain = "/talvo3d-" + std::to_string(user) + "-" + name;
  const std::string tmpFolder = "/tmp/talvo3d-" + std::to_string(user);
  char scratch[] = "/tmp/talvo_squatgone_XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::string runtime = std::string(scratch) + "/runtime", home = std::string(scratch) + "/home";
  for (const std::string& folder : {std::string(scratch), runtime, home}) {
    ASSERT_EQ(mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST, true) << folder;
    ASSERT_EQ(chown(folder.c_str(), user, user), 0) << folder;
  }
  auto squat = [&](bool folderToo) {
    if (folderToo) {
      ASSERT_EQ(mkdir(tmpFolder.c_str(), 0777), 0);
      ASSERT_EQ(chmod(tmpFolder.c_str(), 0777), 0);
      ASSERT_EQ(chown(tmpFolder.c_str(), other, other), 0);
    }
    const int fd = shm_open(plain.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fchown(fd, other, other), 0);
    EXPECT_EQ(fchmod(fd, 0666), 0);
    EXPECT_EQ(ftruncate(fd, UserProcess::kSize), 0);
    close(fd);
  };
  auto unsquat = [&] {
    std::filesystem::remove_all(tmpFolder);
    shm_unlink(plain.c_str());
  };
  using Opened = SharedBlock::Opened;
  const struct {
    const char* what;
    bool folderSquatted;    // the lock folder in /tmp too, not only the block's plain name
    bool firstHasRuntime;   // $XDG_RUNTIME_DIR set for the first start
    bool secondHasRuntime;  // and for the second, which comes after the squat went
    Opened first;
    Opened second;
  } cases[] = {
      {"both starts with the runtime folder", true, true, true, Opened::Created, Opened::Existing},
      // Refused and said to the user, not worked around.
      {"both starts without a runtime folder", true, false, false, Opened::NoBlock, Opened::Created},
      {"only the first start with the runtime folder", false, true, false, Opened::Created, Opened::Existing},
  };
  unsquat();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    squat(c.folderSquatted);
    UserProcess first(user, name, c.firstHasRuntime ? runtime.c_str() : nullptr, home);
    EXPECT_EQ(first.Open(), c.first);
    EXPECT_EQ(first.TakeRole(), c.first == Opened::Created);
    unsquat();
    UserProcess second(user, name, c.secondHasRuntime ? runtime.c_str() : nullptr, home);
    EXPECT_EQ(second.Open(), c.second);
    EXPECT_EQ(second.TakeRole(), c.second == Opened::Created);  // never beside a living first
  }
  unsquat();
  std::filesystem::remove_all(scratch);
}
