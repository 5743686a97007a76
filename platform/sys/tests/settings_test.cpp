#include "platform/sys/settings.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "accessacl.h"
#include "fileowners.h"
#include "lockedstore.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;
using namespace platform::sys;

namespace {

constexpr const char* kKey = "Software\\talvo3d\\Talvo\\CurrentVersion";

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = systest::MakeScratchFolder("talvo_settings");
    setenv("TALVO_USER_SETTINGS", (root / "user" / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (root / "machine.db").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(SettingsTest, TextRoundTripIgnoresCaseOfKeysAndNames) {
  std::string v;
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", v), SettingsStatus::NoKey);
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", "50"), SettingsStatus::Ok);
  EXPECT_TRUE(fs::exists(root / "user" / "user.db"));
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, "SOFTWARE\\TALVO3D\\talvo\\currentversion", "maintimer", v),
            SettingsStatus::Ok);
  EXPECT_EQ(v, "50");
  // Writing under another case replaces the one value.
  WriteSettingText(SettingsRoot::CurrentUser, kKey, "MAINTIMER", "75");
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "75");
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "Shimmer", v), SettingsStatus::NoValue);
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, "Software\\other", "MainTimer", v), SettingsStatus::NoKey);
}

TEST_F(SettingsTest, ValuesKeepTheirType) {
  SettingValue n;
  n.type = SettingType::Number;
  n.number = 4000000000LL;
  SettingValue b;
  b.type = SettingType::Binary;
  b.data = std::string("\0\1\2", 3);
  ASSERT_EQ(WriteSetting(SettingsRoot::CurrentUser, kKey, "Count", n), SettingsStatus::Ok);
  ASSERT_EQ(WriteSetting(SettingsRoot::CurrentUser, kKey, "Blob", b), SettingsStatus::Ok);
  SettingValue got;
  ASSERT_EQ(ReadSetting(SettingsRoot::CurrentUser, kKey, "Count", got), SettingsStatus::Ok);
  EXPECT_EQ(got.type, SettingType::Number);
  EXPECT_EQ(got.number, 4000000000LL);
  ASSERT_EQ(ReadSetting(SettingsRoot::CurrentUser, kKey, "Blob", got), SettingsStatus::Ok);
  EXPECT_EQ(got.type, SettingType::Binary);
  EXPECT_EQ(got.data, b.data);
  std::string text;
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "Count", text), SettingsStatus::WrongType);
}

TEST_F(SettingsTest, RootsAreSeparateAndMachineRootsShareTheMachineFile) {
  WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/talvo3d/");
  WriteSettingText(SettingsRoot::ClassesRoot, kKey, "Home", "classes");
  EXPECT_TRUE(fs::exists(root / "machine.db"));
  EXPECT_FALSE(fs::exists(root / "user" / "user.db"));
  std::string v;
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "Home", v), SettingsStatus::NoKey);
  ASSERT_EQ(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "/opt/talvo3d/");
}

TEST_F(SettingsTest, SubKeysAndDeletingATree) {
  for (const char* k : {"Base\\beta\\deep", "Base\\Alpha", "Base\\Gamma"})
    ASSERT_EQ(CreateSettingsKey(SettingsRoot::CurrentUser, k), SettingsStatus::Ok);
  WriteSettingText(SettingsRoot::CurrentUser, "Base\\beta\\deep", "v", "1");
  EXPECT_EQ(SettingsSubKeys(SettingsRoot::CurrentUser, "base"),
            (std::vector<std::string>{"Alpha", "beta", "Gamma"}));

  EXPECT_EQ(DeleteSettingsKey(SettingsRoot::CurrentUser, "BASE\\Beta"), SettingsStatus::Ok);
  EXPECT_FALSE(SettingsKeyExists(SettingsRoot::CurrentUser, "Base\\beta\\deep"));
  EXPECT_TRUE(SettingsKeyExists(SettingsRoot::CurrentUser, "Base\\Alpha"));
  EXPECT_EQ(DeleteSettingsKey(SettingsRoot::CurrentUser, "Base\\beta"), SettingsStatus::NoKey);
  EXPECT_EQ(DeleteSettingsKey(SettingsRoot::CurrentUser, ""), SettingsStatus::Failed);
  EXPECT_EQ(DeleteSettingsKey(SettingsRoot::CurrentUser, "Base"), SettingsStatus::Ok);
  EXPECT_TRUE(SettingsSubKeys(SettingsRoot::CurrentUser, "Base").empty());
}

