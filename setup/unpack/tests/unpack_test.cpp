#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "killedunpack.h"
#include "notafile.h"
#include "unpack/archivewriter.h"
#include "unpack/installerconfig.h"
#include "unpack/unpackchange.h"
#include "unpack/unpackjournal.h"
#include "unpack/unpacker.h"
#include "shippedworlds/shippedworlds.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

// The folder whose listings are counted, while a FolderListings lives.
struct Listed {
  dev_t dev;
  ino_t ino;
  int listings;
};
Listed* listed = nullptr;

}  // namespace

// The code under test lists a folder through fdopendir: this program's stands in front of the C
// library's and counts the listings of the watched folder.
extern "C" DIR* fdopendir(int fd) {
  using Real = DIR* (*)(int);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fdopendir"));
  struct stat st {};
  if (listed && fstat(fd, &st) == 0 && st.st_dev == listed->dev && st.st_ino == listed->ino) ++listed->listings;
  return real(fd);
}

namespace {

class FolderListings {
 public:
  explicit FolderListings(const fs::path& folder) {
    struct stat st {};
    EXPECT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    watched_ = {st.st_dev, st.st_ino, 0};
    listed = &watched_;
  }
  ~FolderListings() { listed = nullptr; }
  FolderListings(const FolderListings&) = delete;
  FolderListings& operator=(const FolderListings&) = delete;
  int Count() const { return watched_.listings; }

 private:
  Listed watched_{};
};

unsigned long long InodeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return static_cast<unsigned long long>(st.st_ino);
}

// Records what the unpacking shows; presses Cancel at record cancelAt (from 1).
struct FakeUi : setup::UnpackUi {
  void Log(const std::string& line) override { log.push_back(line); }
  void Box(setup::InstallerBox box) override { boxes.push_back(box); }
  void Say(const std::string& text) override { said.push_back(text); }
  void Pump() override {}
  bool Advance(const std::string&) override { return ++records != cancelAt; }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  std::vector<std::string> log;
  std::vector<setup::InstallerBox> boxes;
  std::vector<std::string> said;
  int records = 0;
  int cancelAt = -1;
};

std::string Seg(const std::string& tag, const std::string& value) {
  return tag + "[" + std::to_string(value.size()) + "]" + value;
}
std::string Dir(const std::string& path) { return Seg("[DIR]", path); }
std::string File(const std::string& path, const std::string& bytes) {
  return Seg("[FIL]", path) + Seg("[SIZ]", std::to_string(bytes.size())) + bytes;
}
std::string FileSized(const std::string& path, const std::string& size, const std::string& bytes) {
  return Seg("[FIL]", path) + Seg("[SIZ]", size) + bytes;
}
const std::string kEnd = Seg("[CHK]", "END");

// Every file and folder below a folder, links not followed, with each file's bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), folder).string();
    if (it->is_symlink()) out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      out[rel] = s.str();
    } else out[rel] = "<dir>";
  }
  return out;
}

