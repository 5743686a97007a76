#include "platform/sys/savetarget.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "scratchfolder.h"

namespace fs = std::filesystem;

// The umask is read, never set: a file another thread makes meanwhile gets the user's mask.
TEST(SaveTarget, TheUmaskIsReadWithoutBeingChanged) {
  const mode_t before = umask(022);
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{027}, mode_t{0}, mode_t{0777}}) {
    umask(mask);
    EXPECT_EQ(platform::sys::CurrentUmask(), mask);
    EXPECT_EQ(platform::sys::NewFileMode(), 0666 & ~mask);
    EXPECT_EQ(umask(mask), mask);  // still the mask set above
  }
  umask(before);
}

// What the caller knows of the file it loaded there decides: that file's mode as it is now, while
// it stands at the name; as it was known, once another file of the user's stands there.
TEST(SaveTarget, TheKnownFileGivesTheModeWhileItOrAnotherStandsThere) {
  const fs::path dir = systest::MakeScratchFolder("savetarget");
  const std::string file = (dir / "world.rwq").string();
  const auto write = [&](mode_t bits) {
    if (fs::exists(file)) fs::rename(file, file + ".moved");  // still in use: its inode is not given anew
    std::ofstream(file) << "world";
    chmod(file.c_str(), bits);
  };
  const struct {
    const char* what;
    std::function<void()> since;
    mode_t planned;
  } cases[] = {
      {"its owner narrowed it", [&] { chmod(file.c_str(), 0600); }, 0600},
      {"another file of the user's, open to all", [&] { write(0666); }, 0640},
  };
  const auto folder = platform::sys::HeldFolder::Open(dir.string());
  ASSERT_TRUE(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(0640);
    const std::optional<platform::sys::FileGrant> known = platform::sys::GrantAt(folder->Fd(), "world.rwq");
    ASSERT_TRUE(known);
    c.since();
    platform::sys::SaveTarget plan = platform::sys::ResolveSave(file);
    platform::sys::PlanGrant(plan, known);
    ASSERT_TRUE(plan.Allowed()) << plan.Reason();
    EXPECT_EQ(plan.mode, c.planned) << std::oct << plan.mode;
  }
  fs::remove_all(dir);
}

// Where an ACL cannot be set, the group gets nothing: its mask would give the group what it gave a few.
TEST(SaveTarget, WithoutItsAclTheGroupGetsNothing) {
  const fs::path dir = systest::MakeScratchFolder("savetargetacl");
  const std::string file = (dir / "new").string();
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  platform::sys::SaveTarget plan;
  plan.mode = 0640;
  plan.group = getegid();
  plan.acl = "no ACL at all";  // refused by every file system
  EXPECT_TRUE(platform::sys::TakeOverMode(fd, plan));
  struct stat st {};
  fstat(fd, &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << (st.st_mode & 07777);
  close(fd);
  fs::remove_all(dir);
}
