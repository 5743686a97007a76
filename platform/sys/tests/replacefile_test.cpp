#include "platform/sys/replacefile.h"

#include "platform/sys/keptcopy.h"
#include "platform/sys/savetarget.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "accessacl.h"
#include "fatmount.h"
#include "fileowners.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = systest::MakeScratchFolder("replacefile");
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  size_t Entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  fs::path dir;
};

}  // namespace

TEST_F(ReplaceFileTest, ReadOnlyFilesAreNotReplaced) {
  const fs::path file = dir / "locked.rwq";
  Write(file, "old");
  chmod(file.c_str(), 0444);
  platform::sys::ReplaceFile r;
  EXPECT_FALSE(r.Open(file.string(), false));
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(Entries(), 1u);  // no copy left behind
}

TEST_F(ReplaceFileTest, CommitReplacesAndAbandonKeepsTheOldFile) {
  const fs::path file = dir / "world.rwq";
  Write(file, "old");
  chmod(file.c_str(), 0640);
  {
    platform::sys::ReplaceFile r;
    ASSERT_TRUE(r.Open(file.string(), false));
    std::fputs("half", r.File());
    EXPECT_EQ(Read(file), "old");  // nothing shows before the commit
  }  // dropped without a commit
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(Entries(), 1u);

  platform::sys::ReplaceFile r;
  ASSERT_TRUE(r.Open(file.string(), false));
  std::fputs("new", r.File());
  ASSERT_TRUE(r.Commit());
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(Entries(), 1u);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ReplaceFileTest, AppendingKeepsTheContentAndFollowsLinks) {
  const fs::path file = dir / "items.riq";
  const fs::path link = dir / "link.riq";
  Write(file, "first ");
  fs::create_symlink(file, link);
  platform::sys::ReplaceFile r;
  ASSERT_TRUE(r.Open(link.string(), true));
  std::fputs("second", r.File());
  ASSERT_TRUE(r.Commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(file), "first second");

  platform::sys::ReplaceFile fresh;
  ASSERT_TRUE(fresh.Open((dir / "new.riq").string(), true));
  std::fputs("only", fresh.File());
  ASSERT_TRUE(fresh.Commit());
  EXPECT_EQ(Read(dir / "new.riq"), "only");
}

TEST_F(ReplaceFileTest, RefusesWhatItCannotReplace) {
  platform::sys::ReplaceFile r;
  EXPECT_FALSE(r.Open("", false));
  EXPECT_FALSE(r.Open(dir.string(), false));  // a folder
  EXPECT_FALSE(r.Open((dir / "missing" / "x.rwq").string(), false));
  EXPECT_FALSE(r.Commit());
}

// A log in a folder others may write to: a link planted at its name gives way to a new log, and
// what it named stays as it was; a pipe or a device at the name is refused without waiting.
TEST_F(ReplaceFileTest, AppendingToALogNeverWritesThroughALink) {
  const fs::path log = dir / "TalvoErr.txt";
  const auto append = [](const fs::path& path, const char* text) {
    FILE* f = platform::sys::OpenForAppending(path.string());
    if (!f) return false;
    std::fputs(text, f);
    return std::fclose(f) == 0;
  };
  ASSERT_TRUE(append(log, "one "));
  ASSERT_TRUE(append(log, "two"));
  EXPECT_EQ(Read(log), "one two");

  const fs::path victim = dir / "victim.txt";
  Write(victim, "the user's own");
  fs::remove(log);
  fs::create_symlink(victim, log);
  ASSERT_TRUE(append(log, "three"));
  EXPECT_FALSE(fs::is_symlink(log));
  EXPECT_EQ(Read(log), "three");
  EXPECT_EQ(Read(victim), "the user's own");

  ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  EXPECT_FALSE(append(dir / "pipe.txt", "x"));
  EXPECT_FALSE(append(dir, "x"));  // a folder
  EXPECT_FALSE(append("", "x"));
}