class Unpacking : public ::testing::Test {
 protected:
  void SetUp() override {
    root = systest::MakeScratchFolder("setupunpack_" +
                                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(root / "parent/target");
    fs::create_directories(root / "parent/sibling");
    std::ofstream(root / "parent/sibling/file") << "canary";
    std::ofstream(root / "parent/canary") << "canary";
  }
  void TearDown() override { systest::RemoveScratchFolder(root); }
  std::string Target() const { return (root / "parent/target").string() + "/"; }
  std::string ArchiveOf(const std::string& bytes, const std::string& name = "a.eia") const {
    std::string path = (root / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path root;
};

TEST_F(Unpacking, AValidArchiveRoundTripsATree) {
  const fs::path source = root / "source";
  fs::create_directories(source / "bin");
  fs::create_directories(source / "worlds/with space/empty");
  std::ofstream(source / "bin/talvo", std::ios::binary) << std::string("\x7f" "ELF\0\1\2", 7);
  std::ofstream(source / "bin/readme.txt") << "hello\r\n";
  std::ofstream(source / "worlds/with space/w.rwq") << std::string(200000, 'w');
  std::ofstream(source / "empty.dat");
  const std::string archive = (root / "setuplaunch.eia").string();
  std::string why;
  ASSERT_TRUE(setup::WriteArchive(source.string(), archive, &why)) << why;
  std::ifstream check(root / "setuplaunch.chk");
  long size = 0;
  check >> size;
  EXPECT_EQ(size, static_cast<long>(fs::file_size(archive)));

  FakeUi ui;
  ASSERT_TRUE(setup::Unpack(archive, Target(), ui));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(ui.Logged("Found checksum tag."));
  EXPECT_EQ(std::system(("diff -r '" + source.string() + "' '" + Target() + "'").c_str()), 0);
  EXPECT_NE(fs::status(Target() + "bin/talvo").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::status(Target() + "bin/readme.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(Unpacking, HostileArchivesFailWithTheirBoxAndWriteNothing) {
  using Box = setup::InstallerBox;
  const systest::ScratchFolder outside("setupunpack_abs");
  const std::string unique = (outside.path() / "x").string();
  struct Case {
    const char* what;
    std::string archive;
    Box box;
    void (*prepare)(const fs::path& target) = nullptr;
    // What the box says in place of the box's own text, when that would send the user to their disk
    // space for what trying again never mends: the beginning of it.
    std::string said = {};
  };
  const Case cases[] = {
      {"backslash parent", File("..\\x", "x") + kEnd, Box::CannotRead},
      {"parent inside", Dir("bin") + File("bin/../../x", "x") + kEnd, Box::CannotRead},
      {"absolute", File(unique, "x") + kEnd, Box::CannotRead},
      {"drive", File("C:\\x", "x") + kEnd, Box::CannotRead},
      {"NUL in a name", File(std::string("a\0b", 3), "x") + kEnd, Box::CannotRead},
      {"256-byte value", File(std::string(256, 'n'), "x") + kEnd, Box::CannotRead},
      {"5000-byte value", Dir(std::string(5000, 'n')) + kEnd, Box::CannotRead},
      {"joined path over 260", Dir(std::string(200, 'a')) + Dir(std::string(200, 'a') + "/" + std::string(50, 'b')) + kEnd,
       Box::CannotRead},
      {"size -1", Dir("bin") + FileSized("bin/a", "-1", "x") + kEnd, Box::CannotRead},
      {"size 12a", Dir("bin") + FileSized("bin/a", "12a", "x") + kEnd, Box::CannotRead},
      {"size too large", Dir("bin") + FileSized("bin/a", "999999", "x") + kEnd, Box::CannotRead},
      {"file without size", Dir("bin") + Seg("[FIL]", "bin/a") + Dir("x") + kEnd, Box::CannotRead},
      {"five-digit length", Dir("bin") + "[DIR][00003]abc" + kEnd, Box::CannotRead},
      {"no end record", Dir("bin") + File("bin/a", "x"), Box::CannotRead},
      {"unknown tag", Dir("bin") + Seg("[XYZ]", "x") + kEnd, Box::LibraryFailure},
      {"folder link", Dir("bin") + File("bin/talvo", "evil") + kEnd, Box::CannotCreate,
       [](const fs::path& t) { fs::create_directory_symlink("../sibling", t / "bin"); }},
      {"file link", Dir("bin") + File("bin/talvo", "evil") + kEnd, Box::CannotCreate,
       [](const fs::path& t) {
         fs::create_directory(t / "bin");
         fs::create_symlink("../../sibling/file", t / "bin/talvo");
       },
       "Install replaces no file outside a Talvo installation, and " + Target() + "bin/talvo is there already."},
      {"existing file", Dir("bin") + File("bin\\talvo", "new") + kEnd, Box::CannotCreate,
       [](const fs::path& t) {
         fs::create_directory(t / "bin");
         std::ofstream(t / "bin/talvo") << "old";
       },
       "Install replaces no file outside a Talvo installation, and " + Target() + "bin/talvo is there already.\n\n"
       "Choose an empty folder, or one that does not exist yet, to install Talvo into."},
      {"folder over a file", Dir("bin") + kEnd, Box::CannotCreate,
       [](const fs::path& t) { std::ofstream(t / "bin") << "file"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = root / "parent/target";
    fs::remove_all(target);
    fs::create_directories(target);
    if (c.prepare) c.prepare(target);
    const auto before = Snapshot(root / "parent");
    FakeUi ui;
    EXPECT_FALSE(setup::Unpack(ArchiveOf(c.archive), Target(), ui));
    if (c.said.empty()) {
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0], c.box);
    } else {
      EXPECT_TRUE(ui.boxes.empty()) << ::testing::PrintToString(ui.log);
      ASSERT_EQ(ui.said.size(), 1u);
      EXPECT_EQ(ui.said[0].rfind(c.said, 0), 0u) << ui.said[0];
    }
    EXPECT_EQ(Snapshot(root / "parent"), before) << "written outside, left behind, or changed";
    EXPECT_FALSE(fs::exists(unique));
  }
}

TEST_F(Unpacking, EveryProperPrefixOfAValidArchiveFails) {
  const std::string valid = Dir("bin") + File("bin/talvo", "program") + Dir("bin/sub") + File("bin/sub/e", "") + kEnd;
  for (size_t n = 0; n < valid.size(); ++n) {
    SCOPED_TRACE(n);
    FakeUi ui;
    EXPECT_FALSE(setup::Unpack(ArchiveOf(valid.substr(0, n)), Target(), ui));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], setup::InstallerBox::CannotRead);
    ASSERT_TRUE(fs::is_empty(Target()));
  }
  FakeUi ui;
  EXPECT_TRUE(setup::Unpack(ArchiveOf(valid), Target(), ui));
}

TEST_F(Unpacking, CancelRemovesWhatTheRunCreated) {
  fs::create_directories(Target() + "kept");
  const std::string archive = ArchiveOf(Dir("bin") + File("bin/a", "a") + File("bin/b", "b") + File("kept/c", "c") + kEnd);
  FakeUi ui;
  ui.cancelAt = 3;
  EXPECT_FALSE(setup::Unpack(archive, Target(), ui));
  EXPECT_TRUE(ui.Logged("User pressed cancel."));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Snapshot(Target()), (std::map<std::string, std::string>{{"kept", "<dir>"}}));
}

TEST_F(Unpacking, AnUpgradeReplacesFilesOnlyInTheRegisteredInstall) {
  fs::create_directories(Target() + "bin");
  std::ofstream(Target() + "bin/talvo") << "old";
  const std::string archive = ArchiveOf(Dir("bin") + File("bin/talvo", "new") + kEnd);
  FakeUi ui;
  ASSERT_TRUE(setup::Unpack(archive, Target(), ui, {(root / "parent/target").string()}));
  EXPECT_EQ(Snapshot(Target() + "bin"), (std::map<std::string, std::string>{{"talvo", "new"}}));
  // A link stays refused there too, said as such.
  fs::remove(Target() + "bin/talvo");
  fs::create_symlink("../../sibling/file", Target() + "bin/talvo");
  FakeUi again;
  EXPECT_FALSE(setup::Unpack(archive, Target(), again, {(root / "parent").string()}));
  EXPECT_EQ(Snapshot(root / "parent/sibling"), (std::map<std::string, std::string>{{"file", "canary"}}));
  ASSERT_EQ(again.said.size(), 1u);
  EXPECT_EQ(again.said[0], "Install cannot put a file at " + Target() +
                               "bin/talvo: a folder or a link is in its place.\n\nMove it out of the folder, then try "
                               "again.");
}

// An upgrade keeps the worlds the user changed since they were installed (a saved world): the
// archive's version lands beside each under its name with ".new", said in the log. A world as
// installed is replaced; one without a record counts as changed unless it equals the archive's. A
// cancelled upgrade leaves no ".new" behind.
TEST_F(Unpacking, AnUpgradeKeepsTheWorldsTheUserChanged) {
  const std::string registered = (root / "parent/target").string();
  const fs::path worlds = root / "parent/target/worlds";
  auto put = [](const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  };
  const std::string upgrade = Dir("worlds") + Dir("worlds/TALVO480") +
                              File("worlds/TALVO480/desktop480.rwq", "new world") +
                              File("worlds\\TALVO480\\desktop480.rss", "new settings") +
                              File("worlds/old.rwq", "new old") + File("worlds/same.rwq", "same") +
                              File("worlds/shipped.sha256", "new record\n");
  for (int cancelAt : {7, -1}) {
    SCOPED_TRACE(cancelAt);
    fs::remove_all(registered);
    put(worlds / "TALVO480/desktop480.rwq", "installed world");
    put(worlds / "TALVO480/desktop480.rss", "installed settings");
    put(worlds / "shipped.sha256", setup::FileDigest(worlds / "TALVO480/desktop480.rwq") + "  TALVO480/desktop480.rwq\n" +
                                       setup::FileDigest(worlds / "TALVO480/desktop480.rss") + "  TALVO480/desktop480.rss\n");
    put(worlds / "TALVO480/desktop480.rwq", "saved world");
    put(worlds / "old.rwq", "installed before worlds were recorded");
    put(worlds / "same.rwq", "same");
    const auto before = Snapshot(registered);
    FakeUi ui;
    ui.cancelAt = cancelAt;
    const bool ended = setup::Unpack(ArchiveOf(upgrade + kEnd), Target(), ui, {registered});
    if (cancelAt > 0) {
      EXPECT_FALSE(ended);
      EXPECT_EQ(Snapshot(registered), before);
      continue;
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(Snapshot(worlds), (std::map<std::string, std::string>{
                                    {"TALVO480", "<dir>"},
                                    {"TALVO480/desktop480.rwq", "saved world"},
                                    {"TALVO480/desktop480.rwq.new", "new world"},
                                    {"TALVO480/desktop480.rss", "new settings"},
                                    {"old.rwq", "installed before worlds were recorded"},
                                    {"old.rwq.new", "new old"},
                                    {"same.rwq", "same"},
                                    {"shipped.sha256", "new record\n"}}));
    EXPECT_TRUE(ui.Logged("Kept worlds/TALVO480/desktop480.rwq, changed since it was installed; the shipped one is "
                          "beside it: worlds/TALVO480/desktop480.rwq.new"));
  }
}

// An upgrade that does not reach its end record leaves the registered install as it was: files it
// created are gone, files it replaced have their old contents back, and nothing hidden is left.
TEST_F(Unpacking, AFailedUpgradePutsBackEveryFileItReplaced) {
  const std::string registered = (root / "parent/target").string();
  const std::string upgrade = Dir("bin") + File("bin/talvo", "new program") + File("bin/added", "added") +
                              File("readme", "new readme") + Dir("bin/sub") + File("bin/sub/x", "x");
  struct Case {
    const char* what;
    std::string archive;
    int cancelAt;
  } cases[] = {
      {"cancelled", upgrade + kEnd, 6},
      {"no end record", upgrade, -1},
      {"damaged after the replacements", upgrade + "[FIL][3", -1},
      {"a refused name later", upgrade + File("../escape", "x") + kEnd, -1},
      {"the same file replaced twice", upgrade + File("bin/talvo", "newer") + "[XYZ][0]", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(registered);
    fs::create_directories(Target() + "bin");
    std::ofstream(Target() + "bin/talvo") << "old program";
    std::ofstream(Target() + "readme") << "old readme";
    const auto before = Snapshot(registered);
    FakeUi ui;
    ui.cancelAt = c.cancelAt;
    EXPECT_FALSE(setup::Unpack(ArchiveOf(c.archive), Target(), ui, {registered}));
    EXPECT_EQ(Snapshot(registered), before);
  }
  // Reaching the end record keeps the new contents and nothing hidden.
  FakeUi ui;
  ASSERT_TRUE(setup::Unpack(ArchiveOf(upgrade + kEnd), Target(), ui, {registered}));
  EXPECT_EQ(Snapshot(Target() + "bin"), (std::map<std::string, std::string>{
                                            {"talvo", "new program"}, {"added", "added"}, {"sub", "<dir>"}, {"sub/x", "x"}}));
}

// A run killed part way leaves its hidden files: the half-written one, and in an upgrade the old
// contents of the files it had replaced. The next run that writes into that folder removes the
// first and puts the second back before its own work, so that a failure of that run, too, leaves
// the old version whole.
TEST_F(Unpacking, WhatAKilledRunLeftIsClearedByTheNextRun) {
  const std::string registered = (root / "parent/target").string();
  fs::create_directories(Target() + "bin");
  std::ofstream(Target() + "bin/talvo") << "new program";            // replaced before the kill
  std::ofstream(Target() + "bin/.talvo.talvo-kept.123456") << "old program";
  std::ofstream(Target() + "bin/.big.talvo-unpack.987654") << std::string(1 << 20, 'h');  // being written
  std::ofstream(Target() + "bin/.notes.talvo-unpack.draft") << "the user's own";          // not ours
  FakeUi ui;
  ui.cancelAt = 3;
  EXPECT_FALSE(setup::Unpack(ArchiveOf(Dir("bin") + File("bin/other", "o") + File("bin/more", "m") + kEnd), Target(),
                             ui, {registered}));
  EXPECT_EQ(Snapshot(Target() + "bin"), (std::map<std::string, std::string>{
                                            {"talvo", "old program"}, {".notes.talvo-unpack.draft", "the user's own"}}));
}

// An upgrade killed (SIGKILL) at each record in turn leaves the install a mix of old and new files.
// The next installer run into that folder puts the old version back whole before it does anything
// else and says so, even one that is cancelled before it writes a file.
TEST_F(Unpacking, AnUpgradeKilledMidwayIsPutBackByTheNextRun) {
  const std::string registered = (root / "parent/target").string();
  const std::string upgrade = Dir("bin") + File("bin/talvo", "new program") + File("bin/added", "added") +
                              File("readme", "new readme") + Dir("media") + File("media/x", "x") +
                              File("bin/" + std::string(100, 'L'), "new long") + kEnd;
  bool sawAMix = false;
  for (int killAt = 1; killAt <= 8; ++killAt) {
    SCOPED_TRACE("killed at record " + std::to_string(killAt));
    fs::remove_all(registered);
    fs::create_directories(Target() + "bin");
    std::ofstream(Target() + "bin/talvo") << "old program";
    std::ofstream(Target() + "bin/" + std::string(100, 'L')) << "old long";
    std::ofstream(Target() + "readme") << "old readme";
    const auto before = Snapshot(registered);
    const std::string archive = ArchiveOf(upgrade);

    ASSERT_TRUE(unpacktest::UnpackKilledAt(archive, Target(), registered, killAt));
    auto killed = Snapshot(registered);
    killed.erase(setup::kJournalName);  // an empty one when the run was killed before its first change
    sawAMix = sawAMix || (killed.count("bin/added") && killed.at("readme") == "old readme");

    FakeUi next;
    next.cancelAt = 1;  // cancelled before it writes anything
    EXPECT_FALSE(setup::Unpack(archive, Target(), next, {registered}));
    EXPECT_EQ(Snapshot(registered), before);
    if (killed != before)
      EXPECT_TRUE(next.Logged("An earlier unpacking into this folder was interrupted; what it had changed was put back."));
  }
  EXPECT_TRUE(sawAMix);
}

// The journal as the desktop's start repairs it: a run still going on is left alone; once it is
// killed its changes go; a run killed after its end record keeps its new files and loses only the
// old copies; a journal that is not one of ours changes nothing.
TEST_F(Unpacking, TheJournalTellsARunningAKilledAndAFinishedUpgradeApart) {
  const std::string registered = (root / "parent/target").string();
  fs::create_directories(Target() + "bin");
  std::ofstream(Target() + "bin/talvo") << "old program";
  const auto before = Snapshot(registered);
  const std::string archive = ArchiveOf(Dir("bin") + File("bin/talvo", "new") + File("bin/added", "added") +
                                        File("bin/more", "more") + kEnd);
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct WaitingUi : FakeUi {
      int held = -1, release = -1;
      bool Advance(const std::string&) override {
        if (++records == 4) {
          char byte = 1;
          if (write(held, &byte, 1) != 1 || read(release, &byte, 1) < 0) _exit(3);
        }
        return true;
      }
    } ui;
    ui.held = held[1];
    ui.release = release[0];
    setup::Unpack(archive, Target(), ui, {registered});
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(held[0], &byte, 1), 1);  // the upgrade is at its fourth record
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::Running);
  EXPECT_EQ(Snapshot(Target() + "bin").at("talvo"), "new");  // left alone
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::PutBack);
  EXPECT_EQ(Snapshot(registered), before);
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::Whole);
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);

  // Killed while letting the old copies go: the new version stays, whole.
  std::ofstream(Target() + "bin/talvo") << "new";
  std::ofstream(Target() + "bin/.talvo.talvo-kept.42") << "old program";
  std::ofstream(Target() + setup::kJournalName) << "E\tbin/talvo\nR\tbin/talvo\t.talvo.talvo-kept.42\nC\n";
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::Finished);
  EXPECT_EQ(Snapshot(registered), (std::map<std::string, std::string>{{"bin", "<dir>"}, {"bin/talvo", "new"}}));

  // Not a journal of ours (a path out of the folder): nothing is touched, and the install is not
  // taken for whole.
  std::ofstream(root / "parent/canary") << "canary";
  std::ofstream(Target() + setup::kJournalName) << "N\t../canary\n";
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::NotAJournal);
  EXPECT_TRUE(fs::exists(root / "parent/canary"));
}

