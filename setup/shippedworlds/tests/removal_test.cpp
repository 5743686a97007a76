// The package's removal of its worlds (installworlds remove, which dpkg -r runs as root), as the
// administrator meets it: what it takes beside a shipped world, what stays, and what it says of
// each; and whose record of the saves it believes.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corekit/savedrecord.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/readfile.h"
#include "scratchfolder.h"
#include "shippedworlds/shippedworlds.h"
#include "throwawayuser.h"

namespace fs = std::filesystem;

namespace {

using std::chrono::seconds;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A whole world file, as a save writes one.
std::string AWorld() { return ReadAll(WORLD_FILE); }

// The worlds as an install leaves them: each written and recorded in the folder's record.
void Install(const fs::path& worlds, const std::vector<std::string>& names) {
  std::string record;
  for (const std::string& name : names) {
    WriteAll(worlds / name, AWorld());
    record += setup::FileDigest(worlds / name) + "  " + name + "\n";
  }
  WriteAll(worlds / setup::kShippedWorldList, record);
}

// installworlds remove as dpkg runs it, with HOME at home and nothing else naming the settings: what
// it said.
std::string Removal(const fs::path& worlds, const fs::path& home) {
  const fs::path said = worlds.parent_path() / "removal.txt";
  const std::string command = "env -u TALVO_USER_SETTINGS -u XDG_CONFIG_HOME HOME='" + home.string() + "' '" +
                              INSTALLWORLDS + "' remove '" + worlds.string() + "' >'" + said.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadAll(said);
  return ReadAll(said);
}

// Whether the removal said the line.
bool Says(const std::string& said, const std::string& line) {
  return ("\n" + said).find("\n-- " + line + "\n") != std::string::npos;
}

// Beside each shipped world the removal takes what a save left unfinished only where it knows it so:
// at "<world>.wsv", the name earlier versions' saves wrote their new file under, a whole world
// older than the world beside it. Anything else there (root's own file, half a world, which no load
// takes, a world newer than the one beside it, which may hold root's last changes), and what a keep
// of the world's "~" copy cut short left, which no save marks, stays and is named.
TEST(InstallWorldsRemove, BesideAWorldOnlyWhatASaveLeftGoesAndAnythingElseIsNamed) {
  const systest::ScratchFolder scratch("installworlds_unfinished");
  const fs::path worlds = scratch.path() / "worlds";
  const auto now = fs::file_time_type::clock::now();
  const std::string world = AWorld();
  const struct {
    const char* name;   // the world, in a folder of its own
    std::string beside;  // the name beside it, after the world's
    std::string bytes;
    seconds age;  // before now; the world's is 10 s
    bool goes;
  } cases[] = {
      {"earlier", ".wsv", world, seconds(20), true},
      {"rootsown", ".wsv", "root's own notes", seconds(20), false},
      {"newer", ".wsv", world, seconds(5), false},
      {"half", ".wsv", world.substr(0, world.size() / 2), seconds(20), false},
      {"keep", "~.talvo-keep.Ab12Cd", world, seconds(20), false},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(std::string(c.name) + "/" + c.name + ".rwq");
  Install(worlds, names);
  const auto besideOf = [&](const auto& c) {
    const std::string leaf = std::string(c.name) + ".rwq" + c.beside;
    return worlds / c.name / (c.beside.starts_with("~.") ? "." + leaf : leaf);
  };
  for (const auto& c : cases) {
    fs::last_write_time(worlds / c.name / (std::string(c.name) + ".rwq"), now - seconds(10));
    WriteAll(besideOf(c), c.bytes);
    fs::last_write_time(besideOf(c), now - c.age);
  }
  const std::string said = Removal(worlds, scratch.path() / "home");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = besideOf(c);
    EXPECT_FALSE(fs::exists(worlds / c.name / (std::string(c.name) + ".rwq")));
    EXPECT_EQ(fs::exists(file), !c.goes);
    EXPECT_TRUE(ReadAll(file) == (c.goes ? std::string() : c.bytes)) << "changed: " << file;
    const std::string kept =
        "Kept " + file.string() + ", not known as what a save of " + c.name + ".rwq left unfinished";
    EXPECT_EQ(Says(said, kept), !c.goes) << said;
  }
}

// Root's removal believes the saves' record only in a settings store of root's own. With HOME at
// another user's home, where that user recorded root's own world at a shipped world's "~" name as a
// save's copy (its size, bytes, device, inode and times, which any user may read), root's world
// stays and is named, and the removal says why it knows nothing by that record; the same record in
// root's own store takes the copy.
TEST(InstallWorldsRemove, OnlyTheRecordOfTheUserRemovingIsBelieved) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a user of the system of its own, which only root can make";
  const systest::ScratchFolder scratch("installworlds_records");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);  // the user reaches their home and root's worlds
  const fs::path userHome = scratch.path() / "ann";
  fs::create_directory(userHome);
  const systest::ThrowawayUser ann(userHome.string());
  ASSERT_TRUE(ann.Made()) << "useradd could not make the test's user";
  ASSERT_EQ(chown(userHome.c_str(), ann.Uid(), ann.Gid()), 0);
  ASSERT_EQ(chmod(userHome.c_str(), 0700), 0);
  const fs::path rootHome = scratch.path() / "root";
  fs::create_directory(rootHome);
  ASSERT_EQ(chmod(rootHome.c_str(), 0700), 0);
  const struct {
    const char* whose;
    const fs::path& home;
    uid_t as;
    gid_t group;
    bool believed;
  } cases[] = {{"root's own", rootHome, 0, 0, true}, {"another user's", userHome, ann.Uid(), ann.Gid(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.whose);
    const fs::path worlds = scratch.path() / "worlds";
    fs::remove_all(worlds);
    Install(worlds, {"TALVO480/desktop480.rwq"});
    fs::permissions(worlds, fs::perms(0755));
    fs::permissions(worlds / "TALVO480", fs::perms(0755));
    const fs::path copy = worlds / "TALVO480/desktop480.rwq~";
    WriteAll(copy, "root's own world, kept by hand");
    fs::permissions(copy, fs::perms(0644));
    // The record, written by whoever owns the home, into their settings there.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setresgid(c.group, c.group, c.group) != 0 || setresuid(c.as, c.as, c.as) != 0)
        _exit(2);
      unsetenv("TALVO_USER_SETTINGS");
      unsetenv("XDG_CONFIG_HOME");
      setenv("HOME", c.home.c_str(), 1);
      struct stat st {};
      if (lstat(copy.c_str(), &st) != 0) _exit(3);
      const platform::sys::FilePlace place{platform::sys::HeldFolder::Open(copy.parent_path().string()),
                                           copy.filename().string()};
      const corekit::SavedRecord record{static_cast<std::uint64_t>(st.st_size), setup::FileDigest(copy),
                                        platform::sys::VersionOf(st)};
      _exit(place.folder && corekit::StoreRecord(place, corekit::SavedKind::kCopy, record) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0) << "the record could not be written";
    const std::string said = Removal(worlds, c.home);
    EXPECT_FALSE(fs::exists(worlds / "TALVO480/desktop480.rwq"));
    EXPECT_EQ(fs::exists(copy), !c.believed);
    EXPECT_EQ(ReadAll(copy), c.believed ? "" : "root's own world, kept by hand");
    EXPECT_EQ(Says(said, "Kept " + copy.string() + ", not known as the copy a save of desktop480.rwq kept"),
              !c.believed)
        << said;
    const std::string unread = "The saves' records were not read: the settings store " + c.home.string() +
                               "/.config/talvo3d/user-settings.db is not used: it belongs to another user, " +
                               ann.Name();
    EXPECT_EQ(Says(said, unread), !c.believed) << said;
  }
}

}  // namespace
