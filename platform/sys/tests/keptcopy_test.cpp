#include "platform/sys/keptcopy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

platform::sys::FileIdentity IdentityAt(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// What a child process answers as another user (100 when it could not become that user), with the
// scratch folder held.
int AnsweredAsAnotherUser(const fs::path& folder, const std::function<int(const platform::sys::HeldFolder&)>& what) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(100);
    const auto held = platform::sys::HeldFolder::Open(folder.string());
    _exit(held ? what(*held) : 99);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where no hard link may be made (here the kernel's protected links: root's file, which another user
// may read but not write), the file is streamed into a new copy of the user's, which no one reads
// whom the file's group would not have let read it. A file of the user's at the copy's name that the
// caller does not let go is kept first under the first free numbered name.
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
  const platform::sys::FileIdentity identity = IdentityAt(file);
  const std::string copy = platform::sys::KeptCopyPath(file.string());
  std::ofstream(copy) << "an earlier copy";
  ASSERT_EQ(chown(copy.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(AnsweredAsAnotherUser(scratch.path(),
                                  [&](const platform::sys::HeldFolder& folder) {
                                    std::string earlier;
                                    const platform::sys::KeepResult kept =
                                        platform::sys::KeepFileAside(folder, "world.rwq", identity, 0, nullptr, &earlier);
                                    // What it tells as placed is the copy that stands there.
                                    struct stat at {};
                                    const bool placed =
                                        fstatat(folder.Fd(), "world.rwq~", &at, AT_SYMLINK_NOFOLLOW) == 0 &&
                                        platform::sys::IdentityOf(at) == kept.placed;
                                    return kept.outcome == KeepOutcome::kKept && earlier == "world.rwq.~1~" && placed ? 0 : 1;
                                  }),
            0);
  EXPECT_EQ(Read(scratch.path() / "world.rwq.~1~"), "an earlier copy");
  struct stat kept {};
  ASSERT_EQ(lstat(copy.c_str(), &kept), 0);
  EXPECT_NE(kept.st_ino, st.st_ino);
  EXPECT_EQ(kept.st_uid, kOtherUser);
  EXPECT_EQ(kept.st_mode & 07777, 0600u) << "root's group cannot be had: the group and others lose their access";
  EXPECT_TRUE(Read(copy) == bytes);
}

// A file the user put where a save writes one of its own is kept as "<name>~" where nothing stands
// there, else under the first free "<name>.~N~": whatever stands at those names (a file kept by an
// earlier save, a link, a pipe, a folder, another user's file) stays as it is, and the file kept
// stays at its own name too until the save replaces it.
TEST(KeptCopy, AFileIsKeptUnderTheFirstFreeNameAndNothingStandingThereGoes) {
  systest::ScratchFolder scratch("keptfree");
  const fs::path folder = scratch.path();
  const fs::path photo = folder / "trip.bmp", copy = folder / "trip.bmp~", first = folder / "trip.bmp.~1~";
  using Plant = std::function<void()>;
  const auto file = [](const fs::path& at, const char* bytes) { return [=] { std::ofstream(at) << bytes; }; };
  const struct {
    const char* what;
    Plant plant;
    fs::path keptAs;
    bool othersOnly;  // needs another user's file
  } cases[] = {
      {"nothing at the copy's name", [] {}, copy, false},
      {"a photo kept by an earlier save", file(copy, "the earlier photo"), first, false},
      {"a link", [&] { fs::create_symlink(folder / "elsewhere", copy); }, first, false},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(copy.c_str(), 0644), 0); }, first, false},
      {"a folder", [&] { fs::create_directory(copy); }, first, false},
      {"another user's file", [&] {
         std::ofstream(copy) << "theirs";
         ASSERT_EQ(chown(copy.c_str(), kOtherUser, kOtherUser), 0);
       }, first, true},
      {"the copy's name and the first numbered one taken",
       [&] {
         std::ofstream(copy) << "the earlier photo";
         std::ofstream(first) << "an earlier one still";
       },
       folder / "trip.bmp.~2~", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.othersOnly && geteuid() != 0) continue;
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    std::ofstream(photo) << "the photo";
    c.plant();
    std::vector<std::pair<fs::path, fs::file_status>> before;
    for (const auto& entry : fs::directory_iterator(folder)) before.emplace_back(entry.path(), entry.symlink_status());
    const platform::sys::FileIdentity identity = IdentityAt(photo);
    const auto held = platform::sys::HeldFolder::Open(folder.string());
    ASSERT_TRUE(held);
    std::string keptAs;
    const platform::sys::KeepResult kept = platform::sys::KeepFileUnderFreeName(*held, "trip.bmp", identity, geteuid(), &keptAs);
    ASSERT_EQ(kept.outcome, KeepOutcome::kKept) << kept.error;
    EXPECT_EQ(folder / keptAs, c.keptAs);
    EXPECT_EQ(Read(c.keptAs), "the photo");
    EXPECT_EQ(Read(photo), "the photo");
    for (const auto& [path, status] : before) {
      if (path == photo) continue;
      EXPECT_EQ(fs::symlink_status(path).type(), status.type()) << path;
      if (fs::is_regular_file(status)) EXPECT_NE(Read(path), "the photo") << path << " was written over";
    }
    // Kept again before the save went on: the name that holds it already.
    std::string again;
    ASSERT_EQ(platform::sys::KeepFileUnderFreeName(*held, "trip.bmp", identity, geteuid(), &again).outcome,
              KeepOutcome::kKept);
    EXPECT_EQ(again, keptAs);
  }
}

