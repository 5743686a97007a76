#include "platform/sys/keptcopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratchfolder.h"

namespace {

namespace fs = std::filesystem;
using platform::sys::KeepOutcome;

constexpr uid_t kOtherUser = 65534;  // nobody

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where no hard link may be made (here the kernel's protected links: root's file, which another user
// may read but not write), the file is streamed into a new copy of the user's, which no one reads
// whom the file's group would not have let read it.
TEST(KeptCopy, WhereNoLinkMayBeMadeTheFileIsStreamedIntoACopy) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can read a file as another user";
  if (Read("/proc/sys/fs/protected_hardlinks").rfind('1', 0) != 0) GTEST_SKIP() << "hard links are not protected";
  systest::ScratchFolder scratch("keptcopy");
  chmod(scratch.path().c_str(), 0777);
  const fs::path file = scratch.path() / "world.rwq";
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += std::to_string(i) + "\r\n";
  std::ofstream(file, std::ios::binary) << bytes;
  chmod(file.c_str(), 0644);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  const platform::sys::FileIdentity identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(100);
    const auto folder = platform::sys::HeldFolder::Open(scratch.path().string());
    _exit(folder ? static_cast<int>(platform::sys::KeepFileAside(*folder, "world.rwq", identity, 0).outcome) : 99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(KeepOutcome::kKept));
  const std::string copy = platform::sys::KeptCopyPath(file.string());
  struct stat kept {};
  ASSERT_EQ(lstat(copy.c_str(), &kept), 0);
  EXPECT_NE(kept.st_ino, st.st_ino);
  EXPECT_EQ(kept.st_uid, kOtherUser);
  EXPECT_EQ(kept.st_mode & 07777, 0600u) << "root's group cannot be had: the group and others lose their access";
  EXPECT_TRUE(Read(copy) == bytes);
}

}  // namespace