TEST_F(SettingsTest, AFileDeletedWhileOpenIsMadeAgain) {
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "a", "1"), SettingsStatus::Ok);
  fs::remove_all(root / "user");
  std::string v;
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "a", v), SettingsStatus::NoKey);
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "b", "2"), SettingsStatus::Ok);
  ASSERT_TRUE(fs::exists(root / "user" / "user.db"));
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "b", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "2");
}

// Programs that write one store at once, each many values one by one, lose none of them and are
// never turned away: the user's store, written in place, and the machine's, written by replacing
// the file. A writer waits as long as the others' writes go through.
TEST_F(SettingsTest, ConcurrentProcessesLoseNoValue) {
  constexpr int kProcesses = 8;
  constexpr int kWrites = 40;
  for (SettingsRoot store : {SettingsRoot::CurrentUser, SettingsRoot::LocalMachine}) {
    SCOPED_TRACE(SettingsFile(store));
    WriteSettingText(store, kKey, "start", "1");  // the parent holds a connection too
    pid_t children[kProcesses];
    for (int p = 0; p < kProcesses; ++p) {
      children[p] = fork();
      ASSERT_GE(children[p], 0);
      if (children[p] == 0) {
        int failures = 0;
        for (int i = 0; i < kWrites; ++i) {
          std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
          if (WriteSettingText(store, kKey, name, std::to_string(i)) != SettingsStatus::Ok) ++failures;
        }
        _exit(failures == 0 ? 0 : 1);
      }
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int found = 0;
    for (int p = 0; p < kProcesses; ++p) {
      for (int i = 0; i < kWrites; ++i) {
        std::string v;
        if (ReadSettingText(store, kKey, "p" + std::to_string(p) + "_" + std::to_string(i), v) == SettingsStatus::Ok &&
            v == std::to_string(i))
          ++found;
      }
    }
    EXPECT_EQ(found, kProcesses * kWrites);
  }
}

TEST_F(SettingsTest, ThePresentationPlayersFileHoldsEveryRootAndLeavesTheOthersAlone) {
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", "50"), SettingsStatus::Ok);
  ASSERT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/talvo/"), SettingsStatus::Ok);
  const std::string user = SettingsFile(SettingsRoot::CurrentUser);

  UsePresentationSettings(true);
  const std::string player = (fs::path(user).parent_path() / "lumbrixview.db").string();
  EXPECT_EQ(SettingsFile(SettingsRoot::CurrentUser), player);
  EXPECT_EQ(SettingsFile(SettingsRoot::LocalMachine), player);
  std::string v;
  EXPECT_NE(ReadSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", v), SettingsStatus::Ok);
  EXPECT_NE(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Ok);
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", "70"), SettingsStatus::Ok);
  ASSERT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/home/u/lumbrix/"), SettingsStatus::Ok);
  UsePresentationSettings(false);

  ASSERT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "50");
  ASSERT_EQ(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "/opt/talvo/");
}

// Another program holds a store locked (a database tool in the middle of a transaction). A call
// that meets the lock waits a little, then says Locked and names the store; that costs the call
// only: the next call waits again, and gets through when the lock is let go while it waits. A
// writer's lock leaves reading as it was.
TEST_F(SettingsTest, AGiveUpCostsThatCallOnly) {
  if (!systest::WaitsAreVisible()) GTEST_SKIP() << "this system does not show the system call a thread is in";
  using Hold = systest::LockedStore::Hold;
  const struct Case {
    SettingsRoot root;
    Hold hold;
    const char* otherFile;  // a store this process has not opened yet: "" for the one in use
  } cases[] = {
      {SettingsRoot::LocalMachine, Hold::Everything, ""},
      {SettingsRoot::LocalMachine, Hold::Writes, ""},
      {SettingsRoot::CurrentUser, Hold::Writes, ""},
      {SettingsRoot::CurrentUser, Hold::Everything, "locked/user.db"},
  };
  for (const Case& c : cases) {
    if (*c.otherFile) setenv("TALVO_USER_SETTINGS", (root / c.otherFile).c_str(), 1);
    const std::string file = SettingsFile(c.root);
    SCOPED_TRACE(file);
    fs::create_directories(fs::path(file).parent_path());
    if (!*c.otherFile) ASSERT_EQ(WriteSettingText(c.root, kKey, "Home", "/opt/talvo/"), SettingsStatus::Ok);
    std::optional<systest::LockedStore> lock(std::in_place, file, c.hold);
    ASSERT_TRUE(lock->Holding());
    EXPECT_EQ(CheckSettingsStore(c.root, SettingsUse::Write), SettingsStatus::Locked);
    EXPECT_EQ(LastSettingsFailure().file, file);
    EXPECT_EQ(LastSettingsFailure().status, SettingsStatus::Locked);
    std::string v;
    if (c.hold == Hold::Writes) {
      EXPECT_EQ(CheckSettingsStore(c.root, SettingsUse::Read), SettingsStatus::Ok);  // a program that only reads
      ASSERT_EQ(ReadSettingText(c.root, kKey, "Home", v), SettingsStatus::Ok);
      EXPECT_EQ(v, "/opt/talvo/");
    }
    SettingsStatus status = SettingsStatus::Failed;
    EXPECT_TRUE(systest::WhileItWaits([&] { status = WriteSettingText(c.root, kKey, "MainTimer", "50"); },
                                      [&] { lock.reset(); }));
    EXPECT_EQ(status, SettingsStatus::Ok);
    ASSERT_EQ(ReadSettingText(c.root, kKey, "MainTimer", v), SettingsStatus::Ok);
    EXPECT_EQ(v, "50");
    EXPECT_EQ(CheckSettingsStore(c.root, SettingsUse::Write), SettingsStatus::Ok);
  }
  // A store that does not exist yet is no fault.
  setenv("TALVO_USER_SETTINGS", (root / "none" / "user.db").c_str(), 1);
  EXPECT_EQ(CheckSettingsStore(SettingsRoot::CurrentUser, SettingsUse::Write), SettingsStatus::Ok);
}

// A read of a store that a read gave up on (another program holds it locked against reading), while
// the store stands as it stood then, gives up at once: a program that reads many values (the
// desktop's start reads the machine's store for each) goes on with what it can read instead of
// waiting a few seconds for each. Once the lock is let go, reads read again.
TEST_F(SettingsTest, AReadOfAStoreAReadGaveUpOnGivesUpAtOnce) {
  if (!systest::WaitsAreVisible()) GTEST_SKIP() << "this system does not show the system call a thread is in";
  ASSERT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/talvo/"), SettingsStatus::Ok);
  std::optional<systest::LockedStore> lock(std::in_place, SettingsFile(SettingsRoot::LocalMachine));
  ASSERT_TRUE(lock->Holding());
  std::string v;
  EXPECT_EQ(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Locked);
  SettingsStatus status = SettingsStatus::Ok;
  EXPECT_FALSE(systest::WhileItWaits([&] { status = ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v); },
                                     [] {}));
  EXPECT_EQ(status, SettingsStatus::Locked);
  lock.reset();
  ASSERT_EQ(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "/opt/talvo/");
}