TEST_F(ReplaceFileTest, AFenceAdmitsOnlyItsFolder) {
  fs::create_directories(dir / "in" / "deeper");
  fs::create_directories(dir / "out");
  Write(dir / "out" / "far.rsl", "far");
  fs::create_symlink(dir / "out" / "far.rsl", dir / "in" / "near.rsl");
  auto replaces = [](const fs::path& file) {
    platform::sys::ReplaceFile r;
    return r.Open(file.string(), false);
  };
  {
    platform::sys::WriteFence fence((dir / "in").string());
    EXPECT_TRUE(replaces(dir / "in" / "a.rwq"));
    EXPECT_TRUE(replaces(dir / "in" / "deeper" / "b.rwq"));
    EXPECT_FALSE(replaces(dir / "out" / "far.rsl"));
    EXPECT_FALSE(replaces(dir / "in" / "near.rsl"));  // a link leading out
    EXPECT_FALSE(replaces(dir / "in" / ".." / "out" / "c.rwq"));
    {
      platform::sys::WriteFence inner((dir / "in" / "deeper").string());
      EXPECT_FALSE(replaces(dir / "in" / "a.rwq"));  // both fences must admit it
      EXPECT_TRUE(replaces(dir / "in" / "deeper" / "b.rwq"));
    }
    EXPECT_TRUE(replaces(dir / "in" / "a.rwq"));
    platform::sys::WriteFence nowhere((dir / "missing").string());
    EXPECT_FALSE(replaces(dir / "in" / "a.rwq"));
  }
  EXPECT_TRUE(replaces(dir / "out" / "far.rsl"));
  EXPECT_EQ(Read(dir / "out" / "far.rsl"), "far");
}

TEST_F(ReplaceFileTest, TheNextSaveRemovesWhatAnInterruptedSaveLeft) {
  const fs::path file = dir / "world.rwq";
  Write(file, "old");
  Write(dir / ".world.rwq.backup", "mine");  // not a save's temporary file
  // A save killed before its commit: its temporary file stays beside the file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::sys::ReplaceFile r;
    _exit(r.Open(file.string(), false) && std::fputs("half", r.File()) >= 0 && std::fflush(r.File()) == 0 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Entries(), 3u);
  fs::path stale;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".world.rwq.talvo-save.")) stale = entry.path();
  ASSERT_FALSE(stale.empty());
  // The same name for another file, a file of the user's under a name of the form (none a save
  // made there), and a save of this file still running, are left alone.
  const fs::path other = dir / ".other.rwq.talvo-save.abcdef";
  fs::copy_file(stale, other);
  fs::last_write_time(other, fs::last_write_time(stale));
  const fs::path users = dir / ".world.rwq.talvo-save.Ab12Cd";
  Write(users, "the user's");
  fs::last_write_time(users, fs::last_write_time(stale));
  platform::sys::ReplaceFile running;
  ASSERT_TRUE(running.Open(file.string(), false));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(Entries(), 5u);  // the file, the backup, the other file's, the user's and the running save's
  platform::sys::ReplaceFile next;
  ASSERT_TRUE(next.Open(file.string(), false));
  std::fputs("new", next.File());
  EXPECT_EQ(Entries(), 6u);
  ASSERT_TRUE(next.Commit());
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(Entries(), 5u);  // the running save's copy stays for it
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(Read(users), "the user's");
  EXPECT_EQ(Read(dir / ".world.rwq.backup"), "mine");
}