// Whatever lies under the journal's name without being a journal a run writes once blocked the
// unpacker (a pipe), held it for minutes and gigabytes (a huge file), or was a dead end that named
// nothing. Now it is turned away at once and left as it is; the unpacking names it and says what
// to do, and once it is out of the way the unpacking goes on.
TEST_F(Unpacking, WhatIsNoJournalIsNamedLeftAloneAndTheWayOnWorks) {
  const std::string journal = setup::JournalPath(Target());
  std::ofstream(root / "elsewhere.journal") << "N\tbin/notes\n";
  std::string huge;
  while (huge.size() <= setup::kMostJournalBytes) huge += "N\tbin/notes\n";
  const struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"text of another kind", [&] { std::ofstream(journal) << "This is not a journal.\n"; }},
      {"a line with a field too many", [&] { std::ofstream(journal) << "D\tbin\tmore\n"; }},
      {"a folder", [&] { fs::create_directories(journal + "/inside"); }},
      {"a link to a journal", [&] { fs::create_symlink(root / "elsewhere.journal", journal); }},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0); }},
      {"journal lines past the most a run writes", [&] { std::ofstream(journal, std::ios::binary) << huge; }},
  };
  const std::string archive = ArchiveOf(Dir("bin") + File("bin/added", "added") + kEnd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Target());
    fs::create_directories(Target() + "bin");
    std::ofstream(Target() + "bin/notes") << "the user's notes";
    c.make();
    const auto before = Snapshot(root);
    systest::ExpectTurnedAwayPromptly({c.what, journal}, [&] {
      FakeUi ui;
      return setup::RepairInterruptedUnpack(Target()) == setup::UnpackRepair::NotAJournal &&
             !setup::Unpack(archive, Target(), ui) &&
             ui.Logged("Not an unpacking journal: " + journal +
                       ". Move it out of the folder or delete it, then try again.");
    });
    EXPECT_EQ(Snapshot(root), before);
    {  // the box names the file and the way on, as the log does, and speaks of no disk space
      FakeUi ui;
      EXPECT_FALSE(setup::Unpack(archive, Target(), ui));
      EXPECT_TRUE(ui.boxes.empty());
      EXPECT_EQ(ui.said, std::vector<std::string>{"Install cannot tell whether an earlier installation into " +
                                                  Target() + " was interrupted: " + journal +
                                                  " is not the journal that an installation keeps there.\n\n"
                                                  "Move it out of the folder or delete it, then try again."});
    }
    fs::remove_all(journal);
    FakeUi ui;
    EXPECT_TRUE(setup::Unpack(archive, Target(), ui));
  }
}