// Another program reads a store and keeps its read transaction open (any user may read the
// machine's store, with sqlite3 or any database tool). A write neither waits for it nor is refused,
// and the store counts as usable.
TEST_F(SettingsTest, AReaderNeverHoldsUpAWriter) {
  for (SettingsRoot store : {SettingsRoot::LocalMachine, SettingsRoot::CurrentUser}) {
    const std::string file = SettingsFile(store);
    SCOPED_TRACE(file);
    ASSERT_EQ(WriteSettingText(store, kKey, "Home", "/opt/old/"), SettingsStatus::Ok);
    systest::LockedStore reader(file, systest::LockedStore::Hold::Reads);
    ASSERT_TRUE(reader.Holding());
    EXPECT_EQ(CheckSettingsStore(store, SettingsUse::Write), SettingsStatus::Ok);
    EXPECT_EQ(WriteSettingText(store, kKey, "Home", "/opt/new/"), SettingsStatus::Ok);
    std::string v;
    ASSERT_EQ(ReadSettingText(store, kKey, "Home", v), SettingsStatus::Ok);
    EXPECT_EQ(v, "/opt/new/");
  }
}

// Any user who may read the machine's store (an install's in a folder others may enter, the store
// 0644) can hold read locks on every byte SQLite locks it by, through a descriptor that only reads.
// Its writers once waited for that reader and gave up: root's install step failed, and the owner of
// a per-user install could not start the desktop. A writer neither waits for it nor is refused.
TEST_F(SettingsTest, AReadersLocksHoldUpNoWriterOfTheMachinesStore) {
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  const std::string file = SettingsFile(SettingsRoot::LocalMachine);
  ASSERT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/old/"), SettingsStatus::Ok);
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  // Another user where this process may become one, else another process that only reads.
  const uid_t reader = geteuid() == 0 ? systest::kNobody : uid_t(-1);
  const systest::LockedStore locks(file, systest::LockedStore::Hold::ReadLocks, reader);
  if (!locks.Holding()) GTEST_SKIP() << "another user cannot open " << file << " (TMPDIR is closed to others)";
  EXPECT_EQ(CheckSettingsStore(SettingsRoot::LocalMachine, SettingsUse::Write), SettingsStatus::Ok);
  EXPECT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/new/"), SettingsStatus::Ok);
  std::string v;
  ASSERT_EQ(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "/opt/new/");
}