// Whoever removes what saves made (the package's removal) takes what killed saves left by the saves'
// own rule: only a file a save marked as its own, at the name it was made as. A file of the user's
// at a name of the same form ("w.rwq.backup.wsv", six letters where a save's random part goes), and
// a file a save still running holds, stay and are named.
TEST_F(ReplaceFileTest, WhatKilledSavesLeftGoesByTheirMarkAndAnythingElseIsNamed) {
  const fs::path world = dir / "w.rwq";
  Write(world, "world");
  const std::shared_ptr<const platform::sys::HeldFolder> folder = platform::sys::HeldFolder::Open(dir.string());
  ASSERT_TRUE(folder);
  // Killed saves: the world's new file, and the new version of the copy kept beside it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string temp;
    platform::sys::SaveTarget plan;
    plan.mode = 0600;
    platform::sys::ReplaceFile copy;
    _exit(platform::sys::OpenSaveTemp(*folder, "w.rwq", ".wsv", plan, &temp) >= 0 &&
                  copy.Open((dir / "w.rwq~").string(), false) && std::fflush(copy.File()) == 0
              ? 0
              : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  std::vector<std::string> killed;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename() != "w.rwq") killed.push_back(entry.path().filename().string());
  ASSERT_EQ(killed.size(), 2u);
  const std::vector<std::string> users = {"w.rwq.backup.wsv", ".w.bmp.talvo-save.Ab12Cd", "w.rwq.Cd34Ef.wsv.txt"};
  for (const std::string& name : users) Write(dir / name, "the user's");
  platform::sys::ReplaceFile running;  // a save of the picture now
  ASSERT_TRUE(running.Open((dir / "w.bmp").string(), false));
  std::string runningTemp;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".w.bmp.talvo-save.") && entry.path().filename() != users[1])
      runningTemp = entry.path().filename().string();
  ASSERT_FALSE(runningTemp.empty());
  // Made before this removal started, as what saves left is.
  for (const auto& entry : fs::directory_iterator(dir))
    fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::seconds(10));

  EXPECT_EQ(platform::sys::RemoveSaveTempLeftovers(*folder, "w.rwq", ".wsv"), std::vector<std::string>{users[0]});
  EXPECT_EQ(platform::sys::RemoveReplacementLeftovers(*folder, "w.rwq~"), std::vector<std::string>{});
  std::vector<std::string> picture{users[1], runningTemp};
  std::sort(picture.begin(), picture.end());
  EXPECT_EQ(platform::sys::RemoveReplacementLeftovers(*folder, "w.bmp"), picture);
  for (const std::string& name : killed) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const std::string& name : users) EXPECT_EQ(Read(dir / name), "the user's") << name;
  EXPECT_TRUE(fs::exists(dir / runningTemp));
  EXPECT_EQ(Read(world), "world");
}

// Earlier versions' saves wrote their new file at the one fixed name "<world>.wsv" and marked
// nothing. The save and the removal alike take a file there only where it is what such a save left:
// the user's own single link, older than the world beside it (a save wrote that since) and holding
// what such a save writes, as the caller's judge says. Anything else there (the user's own file, a
// leftover newer than the world, which may hold changes the world lacks, a second name of a file)
// stays, and the removal names it.
TEST_F(ReplaceFileTest, TheEarlierSavesNameGoesOnlyWhereSuchASaveLeftIt) {
  const std::string earlier = "w.rwq.wsv";
  const fs::path world = dir / "w.rwq";
  const std::string saved = "a world as a save writes it";
  const platform::sys::EarlierSaveJudge wrote = [&saved](int fd) {
    char bytes[64];
    const ssize_t n = pread(fd, bytes, sizeof bytes, 0);
    return n >= 0 && std::string(bytes, static_cast<size_t>(n)) == saved;
  };
  const auto now = fs::file_time_type::clock::now();
  const struct {
    const char* what;
    std::string bytes;
    std::chrono::seconds age;  // before now; the world's is 10 s
    bool judged;               // the caller has a judge
    bool linked;               // the file has a second name
    bool goes;
  } cases[] = {
      {"what an earlier save left", saved, std::chrono::seconds(20), true, false, true},
      {"the user's own file", "the user's notes", std::chrono::seconds(20), true, false, false},
      {"a leftover newer than the world", saved, std::chrono::seconds(5), true, false, false},
      {"a leftover with a second name", saved, std::chrono::seconds(20), true, true, false},
      {"a caller without a judge", saved, std::chrono::seconds(20), false, false, false},
  };
  const std::shared_ptr<const platform::sys::HeldFolder> folder = platform::sys::HeldFolder::Open(dir.string());
  ASSERT_TRUE(folder);
  for (const auto& c : cases) {
    for (const bool removal : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (removal ? ", at the removal" : ", at the next save"));
      for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
      Write(world, "the world");
      fs::last_write_time(world, now - std::chrono::seconds(10));
      Write(dir / earlier, c.bytes);
      fs::last_write_time(dir / earlier, now - c.age);
      if (c.linked) fs::create_hard_link(dir / earlier, dir / "w.rwq.wsv.link");
      const platform::sys::EarlierSaveJudge judge = c.judged ? wrote : platform::sys::EarlierSaveJudge{};
      if (removal) {
        EXPECT_EQ(platform::sys::RemoveSaveTempLeftovers(*folder, "w.rwq", ".wsv", judge),
                  c.goes ? std::vector<std::string>{} : std::vector<std::string>{earlier});
      } else {
        platform::sys::SaveTarget plan;
        plan.mode = 0600;
        std::string temp;
        const int fd = platform::sys::OpenSaveTemp(*folder, "w.rwq", ".wsv", plan, &temp, judge);
        ASSERT_GE(fd, 0);
        platform::sys::DropNewFile(*folder, temp, fd);
        close(fd);
      }
      EXPECT_EQ(fs::exists(dir / earlier), !c.goes);
      EXPECT_EQ(Read(dir / earlier), c.goes ? std::string() : c.bytes);
      EXPECT_EQ(Read(world), "the world");
    }
  }
}

