#include "platform/sys/sharedblock.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fullfolder.h"
#include "platform/sys/lockfolder.h"
#include "scratchfolder.h"
#include "swappedlockfolder.h"
#include "throwawayuser.h"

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
    setenv("TALVO_LOCK_HOME", folder, 1);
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

// How a start of the user runs: as whom, with which $XDG_RUNTIME_DIR (none: unset) and home for
// its lock folder (none: the one the password database gives).
struct StartEnvironment {
  uid_t uid;
  const char* runtime;
  const char* lockHome;
};

// A start of the user in a process of its own (played by root when it is another user's), told what
// to do with the block step by step; it holds the block and its role until it is told to close or
// to end.
class UserProcess {
 public:
  UserProcess(const StartEnvironment& start, const std::string& name) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      // A user of the system with the group the password database gives, a made-up one with its own.
      const passwd* account = getpwuid(start.uid);
      const gid_t gid = account ? account->pw_gid : start.uid;
      if (start.uid != geteuid() && (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
                                     setresuid(start.uid, start.uid, start.uid) != 0))
        _exit(10);
      if (start.runtime) setenv("XDG_RUNTIME_DIR", start.runtime, 1);
      else unsetenv("XDG_RUNTIME_DIR");
      if (start.lockHome) setenv("TALVO_LOCK_HOME", start.lockHome, 1);
      else unsetenv("TALVO_LOCK_HOME");
      SharedBlock block;
      char command = 0;
      while (read(toChild[0], &command, 1) == 1) {
        char answer = '?';
        if (command == 'o') answer = static_cast<char>('0' + static_cast<int>(block.Open(name, kSize)));
        if (command == 'r') answer = block.TakeRole() ? '1' : '0';
        // A start as the desktop makes it: open, then take the role at once.
        if (command == 's') answer = block.Open(name, kSize) != SharedBlock::Opened::NoBlock && block.TakeRole() ? '1' : '0';
        if (command == 'm' && block.IsOpen()) answer = static_cast<char>(block.Data()[0] = kMark);
        if (command == 'd' && block.IsOpen()) answer = static_cast<char>(block.Data()[0]);
        if (command == 'c') {
          block.Close();
          answer = '1';
        }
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
  // Told one command ('s': a start as the desktop makes it), its answer.
  char Ask(char command) {
    Tell(command);
    return Answer();
  }
  bool TakeRole() { return Ask('r') == '1'; }
  void Close() { Ask('c'); }
  bool Mark() { return Ask('m') == kMark; }
  bool SeesMark() { return Ask('d') == kMark; }

  // Tells the process what to do without waiting for its answer, and then waits for it: two
  // processes told one after the other run at once.
  void Tell(char command) {
    if (write(to_, &command, 1) != 1) to_ = -1;
  }
  char Answer() {
    char answer = '?';
    return read(from_, &answer, 1) == 1 ? answer : '?';
  }

  static constexpr size_t kSize = 4096;
  static constexpr char kMark = 42;

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

bool BlockExists(const std::string& name) {
  struct stat st;
  return stat(("/dev/shm" + SharedBlock::SystemName(name)).c_str(), &st) == 0;
}

// A home and a runtime folder of the test's own, and the user's lock folder in that home.
struct LockScratch {
  systest::ScratchFolder root{"talvo_lockhome"};
  systest::ScratchFolder runtime{"talvo_runtime"};
  std::string folder = systest::LockFolderIn(root.path()).string();
  StartEnvironment withRuntime() const { return {geteuid(), runtime.path().c_str(), root.path().c_str()}; }
  StartEnvironment withoutRuntime() const { return {geteuid(), nullptr, root.path().c_str()}; }
};

}  // namespace

// A login shell sets $XDG_RUNTIME_DIR, an su or ssh shell of the same user may not: two starts
// from the two, started together, once locked in different folders and both became masters, each
// taking the block the other had made but not yet stamped for stale. Every start locks in one
// place, so exactly one of the two is the master in every round.
TEST(SharedBlock, StartsWithAndWithoutARuntimeFolderNeverBecomeTwoMasters) {
  const LockScratch scratch;
  const std::string name = "two-masters-" + std::to_string(getpid());
  constexpr int kRounds = 50;
  int twoMasters = 0, noMaster = 0;
  for (int round = 0; round < kRounds; ++round) {
    UserProcess login(scratch.withRuntime(), name), su(scratch.withoutRuntime(), name);
    login.Tell('s');
    su.Tell('s');
    const int masters = (login.Answer() == '1') + (su.Answer() == '1');
    twoMasters += masters == 2;
    noMaster += masters == 0;
  }
  EXPECT_EQ(twoMasters, 0) << "of " << kRounds << " rounds";
  EXPECT_EQ(noMaster, 0) << "of " << kRounds << " rounds";
  EXPECT_FALSE(BlockExists(name));  // the last user of each round removed it
  struct stat st;
  ASSERT_EQ(lstat(scratch.folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Closing removes the block only when its last user leaves, whichever environment each user
// started in: a user that leaves first does not take the block from one still mapping it, and a
// later start joins that same block.
TEST(SharedBlock, OnlyTheLastUserToCloseRemovesTheBlock) {
  const LockScratch scratch;
  const std::string name = "last-user-" + std::to_string(getpid());
  using Opened = SharedBlock::Opened;
  UserProcess first(scratch.withRuntime(), name), second(scratch.withoutRuntime(), name),
      third(scratch.withRuntime(), name);
  ASSERT_EQ(first.Open(), Opened::Created);
  ASSERT_TRUE(first.TakeRole());
  ASSERT_TRUE(first.Mark());
  ASSERT_EQ(second.Open(), Opened::Existing);
  EXPECT_TRUE(second.SeesMark());
  first.Close();
  EXPECT_TRUE(BlockExists(name));
  EXPECT_EQ(third.Open(), Opened::Existing);
  EXPECT_TRUE(third.SeesMark());
  second.Close();
  EXPECT_TRUE(BlockExists(name));
  third.Close();
  EXPECT_FALSE(BlockExists(name));
  EXPECT_FALSE(std::filesystem::exists(scratch.folder + "/" + SharedBlock::LockFileName(name)));
}

// A lock folder that is not the user's alone is refused, even where $XDG_RUNTIME_DIR names a
// private folder: a start that locked there would not be found by a start without it. The folder
// is left as it was, and named to the user.
TEST(SharedBlock, ALockFolderThatIsNotPrivateIsRefusedWhateverTheEnvironment) {
  const std::string name = "refused-" + std::to_string(getpid());
  const struct {
    const char* what;
    bool needsRoot;
    void (*spoil)(const std::string& folder, const std::string& elsewhere);
  } cases[] = {
      {"a link to a private folder", false,
       [](const std::string& folder, const std::string& elsewhere) { ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0); }},
      {"a folder its group may write", false,
       [](const std::string& folder, const std::string&) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(chmod(folder.c_str(), 0770), 0);
       }},
      {"a folder others may enter", false,
       [](const std::string& folder, const std::string&) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(chmod(folder.c_str(), 0701), 0);
       }},
      {"a private folder of another user's", true,
       [](const std::string& folder, const std::string&) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(chown(folder.c_str(), geteuid() + 1, getegid()), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;  // only root gives a folder away
    const LockScratch scratch;
    const std::string elsewhere = scratch.root.path().string() + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    std::filesystem::create_directories(std::filesystem::path(scratch.folder).parent_path());
    c.spoil(scratch.folder, elsewhere);
    UserProcess start(scratch.withRuntime(), name);
    EXPECT_EQ(start.Open(), SharedBlock::Opened::NoBlock);
    start.Close();
    EXPECT_FALSE(BlockExists(name));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_TRUE(std::filesystem::is_empty(scratch.runtime.path()));
  }
}

// Another user who may change a folder on the way to the user's lock folder (a folder of theirs, or
// one that a group of theirs or everyone may write in) could move the lock folder aside while a
// start holds the role, and the user's next start would make a new one and take the role beside the
// first. Such a way is refused; a way through the user's own folders, a shared folder with the
// sticky bit (as /tmp is) or a folder that only the user's own group may write in is taken. Needs
// two users, so it runs as root and plays both.
TEST(SharedBlock, AWayToTheLockFolderThatAnotherUserMayChangeIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to act as two users";
  namespace fs = std::filesystem;
  const uid_t user = 3000000 + static_cast<uid_t>(getpid() % 1000000) * 2, other = user + 1;
  const std::string name = "way-" + std::to_string(getpid());
  // root's group is root's alone: a folder of root's that its group may write in is root's alone.
  const group* rootGroup = getgrgid(0);
  const bool rootGroupPrivate = rootGroup && std::string(rootGroup->gr_name) == "root" && !rootGroup->gr_mem[0];
  using Opened = SharedBlock::Opened;
  struct Way {
    fs::path home, shared;  // the user's home; a folder of root's with the sticky bit, open to all
    uid_t user, other;
    void Folder(const fs::path& path, mode_t mode, uid_t owner, gid_t group) const {
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
      ASSERT_EQ(chown(path.c_str(), owner, group), 0);
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }
    void CacheLinkedTo(const fs::path& target) const { ASSERT_EQ(symlink(target.c_str(), (home / ".cache").c_str()), 0); }
  };
  const struct {
    const char* what;
    bool asRoot;  // the start is root's (in root's home), not the user's
    void (*make)(const Way& way);
    Opened opened;
  } cases[] = {
      {"the cache folder a link into a folder of another user's", false,
       [](const Way& way) {
         way.Folder(way.shared / "cache", 0777, way.other, way.other);
         way.CacheLinkedTo(way.shared / "cache");
       },
       Opened::NoBlock},
      {"the cache folder one that another user's group may write in", false,
       [](const Way& way) { way.Folder(way.home / ".cache", 0770, way.user, way.other); }, Opened::NoBlock},
      {"a home that everyone may write in", false,
       [](const Way& way) { ASSERT_EQ(chmod(way.home.c_str(), 0777), 0); }, Opened::NoBlock},
      {"the cache folder a link into a private folder in a shared folder with the sticky bit", false,
       [](const Way& way) {
         way.Folder(way.shared / "cache", 0700, way.user, way.user);
         way.CacheLinkedTo(way.shared / "cache");
       },
       Opened::Created},
      {"the cache folder one that only the user's own group may write in", true,
       [](const Way& way) { way.Folder(way.home / ".cache", 0770, 0, 0); }, Opened::Created},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asRoot && !rootGroupPrivate) continue;
    const systest::ScratchFolder home("talvo_wayhome"), shared("talvo_wayshared");
    const uid_t starter = c.asRoot ? 0 : user;
    ASSERT_EQ(chown(home.path().c_str(), starter, starter), 0);
    ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
    c.make(Way{home.path(), shared.path(), user, other});
    UserProcess start({starter, nullptr, home.path().c_str()}, name);
    EXPECT_EQ(start.Open(), c.opened);
    start.Close();
    EXPECT_FALSE(BlockExists(name));
    SharedBlock::Remove(name);
  }
}

namespace {

// Two users of the system, the user who starts and another, each with a home of their own (0755)
// in a scratch folder that both may pass through.
struct TwoUsers {
  systest::ScratchFolder root{"talvo_twousers"};
  std::filesystem::path userHome = root.path() / "user", otherHome = root.path() / "other";
  systest::ThrowawayUser user{userHome.string()}, other{otherHome.string()};
  TwoUsers() {
    if (!Made()) return;
    chmod(root.path().c_str(), 0755);
    Folder(userHome, 0755, user);
    Folder(otherHome, 0755, other);
  }
  bool Made() const { return user.Made() && other.Made(); }
  // A folder of whose with that mode, or a link of whose to target.
  static void Folder(const std::filesystem::path& path, mode_t mode, const systest::ThrowawayUser& whose) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(chown(path.c_str(), whose.Uid(), whose.Gid()), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
  static void Link(const std::filesystem::path& path, const std::filesystem::path& target,
                   const systest::ThrowawayUser& whose) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), whose.Uid(), whose.Gid()), 0) << path;
  }
  StartEnvironment Start() const { return {user.Uid(), nullptr, nullptr}; }  // in the home of the user's account
};