// A journal is held as its text and no more: one of the most bytes a run writes, in the shortest
// lines, is repaired within a few megabytes over its size (a bound of 64 MB once took some 2 GB).
TEST_F(Unpacking, AJournalIsRepairedInMemoryOfItsOwnSize) {
  std::string lines;
  while (lines.size() + 4 <= setup::kMostJournalBytes) lines += "D\tx\n";
  std::ofstream(setup::JournalPath(Target()), std::ios::binary) << lines;
  const auto repairedWithin = [&](rlim_t over) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t bound = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + over;
    const rlimit memory{bound, bound};
    setrlimit(RLIMIT_AS, &memory);
    return setup::RepairInterruptedUnpack(Target()) == setup::UnpackRepair::PutBack;
  };
  constexpr rlim_t kOver = rlim_t{24} << 20;
  EXPECT_EXIT(_exit(repairedWithin(kOver) ? 0 : 1), testing::ExitedWithCode(0), "");
}

// Every journal a run can write is one its repair reads: past the most bytes, a step is refused.
TEST_F(Unpacking, ARunsJournalStopsAtTheMostARepairReads) {
  const setup::UniqueFd target = setup::OpenFolder(Target());
  ASSERT_TRUE(target.Valid());
  const std::vector<std::string> parts{std::string(200, 'd'), std::string(50, 'f')};
  {
    setup::UnpackJournal journal;
    ASSERT_TRUE(journal.Begin(target.Get()));
    size_t steps = 0;
    while (steps <= setup::kMostJournalBytes / 250 && journal.NewFile(parts, 1 + steps)) ++steps;
    EXPECT_LT(steps, setup::kMostJournalBytes / 250) << "refused once full";
    EXPECT_GT(steps, setup::kMostJournalBytes / 270);
  }  // not ended: as a killed run leaves it
  EXPECT_LE(fs::file_size(setup::JournalPath(Target())), setup::kMostJournalBytes);
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::PutBack);
}