// Where no hard link may be made (FAT; here the kernel's protected links), the file itself is moved
// to the first free name, past what stands at the copy's name.
TEST(KeptCopy, WhereNoLinkMayBeMadeTheFileIsMovedToTheFirstFreeName) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  if (Read("/proc/sys/fs/protected_hardlinks").rfind('1', 0) != 0) GTEST_SKIP() << "hard links are not protected";
  systest::ScratchFolder scratch("keptmoved");
  chmod(scratch.path().c_str(), 0777);
  const fs::path photo = scratch.path() / "trip.bmp";
  std::ofstream(photo) << "the photo";
  std::ofstream(scratch.path() / "trip.bmp~") << "kept before";
  chmod(photo.c_str(), 0644);
  const platform::sys::FileIdentity identity = IdentityAt(photo);
  EXPECT_EQ(AnsweredAsAnotherUser(scratch.path(),
                                  [&](const platform::sys::HeldFolder& folder) {
                                    std::string keptAs;
                                    const KeepOutcome kept =
                                        platform::sys::KeepFileUnderFreeName(folder, "trip.bmp", identity, 0, &keptAs).outcome;
                                    return kept == KeepOutcome::kKept && keptAs == "trip.bmp.~1~" ? 0 : 1;
                                  }),
            0);
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_EQ(Read(scratch.path() / "trip.bmp.~1~"), "the photo");
  EXPECT_EQ(Read(scratch.path() / "trip.bmp~"), "kept before");
}

// Where the file at the name is not the one asked for, nothing is kept; where every name is taken,
// the keep says so.
TEST(KeptCopy, NothingIsKeptButTheFileAskedForAndNeverPastTheLastName) {
  systest::ScratchFolder scratch("keptnone");
  const fs::path folder = scratch.path(), photo = folder / "trip.bmp";
  std::ofstream(photo) << "the photo";
  const platform::sys::FileIdentity identity = IdentityAt(photo);
  const auto held = platform::sys::HeldFolder::Open(folder.string());
  ASSERT_TRUE(held);
  std::string keptAs;
  EXPECT_EQ(platform::sys::KeepFileUnderFreeName(*held, "trip.bmp", {identity.device, identity.inode + 1}, geteuid(), &keptAs).outcome,
            KeepOutcome::kOtherFile);
  EXPECT_EQ(platform::sys::KeepFileUnderFreeName(*held, "trip.bmp", identity, geteuid() + 1, &keptAs).outcome,
            KeepOutcome::kOtherFile);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  std::ofstream(folder / "trip.bmp~") << "taken";
  for (int n = 1; n <= platform::sys::kMostKeptNames; ++n) std::ofstream(folder / ("trip.bmp.~" + std::to_string(n) + "~")) << "taken";
  const platform::sys::KeepResult full = platform::sys::KeepFileUnderFreeName(*held, "trip.bmp", identity, geteuid(), &keptAs);
  EXPECT_EQ(full.outcome, KeepOutcome::kFailed);
  EXPECT_EQ(full.error, EEXIST);
  fs::remove(photo);
  EXPECT_EQ(platform::sys::KeepFileUnderFreeName(*held, "trip.bmp", identity, geteuid(), &keptAs).outcome, KeepOutcome::kGone);
}

// The numbered names are known as the keeps write them, from the first to the last they try, and
// no other name of the file's or of another's.
TEST(KeptCopy, ANumberedNameIsKnownOnlyAsTheKeepsWriteIt) {
  const struct {
    const char* name;
    bool numbered;
  } cases[] = {{"w.rwq.~1~", true},    {"w.rwq.~999~", true},  {"w.rwq.~1000~", false}, {"w.rwq.~0~", false},
               {"w.rwq.~01~", false},  {"w.rwq.~-1~", false},  {"w.rwq.~+1~", false},   {"w.rwq.~~", false},
               {"w.rwq.~1", false},    {"w.rwq.~1x~", false},  {"w.rwq.~1~~", false},   {"w.rwq~", false},
               {"x.rwq.~1~", false},   {"w.rwq", false}};
  for (const auto& c : cases) EXPECT_EQ(platform::sys::IsNumberedName(c.name, "w.rwq"), c.numbered) << c.name;
}

}  // namespace
