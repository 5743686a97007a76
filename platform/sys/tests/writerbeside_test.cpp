// Another program writing into a file as a save takes it from its name (a user's `cp -p` or
// `rsync -t --inplace` in place, its times put back), or holding it open for writing then, loses
// nothing: a read lease holds the file from its judging until it is gone or kept, and a file
// written so is kept, never removed, and said to be.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/sys/keptcopy.h"
#include "platform/sys/readlease.h"
#include "platform/sys/replacefile.h"
#include "platform/sys/savetarget.h"
#include "scratchfolder.h"
#include "writerbeside.h"

namespace fs = std::filesystem;

namespace {

constexpr char kMark = '#';
const std::string kOld = "the world as the session knows it";

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// How the other program meets the save: it opened the file for writing before the save began and
// writes once the save is done with it, or it opens it the moment the save judged it.
enum class Writer { kHeldOpenBefore, kOpensAfterTheJudging };

// The other program, either way: Judged() runs as the save judges the file at the name, and it
// opens the file at the judging numbered actAt (the save's last before it takes the file);
// Finish() once the save is over, after which what it wrote is wherever the file went.
class OtherProgram {
 public:
  OtherProgram(Writer how, const fs::path& file, int actAt = 1) : how_(how), file_(file), actAt_(actAt) {
    lstat(file.c_str(), &st_);
    if (how == Writer::kHeldOpenBefore) fd_ = open(file.c_str(), O_RDWR | O_CLOEXEC);
  }
  ~OtherProgram() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ready() const { return how_ != Writer::kHeldOpenBefore || fd_ >= 0; }
  void Judged() {
    if (how_ != Writer::kOpensAfterTheJudging || ++judged_ != actAt_) return;
    writer_ = std::make_unique<systest::WriterBeside>(file_.string(), kMark);
    writer_->Started();
  }
  bool Finish() {
    if (writer_) return writer_->Finish();
    return fd_ >= 0 && systest::WriteVariantThrough(fd_, st_, kMark);
  }

 private:
  Writer how_;
  fs::path file_;
  int actAt_;
  int judged_ = 0;
  struct stat st_ {};
  int fd_ = -1;
  std::unique_ptr<systest::WriterBeside> writer_;
};

const char* Named(Writer how) {
  return how == Writer::kHeldOpenBefore ? "held open for writing before the save" : "opened the moment it was judged";
}

class WriterBesideASave : public testing::Test {
 protected:
  void SetUp() override { dir = systest::MakeScratchFolder("writerbeside"); }
  void TearDown() override { fs::remove_all(dir); }

  // A save's new file of the bytes, beside the world, under its name into *temp.
  int NewFile(const platform::sys::HeldFolder& folder, std::string* temp) {
    platform::sys::SaveTarget plan;
    plan.mode = 0600;
    const int fd = platform::sys::MakeNewFile(folder, "world.rwq.", plan, temp);
    if (fd >= 0 && write(fd, "the new world", 13) != 13) {
      close(fd);
      return -1;
    }
    return fd;
  }

  fs::path dir;
};

}  // namespace

// The file the save replaces at the world's name: kept under the first free numbered name (or
// where it stands, where the caller leaves unexpected files alone), never removed, and said; or,
// where the caller keeps it under another name already (a link), gone from the name, what was
// written held by that name.
TEST_F(WriterBesideASave, AFileWrittenIntoAsThePutTakesItIsKeptNeverRemoved) {
  const struct {
    platform::sys::AtName unexpected;
    bool keptBeside;  // the caller keeps it as "world.rwq~" already
  } ways[] = {{platform::sys::AtName::kKeepAside, false},
              {platform::sys::AtName::kLeaveAlone, false},
              {platform::sys::AtName::kKeepAside, true}};
  for (const Writer how : {Writer::kHeldOpenBefore, Writer::kOpensAfterTheJudging}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(Named(how)) + (way.unexpected == platform::sys::AtName::kKeepAside ? ", kept aside" : ", left alone") +
                   (way.keptBeside ? ", kept as world.rwq~ already" : ""));
      const fs::path world = dir / "world.rwq", copy = dir / "world.rwq~", numbered = dir / "world.rwq.~1~";
      Write(world, kOld);
      if (way.keptBeside) fs::create_hard_link(world, copy);
      struct stat found {};
      ASSERT_EQ(lstat(world.c_str(), &found), 0);
      const auto folder = platform::sys::HeldFolder::Open(dir.string());
      ASSERT_TRUE(folder);
      std::string temp;
      const int fd = NewFile(*folder, &temp);
      ASSERT_GE(fd, 0);
      OtherProgram other(how, world);
      ASSERT_TRUE(other.Ready());
      const auto expected = [&](const struct stat& st) {
        other.Judged();
        return st.st_ino == found.st_ino;
      };
      const auto keptBeside = [&](const struct stat& st) {
        struct stat kept {};
        return way.keptBeside && lstat(copy.c_str(), &kept) == 0 && kept.st_ino == st.st_ino;
      };
      const platform::sys::PutResult put =
          platform::sys::PutInPlace(*folder, temp, "world.rwq", fd, expected, way.unexpected, keptBeside);
      ASSERT_TRUE(other.Finish()) << "the other program could not write";
      EXPECT_TRUE(put.foundWritten);
      const std::string variant = systest::VariantOf(kOld, kMark);
      if (way.unexpected == platform::sys::AtName::kLeaveAlone) {
        EXPECT_FALSE(put.put);
        EXPECT_TRUE(put.leftAlone);
        EXPECT_EQ(Read(world), variant) << "what was written is lost";
        platform::sys::DropUnputFile(*folder, temp, fd, put);
      } else {
        EXPECT_TRUE(put.put);
        EXPECT_EQ(Read(world), "the new world");
        EXPECT_EQ(put.keptAs, way.keptBeside ? "" : "world.rwq.~1~");
        EXPECT_EQ(Read(way.keptBeside ? copy : numbered), variant) << "what was written is lost";
      }
      close(fd);
      fs::remove_all(dir);
      fs::create_directory(dir);
    }
  }
}