// A repair removes a file the run made only while it is that very file (its inode): a file the
// journal names that the run did not make, or put under the name since, stays.
TEST_F(Unpacking, ARepairRemovesOnlyTheFilesTheRunMade) {
  fs::create_directories(Target() + "bin");
  std::ofstream(Target() + "bin/made") << "made by the run";
  std::ofstream(Target() + "bin/notes") << "the user's notes";
  std::ofstream(Target() + "bin/readme") << "the user's readme";
  std::ofstream(Target() + "bin/since") << "put there since";
  const auto inode = [&](const char* name) { return InodeOf(Target() + name); };
  // A line that names no inode, as journals had them before: the file is not taken for the run's.
  std::ofstream(setup::JournalPath(Target())) << "N\tbin/notes\n";
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::PutBack);
  const std::string made = std::to_string(inode("bin/made"));
  const std::string gone = std::to_string(inode("bin/since") + 1000003);  // a file the run made, gone since
  std::ofstream(setup::JournalPath(Target())) << "N\tbin/made\t" << made << "\nN\tbin/readme\t" << gone
                                              << "\nN\tbin/since\t" << gone << "\n";
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::PutBack);
  EXPECT_EQ(Snapshot(Target()), (std::map<std::string, std::string>{{"bin", "<dir>"},
                                                                   {"bin/notes", "the user's notes"},
                                                                   {"bin/readme", "the user's readme"},
                                                                   {"bin/since", "put there since"}}));
}