// The new version keeps the old file's permission bits and group; a new file takes 0666 less the
// umask.
TEST_F(ReplaceFileTest, TheNewVersionKeepsTheOldFilesModeAndGroup) {
  const std::optional<gid_t> second = systest::SecondGroup();
  const struct {
    const char* name;
    std::optional<mode_t> bits;  // none: no file there before
    std::optional<gid_t> group;
  } cases[] = {{"private.rwq", 0600, {}}, {"team.rwq", 0640, second}, {"shared.rwq", 0664, {}}, {"new.rwq", {}, {}}};
  const mode_t mask = umask(027);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.name;
    gid_t group = getegid();
    if (c.bits) {
      Write(file, "old");
      ASSERT_EQ(chmod(file.c_str(), *c.bits), 0);
      if (c.group && chown(file.c_str(), uid_t(-1), *c.group) == 0) group = *c.group;
    }
    platform::sys::ReplaceFile r;
    ASSERT_TRUE(r.Open(file.string(), false));
    std::fputs("new", r.File());
    ASSERT_TRUE(r.Commit());
    EXPECT_EQ(Read(file), "new");
    const systest::FileMode now = systest::ModeOf(file);
    EXPECT_EQ(now.bits, c.bits.value_or(0640)) << std::oct << now.bits;
    EXPECT_EQ(now.group, group);
  }
  umask(mask);
  if (!second) GTEST_SKIP() << "the user has no second group: a group other than their own was not tried";
}

// A file of a group the saving user is not in: the new version, which cannot have that group,
// loses the group's bits rather than giving them to the user's own group.
TEST_F(ReplaceFileTest, WithoutTheOldGroupTheGroupsBitsGo) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of a group its user is not in";
  const fs::path file = dir / "team.rwq";
  Write(file, "old");
  ASSERT_EQ(chown(dir.c_str(), systest::kNobody, systest::kNobody), 0);
  ASSERT_EQ(chown(file.c_str(), systest::kNobody, 4242), 0);
  ASSERT_EQ(chmod(file.c_str(), 0660), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(systest::kNobody) != 0 || setuid(systest::kNobody) != 0) _exit(2);
    platform::sys::ReplaceFile r;
    _exit(r.Open(file.string(), false) && std::fputs("new", r.File()) >= 0 && r.Commit() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(file), "new");
  const systest::FileMode now = systest::ModeOf(file.string());
  EXPECT_EQ(now.bits, 0600u) << std::oct << now.bits;
  EXPECT_EQ(now.group, systest::kNobody);
}

// A chain of the user's own links leads the save to the file at its end, and every link stays; a
// link of another user anywhere in the chain refuses the save and what it names stays as it was.
TEST_F(ReplaceFileTest, OnlyTheUsersOwnLinksAreFollowed) {
  const fs::path file = dir / "world.rwq";
  const fs::path first = dir / "first.rwq", second = dir / "second.rwq";
  Write(file, "old");
  fs::create_symlink("world.rwq", second);  // relative: beside the link
  fs::create_symlink(second, first);
  {
    platform::sys::ReplaceFile r;
    ASSERT_TRUE(r.Open(first.string(), false));
    std::fputs("new", r.File());
    ASSERT_TRUE(r.Commit());
  }
  EXPECT_EQ(Read(file), "new");
  EXPECT_TRUE(fs::is_symlink(first));
  EXPECT_TRUE(fs::is_symlink(second));

  if (!systest::GiveLinkToAnotherUser(second.string()))
    GTEST_SKIP() << "only root can make a link that belongs to another user";
  for (const fs::path& name : {first, second}) {
    SCOPED_TRACE(name.string());
    platform::sys::ReplaceFile r;
    EXPECT_FALSE(r.Open(name.string(), false));
    EXPECT_EQ(Read(file), "new");
    EXPECT_TRUE(fs::is_symlink(name));
  }
  EXPECT_EQ(Entries(), 3u);  // no copy left behind
}