// Whether a process of the user (with the user's own number for a group, and no other) can open
// the file so.
bool OpensAs(uid_t user, const std::string& path, int flags) {
  const pid_t child = fork();
  if (child == 0) {
    const gid_t group = static_cast<gid_t>(user);
    if (setgroups(0, nullptr) != 0 || setresgid(group, group, group) != 0 || setresuid(user, user, user) != 0) _exit(2);
    _exit(open(path.c_str(), flags | O_CLOEXEC) >= 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writers of the machine's store take turns by a lock file beside it, ".<store>.lock", that only
// those who may write the store can open: its owner, its group where the group may write, whom its
// ACL lets write; a reader can take no lock of it. The file stands while a writer's turn lasts
// (here while the writer waits for a database tool's write transaction to end) and goes with it.
TEST_F(SettingsTest, WritersTakeTurnsByAFileOnlyTheyMayOpen) {
  if (geteuid() != 0) GTEST_SKIP() << "needs users of the system besides this one, which only root can be";
  if (!systest::WaitsAreVisible()) GTEST_SKIP() << "this system does not show the system call a thread is in";
  constexpr uid_t kOwner = 4244, kWriter = 4243;
  const gid_t group = *systest::SecondGroup();
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  if (!OpensAs(kWriter, root.string(), O_RDONLY | O_DIRECTORY)) GTEST_SKIP() << "TMPDIR is closed to others";
  const std::string file = SettingsFile(SettingsRoot::LocalMachine);
  ASSERT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/old/"), SettingsStatus::Ok);
  ASSERT_EQ(chown(file.c_str(), kOwner, group), 0);
  ASSERT_EQ(chmod(file.c_str(), systest::kModeOfWriterAcl), 0);
  if (!systest::GiveAcl(file, systest::WriterAcl(kWriter))) GTEST_SKIP() << "this file system keeps no ACLs";
  const std::string lock = (root / ".machine.db.lock").string();

  std::optional<systest::LockedStore> tool(std::in_place, file, systest::LockedStore::Hold::Writes);
  ASSERT_TRUE(tool->Holding());
  SettingsStatus status = SettingsStatus::Failed;
  EXPECT_TRUE(systest::WhileItWaits([&] { status = WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/new/"); },
                                    [&] {
                                      struct stat st {};
                                      ASSERT_EQ(lstat(lock.c_str(), &st), 0) << "no lock file while a writer's turn lasts";
                                      EXPECT_TRUE(S_ISREG(st.st_mode));
                                      EXPECT_EQ(st.st_uid, kOwner);
                                      EXPECT_EQ(st.st_gid, group);
                                      EXPECT_EQ(st.st_mode & 07777, 0660u);
                                      EXPECT_EQ(systest::AccessAclOf(lock), systest::AclNaming(kWriter, {6, 6, 6, 6, 0}));
                                      EXPECT_TRUE(OpensAs(kWriter, lock, O_RDWR));
                                      EXPECT_FALSE(OpensAs(systest::kNobody, lock, O_RDONLY));
                                      tool.reset();
                                    }));
  EXPECT_EQ(status, SettingsStatus::Ok);
  EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
}

// A write of the machine's store puts a new file in its place, which keeps what the store's owner
// set on the old one: its mode, its group, its ACL and, written by the administrator, its owner
// (the administrator's write of another user's store once left it 0644 without its ACL).
TEST_F(SettingsTest, TheMachinesStoreKeepsItsOwnerModeGroupAndAcl) {
  const std::optional<gid_t> group = systest::SecondGroup();
  const bool others = geteuid() == 0;  // only root can give the store to another user
  const struct Case {
    const char* name;
    mode_t mode;
    bool acl;      // an ACL that lets one user more write it
    bool theirs;   // another user's store
  } cases[] = {{"own.db", 0640, false, false}, {"theirs.db", systest::kModeOfWriterAcl, true, true}};
  for (const Case& c : cases) {
    if (c.theirs && !others) continue;
    SCOPED_TRACE(c.name);
    setenv("TALVO_MACHINE_SETTINGS", (root / c.name).c_str(), 1);
    const std::string file = SettingsFile(SettingsRoot::LocalMachine);
    ASSERT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/old/"), SettingsStatus::Ok);
    if (group) ASSERT_EQ(chown(file.c_str(), uid_t(-1), *group), 0);
    if (c.theirs) ASSERT_EQ(chown(file.c_str(), systest::kNobody, gid_t(-1)), 0);
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    if (c.acl && !systest::GiveAcl(file, systest::WriterAcl(4243))) continue;  // a file system without ACLs
    const std::string acl = systest::AccessAclOf(file);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/new/"), SettingsStatus::Ok);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file, which a reader of the old one never held up
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(systest::AccessAclOf(file), acl);
    std::string v;
    ASSERT_EQ(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Ok);
    EXPECT_EQ(v, "/opt/new/");
  }
}

// The user's store and its folder are the user's alone, whatever the umask: nobody else can read
// the settings, nor hold the store with a read transaction. A store that an earlier version left
// readable by all is made the user's alone when the user owns it; another user's is left as it is.
TEST_F(SettingsTest, TheUsersStoreIsTheUsersAlone) {
  const mode_t mask = umask(002);
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", "50"), SettingsStatus::Ok);
  EXPECT_EQ(systest::ModeOf((root / "user").string()).bits, 0700u);
  for (const char* made : {"user.db", "user.db-wal", "user.db-shm"})
    if (fs::exists(root / "user" / made)) EXPECT_EQ(systest::ModeOf((root / "user" / made).string()).bits, 0600u) << made;

  const struct {
    const char* name;
    bool others;  // another user's store
  } cases[] = {{"earlier", false}, {"theirs", true}};
  for (const auto& c : cases) {
    if (c.others && geteuid() != 0) continue;  // only root can make another user's file
    SCOPED_TRACE(c.name);
    const fs::path file = root / c.name / "user.db";
    fs::create_directories(file.parent_path());
    systest::LockedStore{file.string(), systest::LockedStore::Hold::Writes};  // makes the file
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    if (c.others) ASSERT_EQ(chown(file.c_str(), systest::kNobody, systest::kNobody), 0);
    setenv("TALVO_USER_SETTINGS", file.c_str(), 1);
    std::string v;
    ReadSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", v);
    EXPECT_EQ(systest::ModeOf(file.string()).bits, c.others ? 0644u : 0600u);
  }
  umask(mask);
}

// A per-user store is used only where it is the user's own: another user's file (root run with
// HOME left at that user's home), or a folder of theirs where the store would be made, is neither
// read nor written, and the failure says whose it is.
TEST_F(SettingsTest, AnotherUsersStoreIsNeitherBelievedNorWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  const fs::path theirs = root / "theirs" / "user.db";
  fs::create_directories(theirs.parent_path());
  setenv("TALVO_USER_SETTINGS", theirs.c_str(), 1);
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "Home", "/opt/theirs/"), SettingsStatus::Ok);
  ASSERT_EQ(chown(theirs.c_str(), systest::kNobody, systest::kNobody), 0);
  const fs::path unmade = root / "their folder" / "user.db";
  fs::create_directories(unmade.parent_path());
  ASSERT_EQ(chown(unmade.parent_path().c_str(), systest::kNobody, systest::kNobody), 0);
  const struct {
    const fs::path& file;
    std::string cause;
  } cases[] = {{theirs, "it belongs to another user, "},
               {unmade, "its folder " + unmade.parent_path().string() + " belongs to another user, "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    setenv("TALVO_USER_SETTINGS", c.file.c_str(), 1);
    std::string v;
    EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "Home", v), SettingsStatus::Untrusted);
    EXPECT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "Home", "/opt/root/"), SettingsStatus::Untrusted);
    const SettingsFailure failure = LastSettingsFailure();
    EXPECT_EQ(failure.file, c.file.string());
    EXPECT_EQ(failure.cause.rfind(c.cause, 0), 0u) << failure.cause;
  }
  EXPECT_FALSE(fs::exists(unmade));
  setenv("TALVO_USER_SETTINGS", theirs.c_str(), 1);
  ASSERT_EQ(chown(theirs.c_str(), 0, 0), 0);
  std::string v;
  ASSERT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "Home", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "/opt/theirs/") << "written while it was another user's";
}