// A run killed after it made a folder's first file's temporary and before it wrote that file's
// line: the repair clears the temporary from the folder, which then goes as the run's own.
TEST_F(Unpacking, ARepairRemovesAMadeFolderWithAHalfWrittenFileInIt) {
  fs::create_directories(Target() + "bin/extra");
  std::ofstream(Target() + "bin/extra/.tool.talvo-unpack.42") << "half written";
  std::ofstream(setup::JournalPath(Target())) << "D\tbin/extra\n";
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::PutBack);
  EXPECT_EQ(Snapshot(Target()), (std::map<std::string, std::string>{{"bin", "<dir>"}}));
}

// The program as the installer starts it, past the user's file size limit ("ulimit -f"): a file of
// the archive that cannot be written whole is said (the log's line, then its box), as a full disk
// is; the limit's signal never ends the program with the unpacking half done and nothing said.
TEST_F(Unpacking, TheProgramTellsAFilePastTheFileSizeLimit) {
  const std::string archive = ArchiveOf(File("big", std::string(256 * 1024, 'b')) + kEnd);
  const fs::path log = root / "state/talvo3d/setuplaunch.log";
  const std::string program = std::string(TALVO_BINARY_DIR) + "/bin/setupunpack";
  const std::string target = Target();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{64 * 1024, 64 * 1024};
    if (chdir(root.c_str()) != 0 || setenv("XDG_STATE_HOME", (root / "state").c_str(), 1) != 0 ||
        setenv("QT_QPA_PLATFORM", "offscreen", 1) != 0 ||
        setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(10);
    execl(program.c_str(), program.c_str(), target.c_str(), archive.c_str(), static_cast<char*>(nullptr));
    _exit(11);
  }
  // Until the program ends or says why the file failed (its box then waits for the user).
  const auto said = [&] {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("Failed to create file: big") != std::string::npos;
  };
  int status = 0;
  bool told = false;
  while (waitpid(child, &status, WNOHANG) == 0 && !(told = said()))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (told) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "ended by the file size limit's signal";
  EXPECT_TRUE(told) << "status " << status;
}