// Another user's file at the name (swapped in where others may write) decides nothing: the new
// version gets a new file's mode, no wider than that file's, and the user's own group.
TEST_F(ReplaceFileTest, AnotherUsersFileGivesTheNewVersionNoWiderAccess) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  const mode_t mask = umask(027);
  for (const mode_t bits : {mode_t{0666}, mode_t{0600}}) {
    SCOPED_TRACE(bits);
    const fs::path file = dir / "theirs.rwq";
    Write(file, "theirs");
    ASSERT_EQ(chown(file.c_str(), systest::kNobody, 4242), 0);
    ASSERT_EQ(chmod(file.c_str(), bits), 0);
    platform::sys::ReplaceFile r;
    ASSERT_TRUE(r.Open(file.string(), false));
    ASSERT_TRUE(r.Commit());
    const systest::FileMode now = systest::ModeOf(file.string());
    EXPECT_EQ(now.bits, 0640u & bits) << std::oct << now.bits;
    EXPECT_EQ(now.group, getegid());
  }
  umask(mask);
}

// An access ACL that lets one user read goes with the new version: without it the mask, which
// shows as the group's bits, would let the whole group read.
TEST_F(ReplaceFileTest, TheNewVersionKeepsTheOldFilesAccessAcl) {
  const fs::path file = dir / "world.rwq";
  Write(file, "old");
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  if (!systest::GiveReaderAcl(file.string(), systest::kNobody))
    GTEST_SKIP() << "the scratch folder's file system keeps no ACLs";
  platform::sys::ReplaceFile r;
  ASSERT_TRUE(r.Open(file.string(), false));
  ASSERT_TRUE(r.Commit());
  EXPECT_TRUE(systest::AccessAclOf(file.string()) == systest::ReaderAcl(systest::kNobody));
  EXPECT_EQ(systest::ModeOf(file.string()).bits, systest::kModeOfReaderAcl);
}

// FAT through FUSE refuses to set a mode or a group (ENOSYS); its files show the mount's mode, the
// owner's alone. Files there are replaced and made all the same.
TEST_F(ReplaceFileTest, OnAFileSystemWithoutModesASaveGoesOn) {
  const systest::FatMount stick(dir);
  if (!stick.Mounted()) GTEST_SKIP() << "no FAT file system can be mounted here (needs root, mkfs.vfat and fusefat)";
  const fs::path old = stick.Folder() / "old.txt", made = stick.Folder() / "new.txt";
  Write(old, "old");
  for (const fs::path& file : {old, made}) {
    SCOPED_TRACE(file.string());
    platform::sys::ReplaceFile r;
    ASSERT_TRUE(r.Open(file.string(), false)) << std::strerror(errno);
    std::fputs("new", r.File());
    ASSERT_TRUE(r.Commit()) << std::strerror(errno);
    EXPECT_EQ(Read(file), "new");
  }
}

// A file found at the name that no "<name>.~N~" takes (another user may make every such name in a
// team folder) stays at its name, as it was: never under the new file's name, which a later save
// would take for an interrupted save's leftover. The new file is not put and stays the caller's,
// and the result says whose file stayed and why.
TEST_F(ReplaceFileTest, AFileFoundWhereNoNameBesideItIsFreeStaysAtItsName) {
  const fs::path file = dir / "world.rwq";
  Write(file, "a backup put back");
  for (int n = 1; n <= platform::sys::kMostKeptNames; ++n)
    Write(dir / ("world.rwq.~" + std::to_string(n) + "~"), "kept " + std::to_string(n));
  struct stat found {};
  ASSERT_EQ(lstat(file.c_str(), &found), 0);
  const auto folder = platform::sys::HeldFolder::Open(dir.string());
  ASSERT_TRUE(folder);
  platform::sys::SaveTarget plan;
  plan.mode = 0600;
  std::string temp;
  const int fd = platform::sys::MakeNewFile(*folder, "world.rwq.", plan, &temp);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "new", 3), 3);
  const platform::sys::PutResult put = platform::sys::PutInPlace(
      *folder, temp, "world.rwq", fd, [](const struct stat&) { return false; }, platform::sys::AtName::kKeepAside);
  EXPECT_FALSE(put.put);
  EXPECT_TRUE(put.leftAlone);
  EXPECT_EQ(put.error, EEXIST);
  EXPECT_EQ(put.keptOwner, geteuid());
  EXPECT_EQ(put.keptType, mode_t{S_IFREG});
  EXPECT_EQ(put.keptAs, "") << "kept under a name a later save removes";
  struct stat now {};
  ASSERT_EQ(lstat(file.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, found.st_ino);
  EXPECT_EQ(Read(file), "a backup put back");
  EXPECT_EQ(Read(dir / temp), "new") << "the new file is no longer the caller's";
  platform::sys::DropNewFile(*folder, temp, fd);
  close(fd);
  EXPECT_EQ(Entries(), 1u + platform::sys::kMostKeptNames);
}