// A program started in a folder removed since, with its store named by a relative path
// (TALVO_USER_SETTINGS=settings/user.db) whose folder does not stand: each call once looked for
// the store's nearest folder for ever, and the program hung at its first setting. Each call ends:
// nothing is read there, and no store can be made there.
TEST_F(SettingsTest, AStoreNamedFromACurrentFolderRemovedSinceIsLookedForOnce) {
  const fs::path gone = root / "gone";
  fs::create_directory(gone);
  const fs::path was = fs::current_path();
  ASSERT_EQ(chdir(gone.c_str()), 0);
  fs::remove(gone);
  setenv("TALVO_USER_SETTINGS", "settings/user.db", 1);
  std::string v;
  const SettingsStatus read = ReadSettingText(SettingsRoot::CurrentUser, kKey, "Home", v);
  const SettingsStatus written = WriteSettingText(SettingsRoot::CurrentUser, kKey, "Home", "/opt/talvo/");
  ASSERT_EQ(chdir(was.c_str()), 0);
  EXPECT_EQ(read, SettingsStatus::NoKey);
  EXPECT_EQ(written, SettingsStatus::NoStore);
}

TEST(SettingsFiles, DefaultPlaces) {
  unsetenv("TALVO_USER_SETTINGS");
  unsetenv("TALVO_MACHINE_SETTINGS");
  setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
  EXPECT_EQ(SettingsFile(SettingsRoot::CurrentUser), "/home/u/.cfg/talvo3d/user-settings.db");
  // The build tree is laid out like an install folder: the library lies in its bin.
  EXPECT_EQ(SettingsFile(SettingsRoot::LocalMachine), std::string(TALVO_BINARY_DIR) + "/machine-settings.db");
}

// A program started without HOME (by env -i, a service, a package's scripts) finds the user's
// settings in the home the password database gives its user, as every program of the user's does,
// never under the folder it was started in; HOME, where set, decides.
TEST(SettingsFiles, WithoutHomeTheAccountsHome) {
  unsetenv("TALVO_USER_SETTINGS");
  unsetenv("XDG_CONFIG_HOME");
  const char* was = std::getenv("HOME");
  const std::optional<std::string> home = was ? std::optional<std::string>(was) : std::nullopt;
  const passwd* account = getpwuid(geteuid());
  ASSERT_NE(account, nullptr);
  const std::string accounts = std::string(account->pw_dir) + "/.config/talvo3d/user-settings.db";
  const struct {
    const char* home;  // null: unset
    std::string file;
  } cases[] = {{"/home/u", "/home/u/.config/talvo3d/user-settings.db"}, {nullptr, accounts}, {"", accounts}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home ? c.home : "(unset)");
    if (c.home) setenv("HOME", c.home, 1);
    else unsetenv("HOME");
    EXPECT_EQ(SettingsFile(SettingsRoot::CurrentUser), c.file);
  }
  if (home) setenv("HOME", home->c_str(), 1);
  else unsetenv("HOME");
}

}  // namespace