// A journal names each folder a run made once; a repair reads whatever lies there, and one of
// repeated lines for a folder once listed the folder for each line (a journal at its bound, for a
// folder of 100 files, was not repaired in 90 s). Each folder is cleared once.
TEST_F(Unpacking, ARepairClearsAFolderOnceHoweverOftenTheJournalNamesIt) {
  fs::create_directories(Target() + "made");
  for (int i = 0; i < 100; ++i) std::ofstream(Target() + "made/file" + std::to_string(i)) << i;
  std::ofstream(Target() + "made/.tool.talvo-unpack.42") << "half written";
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "D\tmade\n";
  std::ofstream(setup::JournalPath(Target())) << lines;
  const FolderListings listings(Target() + "made");
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::PutBack);
  EXPECT_EQ(listings.Count(), 1);
  const auto left = Snapshot(Target());
  EXPECT_EQ(left.size(), 101u) << "the folder holds files not of the run: it stays, without the temporary";
  EXPECT_FALSE(left.contains("made/.tool.talvo-unpack.42"));
}

// The contents a kept copy holds were there before the run: the repair puts them back, and a made
// file's line carrying that inode removes neither them nor anything else. Only the run's own file
// goes, also one it made and then replaced (an archive that names a file twice).
TEST_F(Unpacking, AKeptCopyIsNeverTakenForAFileTheRunMade) {
  fs::create_directories(Target() + "bin");
  std::ofstream(Target() + "bin/talvo") << "new program";
  std::ofstream(Target() + "bin/.talvo.talvo-kept.42") << "old program";
  std::ofstream(Target() + "bin/added") << "added by the run";
  std::ofstream(Target() + "bin/twice") << "second write";
  std::ofstream(Target() + "bin/.twice.talvo-kept.7") << "first write";
  std::ofstream(setup::JournalPath(Target()))
      << "N\tbin/twice\t" << InodeOf(Target() + "bin/.twice.talvo-kept.7") << "\nE\tbin/twice\n"
      << "R\tbin/twice\t.twice.talvo-kept.7\nN\tbin/added\t" << InodeOf(Target() + "bin/added") << "\n"
      << "N\tbin/talvo\t" << InodeOf(Target() + "bin/.talvo.talvo-kept.42") << "\n";
  EXPECT_EQ(setup::RepairInterruptedUnpack(Target()), setup::UnpackRepair::PutBack);
  EXPECT_EQ(Snapshot(Target()),
            (std::map<std::string, std::string>{{"bin", "<dir>"}, {"bin/talvo", "old program"}}));
}