// A save killed the moment its swap brought what stood at the name to the save's own name (the
// judge of that file ends the process there): the next save's leftover rule removes the file the
// killed save was replacing, which it had marked as its own at that name, and leaves a file of the
// user's that had come into the place, which it had not; the world's name holds the new file.
TEST_F(ReplaceFileTest, ASaveKilledOnceItSwappedLeavesNothingOfTheUsersToTheNextSave) {
  const struct {
    const char* what;
    bool expected;  // the killed save was to replace it
  } cases[] = {{"the file the save replaces", true}, {"a backup the user moved in", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "world.rwq";
    Write(file, c.what);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const auto folder = platform::sys::HeldFolder::Open(dir.string());
      platform::sys::SaveTarget plan;
      plan.mode = 0600;
      std::string temp;
      const int fd = folder ? platform::sys::OpenSaveTemp(*folder, "world.rwq", ".wsv", plan, &temp) : -1;
      if (fd < 0 || write(fd, "new", 3) != 3) _exit(1);
      int judged = 0;  // once as it is found at the name, then where the swap brought it
      platform::sys::PutInPlace(
          *folder, temp, "world.rwq", fd,
          [&](const struct stat&) {
            if (++judged == 2) raise(SIGKILL);
            return c.expected;
          },
          platform::sys::AtName::kKeepAside);
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed at its swap";
    EXPECT_EQ(Read(file), "new");
    fs::path swapped;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".wsv") swapped = entry.path();
    ASSERT_EQ(Read(swapped), c.what);
    const auto folder = platform::sys::HeldFolder::Open(dir.string());
    ASSERT_TRUE(folder);
    platform::sys::SaveTarget plan;
    plan.mode = 0600;
    std::string temp;
    const int next = platform::sys::OpenSaveTemp(*folder, "world.rwq", ".wsv", plan, &temp);
    ASSERT_GE(next, 0);
    platform::sys::DropNewFile(*folder, temp, next);
    close(next);
    EXPECT_EQ(fs::exists(swapped), !c.expected);
    fs::remove(swapped);
  }
}

// A file's name of any length: each temporary name a save gives its files beside it fits the
// folder's names, the start of the file's name standing for it. What a killed save of the file left
// under such a name goes with the next save of that file; what a save of another long name that
// begins alike left stays.
TEST_F(ReplaceFileTest, ATemporaryNameFitsWhateverTheFilesAndOnlyItsSavesTakeIt) {
  const std::string alike(240, 'n');
  const std::string mine = alike + "-mine.rwq", theirs = alike + "-theirs.rwq";
  const auto folder = platform::sys::HeldFolder::Open(dir.string());
  ASSERT_TRUE(folder);
  platform::sys::SaveTarget plan;
  plan.mode = 0600;
  // A new world file and a new version of each file, left by saves that were killed.
  const auto leave = [&](const std::string& leaf) {
    std::vector<std::string> left(2);
    const int world = platform::sys::OpenSaveTemp(*folder, leaf, ".wsv", plan, &left[0]);
    const int version = platform::sys::OpenReplacementTemp(*folder, leaf, plan, &left[1]);
    EXPECT_GE(world, 0) << std::strerror(errno);
    EXPECT_GE(version, 0) << std::strerror(errno);
    close(world);
    close(version);
    for (const std::string& name : left) {
      EXPECT_LE(name.size(), size_t{NAME_MAX}) << name;
      fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    return left;
  };
  const std::vector<std::string> left = leave(mine), others = leave(theirs);
  std::string temp;
  const int world = platform::sys::OpenSaveTemp(*folder, mine, ".wsv", plan, &temp);
  const int version = platform::sys::OpenReplacementTemp(*folder, mine, plan, &temp);
  ASSERT_GE(world, 0);
  ASSERT_GE(version, 0);
  for (const std::string& name : left) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_EQ(Entries(), 4u);
  close(world);
  close(version);
}