// The tests of starts among two users of the system.
class SharedBlockOfTwoUsers : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs users of the system of its own, which only root can make";
    ASSERT_TRUE(users.Made()) << "useradd could not make the test's users";
  }
  TwoUsers users;
};

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

}  // namespace

// The user's cache folder is a link into a folder that another user may change (theirs, or one
// open to all): what lies beyond is theirs to choose. A start once made its lock folder there and
// only then found it on a way another user may change; and with a link of the other user's
// there, leading back into the user's own folders, it never saw the other's folder at all, so
// that the other user, pointing that link elsewhere between two starts and keeping the block's
// name taken, made both starts masters. Every folder the way passes through is checked, links
// included, before anything is made.
TEST_F(SharedBlockOfTwoUsers, ALinkIntoAnotherUsersFolderNeverDecidesWhereTheLockFolderLies) {
  namespace fs = std::filesystem;
  const std::string name = "pointed-" + std::to_string(getpid());
  const fs::path open = users.otherHome / "open";
  TwoUsers::Folder(open, 0777, users.other);
  TwoUsers::Link(users.userHome / ".cache", open, users.user);

  // Nothing beyond the link yet: the start is refused and makes nothing in the other's folder.
  {
    UserProcess start(users.Start(), name);
    EXPECT_EQ(start.Open(), SharedBlock::Opened::NoBlock);
  }
  EXPECT_EQ(Names(open), std::vector<std::string>{});
  for (const std::string& made : Names(open)) fs::remove_all(open / made);

  // The other user's link leads back into the user's folders, and is pointed elsewhere between
  // two starts, with the block's plain name taken.
  for (const char* own : {".config", ".local"}) TwoUsers::Folder(users.userHome / own, 0700, users.user);
  TwoUsers::Link(open / "talvo3d", users.userHome / ".config", users.other);
  const std::string plain = "/talvo3d-" + std::to_string(users.user.Uid()) + "-" + name;
  const int planted = shm_open(plain.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(planted, 0);
  EXPECT_EQ(fchown(planted, users.other.Uid(), users.other.Gid()), 0);
  close(planted);
  UserProcess first(users.Start(), name), second(users.Start(), name);
  int masters = first.Ask('s') == '1';
  ASSERT_EQ(unlink((open / "talvo3d").c_str()), 0);
  TwoUsers::Link(open / "talvo3d", users.userHome / ".local", users.other);
  masters += second.Ask('s') == '1';
  EXPECT_EQ(masters, 0);
  EXPECT_EQ(Names(open), std::vector<std::string>{"talvo3d"});
  EXPECT_EQ(Names(users.userHome / ".config"), std::vector<std::string>{});
  EXPECT_EQ(Names(users.userHome / ".local"), std::vector<std::string>{});
  first.Close();
  second.Close();
  shm_unlink(plain.c_str());
}

// An access ACL that lets another user (or another user's group) write in the home or the cache
// folder lets them move the lock folder aside as a mode that lets them would: such a way is
// refused. The mode shows only the ACL's mask there, which a start once took for the user's own
// group. An ACL that lets others only read, whose mask keeps them from writing, or that lets only
// the user's own group write, is taken.
TEST_F(SharedBlockOfTwoUsers, AnAclThatLetsAnotherUserWriteOnTheWayIsRefused) {
  namespace fs = std::filesystem;
  const std::string name = "acl-" + std::to_string(getpid());
  constexpr uint16_t kUserObject = 0x01, kUser = 0x02, kGroupObject = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20;
  constexpr uint16_t kRead = 4, kWrite = 2, kSearch = 1, kAll = kRead | kWrite | kSearch, kLook = kRead | kSearch;
  using Opened = SharedBlock::Opened;
  const struct {
    const char* what;
    bool home;  // the ACL on the home, else on the cache folder
    uint16_t tag;
    uint32_t id;
    uint16_t allowed, mask;
    Opened opened;
  } cases[] = {
      {"another user may write in the cache folder", false, kUser, users.other.Uid(), kAll, kAll, Opened::NoBlock},
      {"another user may write in the home", true, kUser, users.other.Uid(), kAll, kAll, Opened::NoBlock},
      {"another user's group may write in the cache folder", false, kGroup, users.other.Gid(), kAll, kAll,
       Opened::NoBlock},
      {"another user may only look into the cache folder", false, kUser, users.other.Uid(), kLook, kAll,
       Opened::Created},
      {"the mask keeps another user from writing in the home", true, kUser, users.other.Uid(), kAll, kLook,
       Opened::Created},
      {"the user's own group may write in the cache folder", false, kGroup, users.user.Gid(), kAll, kAll,
       Opened::Created},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path cache = users.userHome / ".cache";
    TwoUsers::Folder(cache, 0700, users.user);
    const fs::path folder = c.home ? users.userHome : cache;
    // Entries in the order the system keeps them: by tag, then by id.
    const uint16_t own = c.home ? kLook : 0;
    std::vector<std::array<uint32_t, 3>> entries = {
        {kUserObject, kAll, ~0u}, {c.tag, c.allowed, c.id}, {kGroupObject, own, ~0u}, {kMask, c.mask, ~0u},
        {kOther, own, ~0u}};
    std::sort(entries.begin(), entries.end());
    std::vector<unsigned char> acl = {2, 0, 0, 0};
    for (const auto& [tag, allowed, id] : entries)
      for (const auto& [value, bytes] : {std::pair{tag, 2}, std::pair{allowed, 2}, std::pair{id, 4}})
        for (int i = 0; i < bytes; ++i) acl.push_back(static_cast<unsigned char>(value >> (8 * i)));
    ASSERT_EQ(setxattr(folder.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
        << std::strerror(errno);
    {
      UserProcess start(users.Start(), name);
      EXPECT_EQ(start.Open(), c.opened);
    }
    EXPECT_EQ(removexattr(folder.c_str(), "system.posix_acl_access"), 0);
    ASSERT_EQ(chmod(users.userHome.c_str(), 0755), 0);
    fs::remove_all(cache);
  }
  SharedBlock::Remove(name);
}

// The lock folder's name is checked and its files are made through one descriptor of the folder:
// a folder that others may enter, put under the name between a check of the name and an open of
// it, never gets a lock file. Here the user swaps the two folders as fast as it can while a start
// opens the block again and again.
TEST(SharedBlock, ALockFolderSwappedAfterItsCheckNeverGetsALockFile) {
  const LockScratch scratch;
  const std::string name = "swapped-" + std::to_string(getpid());
  ASSERT_EQ(setenv("TALVO_LOCK_HOME", scratch.root.path().c_str(), 1), 0);
  int inTheOpenFolder = 0;
  {
    const systest::SwappedLockFolder swapped(scratch.root.path());
    if (!swapped.Swapping()) GTEST_SKIP() << "no swap of two names on this file system";
    constexpr int kRounds = 5000;
    for (int round = 0; round < kRounds && inTheOpenFolder == 0; ++round) {
      SharedBlock block;
      block.Open(name, UserProcess::kSize);
      inTheOpenFolder += swapped.OpenFolderHolds(SharedBlock::LockFileName(name));
    }
  }
  SharedBlock::Remove(name);
  unsetenv("TALVO_LOCK_HOME");
  EXPECT_EQ(inTheOpenFolder, 0);
}

// Every start of the user locks in the home that the password database gives, whatever $HOME,
// $XDG_CACHE_HOME or $XDG_RUNTIME_DIR say (a login shell, su, sudo and ssh set them differently),
// never in a shared folder such as /tmp, where another user could make the folder first. A user
// that the database gives no home locks nowhere rather than somewhere a later start might not look.
TEST(SharedBlock, TheLockFolderLiesInTheHomeThePasswordDatabaseGives) {
  const systest::ScratchFolder elsewhere("talvo_elsewhere");
  // The lock folder of a start as that user (this process's when 0) with every variable pointing
  // elsewhere, through a pipe; another user's start also opens a block.
  auto placeOf = [&](uid_t user, SharedBlock::Opened* opened) {
    int out[2];
    if (pipe(out) != 0) return std::string("?");
    const pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      if (user && (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0))
        _exit(10);
      unsetenv("TALVO_LOCK_HOME");
      for (const char* variable : {"HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        setenv(variable, elsewhere.path().c_str(), 1);
      SharedBlock block;
      const SharedBlock::Opened result = user ? block.Open("nohome", 64) : SharedBlock::Opened::NoBlock;
      const std::string said = static_cast<char>('0' + static_cast<int>(result)) + platform::sys::LockFolderPlace();
      _exit(write(out[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 11);
    }
    close(out[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (said.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::string("?");
    *opened = static_cast<SharedBlock::Opened>(said[0] - '0');
    return said.substr(1);
  };
  SharedBlock::Opened opened{};
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    const std::string home = entry->pw_dir, place = placeOf(0, &opened);
    EXPECT_EQ(place.rfind(home == "/" ? "/." : home + "/", 0), 0u) << place << " is not under " << home;
    EXPECT_EQ(place.find(elsewhere.path().string()), std::string::npos) << place;
  }
  if (geteuid() == 0) {
    const uid_t unknown = 3000000 + static_cast<uid_t>(getpid() % 1000000) * 2;
    ASSERT_EQ(getpwuid(unknown), nullptr);
    ASSERT_EQ(chmod(elsewhere.path().c_str(), 0777), 0);  // somewhere that user could lock
    EXPECT_EQ(placeOf(unknown, &opened), "");
    EXPECT_EQ(opened, SharedBlock::Opened::NoBlock);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  }
}

// Another user holds each shared place that a start of the user could have looked in: the folder
// /tmp/talvo3d-<uid> (made first, open to all) and the block's plain name. Neither keeps the user's
// first start from the role, with or without $XDG_RUNTIME_DIR, and once the squat is gone a second
// start joins the first one's block and does not take the role beside it. Needs two users, so it
// runs as root and plays both; the user's home is a folder of the test's own.
TEST(SharedBlock, WhatAnotherUserHoldsInSharedPlacesNeverKeepsAStartOut) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to act as two users";
  // Users of this test alone: nobody else's folder or block is touched.
  const uid_t user = 3000000 + static_cast<uid_t>(getpid() % 1000000) * 2, other = user + 1;
  const std::string name = "squat-gone-" + std::to_string(getpid());
  const std::string plain = "/talvo3d-" + std::to_string(user) + "-" + name;
  const std::string tmpFolder = "/tmp/talvo3d-" + std::to_string(user);
  char home[] = "/tmp/talvo_squathome_XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  ASSERT_EQ(chown(home, user, user), 0);
  const systest::ScratchFolder runtime("talvo_squatruntime");
  ASSERT_EQ(chown(runtime.path().c_str(), user, user), 0);
  auto squat = [&](bool folder, bool block) {
    if (folder) {
      ASSERT_EQ(mkdir(tmpFolder.c_str(), 0777), 0);
      ASSERT_EQ(chmod(tmpFolder.c_str(), 0777), 0);
      ASSERT_EQ(chown(tmpFolder.c_str(), other, other), 0);
    }
    if (block) {
      const int fd = shm_open(plain.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(fchown(fd, other, other), 0);
      EXPECT_EQ(fchmod(fd, 0666), 0);
      EXPECT_EQ(ftruncate(fd, UserProcess::kSize), 0);
      close(fd);
    }
  };
  // Only what the other user holds: the user's own block may have the plain name.
  auto unsquat = [&](bool folder, bool block) {
    if (folder) std::filesystem::remove_all(tmpFolder);
    if (block) shm_unlink(plain.c_str());
  };
  const struct {
    const char* what;
    bool folder, block;     // what the other user holds
    bool firstHasRuntime;   // $XDG_RUNTIME_DIR set for the first start; the second has the other
  } cases[] = {
      {"the folder in /tmp, the first start with a runtime folder", true, false, true},
      {"the folder in /tmp, the first start without one", true, false, false},
      {"the block's name, the first start with a runtime folder", false, true, true},
      {"the block's name, the first start without one", false, true, false},
      {"both", true, true, false},
  };
  unsquat(true, true);
  using Opened = SharedBlock::Opened;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    squat(c.folder, c.block);
    UserProcess first({user, c.firstHasRuntime ? runtime.path().c_str() : nullptr, home}, name);
    EXPECT_EQ(first.Open(), Opened::Created);
    EXPECT_TRUE(first.TakeRole());
    unsquat(c.folder, c.block);
    UserProcess second({user, c.firstHasRuntime ? nullptr : runtime.path().c_str(), home}, name);
    EXPECT_EQ(second.Open(), Opened::Existing);
    EXPECT_FALSE(second.TakeRole());  // never beside a living first
  }
  unsquat(true, true);
  std::filesystem::remove_all(home);
}

// A home whose disk is full: the lock file is made but cannot be written. The block does not open,
// and the failure names the lock file and the system's "no space", for the user to be told which
// folder is full (not to look at the shared memory); once there is room again it opens.
TEST(SharedBlock, AFullLockFolderIsNamedAsTheFailureAndOpensOnceThereIsRoom) {
  const systest::ScratchFolder home("talvo_fullhome");
  systest::FullFolder full(home.path());
  full.Fill();
  if (!full.Why().empty()) GTEST_SKIP() << full.Why();
  const std::string saved = std::getenv("TALVO_LOCK_HOME") ? std::getenv("TALVO_LOCK_HOME") : "";
  setenv("TALVO_LOCK_HOME", home.path().c_str(), 1);
  const std::string name = "full-" + std::to_string(getpid());
  SharedBlock block;
  EXPECT_EQ(block.Open(name, UserProcess::kSize), SharedBlock::Opened::NoBlock);
  EXPECT_EQ(block.LastFailure().error, ENOSPC) << std::strerror(block.LastFailure().error);
  EXPECT_EQ(block.LastFailure().path, SharedBlock::LockPath(name));
  EXPECT_FALSE(BlockExists(name));
  full.Free();
  EXPECT_EQ(block.Open(name, UserProcess::kSize), SharedBlock::Opened::Created);
  EXPECT_EQ(block.LastFailure().error, 0);
  block.Close();
  setenv("TALVO_LOCK_HOME", saved.c_str(), 1);
}
