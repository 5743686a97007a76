// A file's version as the program knows it: once a file of the program's own is sealed, every write
// into it shows, however soon after it comes (within the kernel's clock tick, where a write would
// otherwise be dated as the file's last one was), and whatever times the writer gave it after.
#include "platform/sys/knownversion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scratchfolder.h"

namespace {

TEST(KnownVersion, EveryWriteIntoASealedFileShowsHoweverSoonItComes) {
  constexpr int kRounds = 200;
  const systest::ScratchFolder scratch("knownversion");
  const std::string path = (scratch.path() / "picture.bmp").string();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "the program's", 13), 13);
    platform::sys::KnownVersion known;
    ASSERT_TRUE(platform::sys::SealOwnFile(fd, &known));
    EXPECT_TRUE(known.sealed);
    platform::sys::KnownVersion now;
    ASSERT_TRUE(platform::sys::KnownVersionOfOpenFile(fd, &now));
    EXPECT_TRUE(platform::sys::UnwrittenSince(now.version, known.version));
    // The user's bytes, as many, at once; and again, the times put back as they were known
    // (`touch -r`, `cp -p`): only the time it was changed shows that.
    ASSERT_EQ(pwrite(fd, "the user's!!!", 13, 0), 13);
    ASSERT_TRUE(platform::sys::KnownVersionOfOpenFile(fd, &now));
    EXPECT_FALSE(platform::sys::UnwrittenSince(now.version, known.version)) << "a write went unseen";
    ASSERT_TRUE(platform::sys::SealOwnFile(fd, &known));
    struct stat before {};
    ASSERT_EQ(fstat(fd, &before), 0);
    ASSERT_EQ(pwrite(fd, "the user's???", 13, 0), 13);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    ASSERT_TRUE(platform::sys::KnownVersionOfOpenFile(fd, &now));
    EXPECT_FALSE(platform::sys::UnwrittenSince(now.version, known.version))
        << "a write with its times put back went unseen";
    close(fd);
  }
}

}  // namespace