// The copy kept at "world.rwq~" that a later save replaces, being the program's own copy there as
// it was judged: written into as it goes, or held open for writing then, it is kept under the first
// free numbered name instead, never removed.
TEST_F(WriterBesideASave, ACopyWrittenIntoAsItGivesWayIsKeptNeverRemoved) {
  for (const Writer how : {Writer::kHeldOpenBefore, Writer::kOpensAfterTheJudging}) {
    SCOPED_TRACE(Named(how));
    const fs::path world = dir / "world.rwq", copy = dir / "world.rwq~", numbered = dir / "world.rwq.~1~";
    Write(world, "the world as this session loaded it");
    Write(copy, kOld);
    struct stat recorded {}, loaded {};
    ASSERT_EQ(lstat(copy.c_str(), &recorded), 0);
    ASSERT_EQ(lstat(world.c_str(), &loaded), 0);
    const auto folder = platform::sys::HeldFolder::Open(dir.string());
    ASSERT_TRUE(folder);
    // Judged as the keep begins, then as the copy is put at its name.
    OtherProgram other(how, copy, 2);
    ASSERT_TRUE(other.Ready());
    // The program's copy, as its record knows it: unchanged since.
    const platform::sys::CopyGivesWay givesWay = [&](const struct stat& st) {
      const bool same = platform::sys::SameAsJudged(st, recorded);
      other.Judged();
      return same;
    };
    std::string earlier;
    const platform::sys::KeepResult kept = platform::sys::KeepFileAside(
        *folder, "world.rwq", platform::sys::IdentityOf(loaded), geteuid(), givesWay, &earlier);
    ASSERT_TRUE(other.Finish()) << "the other program could not write";
    EXPECT_EQ(kept.outcome, platform::sys::KeepOutcome::kKept);
    EXPECT_EQ(earlier, "world.rwq.~1~");
    EXPECT_EQ(Read(copy), "the world as this session loaded it");
    EXPECT_EQ(Read(numbered), systest::VariantOf(kOld, kMark)) << "what was written is lost";
    fs::remove_all(dir);
    fs::create_directory(dir);
  }
}

// A save's new file, written whole, is held read-only from then on: the same file, still locked as
// a save's own (no leftover rule takes it), and no descriptor of the save's may write it, so that a
// lease on it tells of anyone else's.
TEST_F(WriterBesideASave, ANewFileWrittenWholeIsHeldReadOnlyAndLocked) {
  const auto folder = platform::sys::HeldFolder::Open(dir.string());
  ASSERT_TRUE(folder);
  std::string temp;
  const int fd = NewFile(*folder, &temp);
  ASSERT_GE(fd, 0);
  const int held = platform::sys::ReadOnlyHold(fd);
  ASSERT_GE(held, 0);
  close(fd);
  EXPECT_EQ(fcntl(held, F_GETFL) & O_ACCMODE, O_RDONLY);
  const int other = open((dir / temp).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "no save holds the new file";
  close(other);
  {
    const platform::sys::ReadLease lease(held);
    EXPECT_EQ(lease.State(), platform::sys::ReadLease::Hold::kHeld);
  }
  close(held);
}

// What a killed save left beside the world goes with the next save of it, but not while another
// program holds it open for writing: it stays, and goes with a later save once nobody does.
TEST_F(WriterBesideASave, ALeftoverHeldOpenForWritingStays) {
  Write(dir / "world.rwq", kOld);
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    const auto folder = platform::sys::HeldFolder::Open(dir.string());
    platform::sys::SaveTarget plan;
    plan.mode = 0600;
    std::string temp;
    const int fd = folder ? platform::sys::OpenSaveTemp(*folder, "world.rwq", ".wsv", plan, &temp) : -1;
    _exit(fd >= 0 && write(fd, "half a world", 12) == 12 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::path leftover;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".wsv") leftover = entry.path();
  ASSERT_FALSE(leftover.empty());
  const auto folder = platform::sys::HeldFolder::Open(dir.string());
  ASSERT_TRUE(folder);
  const auto nextSave = [&] {
    platform::sys::SaveTarget plan;
    plan.mode = 0600;
    std::string temp;
    const int fd = platform::sys::OpenSaveTemp(*folder, "world.rwq", ".wsv", plan, &temp);
    ASSERT_GE(fd, 0);
    platform::sys::DropNewFile(*folder, temp, fd);
    close(fd);
  };
  const int writer = open(leftover.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  nextSave();
  EXPECT_TRUE(fs::exists(leftover)) << "a file held open for writing was taken";
  close(writer);
  nextSave();
  EXPECT_FALSE(fs::exists(leftover)) << "the leftover stayed once nobody held it";
}