// A repair that stops the unpacking is said in its own words, with the folder and its journal
// named and the way on: it is no matter of disk space.
TEST_F(Unpacking, ARepairThatStopsTheUnpackingSaysWhyInItsBox) {
  const std::string archive = ArchiveOf(Dir("bin") + kEnd);
  const std::string journal = setup::JournalPath(Target());
  std::ofstream(Target() + "file") << "a file";
  std::ofstream(journal) << "N\tfile/inside\t5\n";  // a folder that cannot be opened: cannot be undone
  FakeUi failed;
  EXPECT_FALSE(setup::Unpack(archive, Target(), failed));
  fs::remove(journal);
  const setup::UniqueFd target = setup::OpenFolder(Target());
  setup::UnpackJournal running;
  ASSERT_TRUE(running.Begin(target.Get()));
  FakeUi busy;
  EXPECT_FALSE(setup::Unpack(archive, Target(), busy));
  running.End();
  EXPECT_TRUE(failed.boxes.empty());
  EXPECT_EQ(failed.said, std::vector<std::string>{"An earlier installation into " + Target() +
                                                  " was interrupted before it ended, and the files it had changed "
                                                  "could not be put back.\n\nIts journal " + journal +
                                                  " is kept. Make sure that you may change the files in the "
                                                  "folder, then try again."});
  EXPECT_TRUE(busy.boxes.empty());
  EXPECT_EQ(busy.said, std::vector<std::string>{"Another installation into " + Target() +
                                                " is going on.\n\nTry again once it has ended."});
}

// The undo of a file the run made removes it while it is the file the run made, and nothing that
// holds its name since (another file, a link); once the run reached its end record, the file stays.
TEST_F(Unpacking, UndoingAMadeFileRemovesOnlyThatFile) {
  const setup::UniqueFd target = setup::OpenFolder(Target());
  ASSERT_TRUE(target.Valid());
  const struct Case {
    const char* what;
    bool link;
    bool sameInode;
    bool ended;
    bool stays;
  } cases[] = {
      {"the run's own file", false, true, false, false},
      {"another file under the run's name", false, false, false, true},
      {"a link under the run's name", true, false, false, true},
      {"the run's own file after the end record", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Target() + "made");
    if (c.link) fs::create_symlink("../canary", Target() + "made");
    else std::ofstream(Target() + "made") << "made";
    struct stat st {};
    ASSERT_EQ(::lstat((Target() + "made").c_str(), &st), 0);
    const setup::UnpackChange made{setup::UnpackChange::MadeFile, {"made"}, {}, st.st_ino + (c.sameInode ? 0 : 1)};
    EXPECT_TRUE(setup::SettleChange(target.Get(), made, c.ended));
    EXPECT_EQ(fs::exists(fs::symlink_status(Target() + "made")), c.stays);
    if (!c.stays) EXPECT_TRUE(setup::SettleChange(target.Get(), made, c.ended)) << "gone already";
  }
  EXPECT_EQ(Snapshot(root / "parent").at("canary"), "canary");
}

TEST_F(Unpacking, MissingArchiveShowsTheCannotReadBox) {
  FakeUi ui;
  EXPECT_FALSE(setup::Unpack((root / "none.eia").string(), Target(), ui));
  EXPECT_TRUE(ui.Logged("Cannot read archive file."));
  EXPECT_EQ(ui.boxes, std::vector<setup::InstallerBox>{setup::InstallerBox::CannotRead});
}

TEST(UnpackProgress, StepsByFourAndWrapsPastAHundred) {
  int pos = 0;
  std::vector<int> seen;
  for (int i = 0; i < 27; ++i) seen.push_back(pos = setup::NextProgress(pos));
  EXPECT_EQ(seen[0], 4);
  EXPECT_EQ(seen[24], 100);
  EXPECT_EQ(seen[25], 0);
  EXPECT_EQ(seen[26], 4);
}

TEST_F(Unpacking, ConfigurationFile) {
  const std::string longTitle(200, 't');
  std::ofstream(root / "setuplaunch.cfg") << "[HDR][5]Hello\n[FTR]Hello\n[APP][3]one\n" << Seg("[APP]", longTitle) << "\n";
  setup::InstallerConfig config;
  std::vector<std::string> notes;
  setup::ReadInstallerConfig((root / "setuplaunch.cfg").string(), config, &notes);
  EXPECT_EQ(config.header, "Hello");
  EXPECT_EQ(config.footer, setup::InstallerConfig{}.footer) << "a line without its length is skipped";
  EXPECT_EQ(config.title, longTitle.substr(0, 128)) << "the later line wins, cut to the field";
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("[APP]"), std::string::npos);
  setup::InstallerConfig defaults;
  setup::ReadInstallerConfig((root / "none.cfg").string(), defaults, nullptr);
  EXPECT_EQ(defaults.splash, "DESKTOP");
}

}  // namespace
