// Who a saved world lets at it, and what a save writes over. The world as the session loaded it
// decides, never a file another user put at its name since (in a team folder anyone may write,
// anyone can swap one in), however the save spells the world's name and at whatever step of the
// save the other user moves; an access ACL goes with the world, and a folder's default ACL adds
// nothing to it; a save of the loaded world goes into the folder it was loaded from, or says that
// the folder is gone; a file system that keeps no modes (FAT on a memory stick) takes the save,
// however often the kernel forgets its files; and a picture is written only over the world's own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "accessacl.h"
#include "corekit/errorids.h"
#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "fatmount.h"
#include "fileowners.h"
#include "platform/sys/desktop.h"
#include "platform/sys/keptcopy.h"
#include "platform/sys/replacefile.h"
#include "racinguser.h"
#include "saveplace.h"
#include "scratchfolder.h"
#include "throwawayuser.h"
#include "support/enginehome.h"
#include "support/lockholder.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/modes.h"
#include "worldhost/worldfiles.h"
#include "worldread.h"

namespace {

namespace fs = std::filesystem;
using whtest::RunningEngine;

constexpr uid_t kOtherUser = systest::kNobody;
constexpr unsigned kMsgNotSaved = corekit::enginemsg::kMsgNotSaved;

std::string PictureOf(const std::string& world) { return fs::path(world).replace_extension(".bmp").string(); }

// File > Save of the running world, as the desktop's menu and its autosave call it.
int FileSave() {
  int out = -1;
  const int result = RAPFileSave(&out);
  return result == 1 && out == 1 ? 1 : 2;
}

uid_t OwnerOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_uid : uid_t(-1);
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The other user's file with the bytes, open to all: what a member of a team folder leaves at a name.
void PlantOthersFile(const std::string& at, const std::string& bytes) {
  whtest::WriteFile(at, bytes);
  ASSERT_EQ(chown(at.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chmod(at.c_str(), 0666), 0);
}

// After the load another member moves the user's world away and leaves a file of their own, open to
// all, at its name (or leaves nothing there); the save names the world as the session was given it,
// or spelled otherwise. The member's file is kept beside the world, as it was.
TEST(SaveAccess, TheWorldAsLoadedDecidesWhoMayReadTheSave) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  const fs::path team = whtest::FreshFolder("saveaccess");
  ASSERT_EQ(chmod(team.c_str(), 0777), 0);  // a team folder without the sticky bit
  const struct {
    const char* name;
    mode_t bits;
    std::optional<gid_t> group;
    bool planted;          // a file of the other member's stands at the world's name; else nothing does
    const char* spelling;  // how the save names the world's folder before its name: "" as it was loaded
  } cases[] = {{"private", 0600, {}, true, ""},   {"team", 0640, gid_t{4242}, true, ""},
               {"gone", 0600, {}, false, ""},     {"dotted", 0600, {}, true, "/./"},
               {"doubled", 0600, {}, true, "//"}, {"relative", 0640, gid_t{4242}, true, "./"}};
  const mode_t mask = umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string leaf = std::string(c.name) + ".rwq";
    const std::string world = (team / leaf).string();
    fs::copy_file(whtest::DefaultWorld(), world);
    ASSERT_EQ(chmod(world.c_str(), c.bits), 0);
    const gid_t group = c.group.value_or(getegid());
    ASSERT_EQ(chown(world.c_str(), uid_t(-1), group), 0);
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1);
    fs::rename(world, world + ".moved");
    if (c.planted) PlantOthersFile(world, "theirs");
    const fs::path here = fs::current_path();
    std::string named = team.string() + c.spelling + leaf;
    if (std::string(c.spelling) == "./") fs::current_path(team);
    if (std::string(c.spelling) == "./") named = c.spelling + leaf;
    ASSERT_EQ(*c.spelling ? RAPSaveWorldWithImage(named.c_str()) : FileSave(), 1) << engine.Comment();
    fs::current_path(here);
    for (const std::string& file : {world, PictureOf(world)}) {
      const systest::FileMode now = systest::ModeOf(file);
      EXPECT_EQ(OwnerOf(file), geteuid()) << file;
      EXPECT_EQ(now.bits, c.bits) << file << std::oct << " " << now.bits;
      EXPECT_EQ(now.group, group) << file;
    }
    if (c.planted) {
      EXPECT_EQ(whtest::ReadFile(world + ".~1~"), "theirs") << "the member's file was not kept";
      EXPECT_EQ(OwnerOf(world + ".~1~"), kOtherUser);
    }
  }
  umask(mask);
}

// In a team folder (setgid, 2775) a member replaced the user's world, 0640, with a copy of their
// own open to all before the user started. The load says whose the file is; the user's saves (the
// first, which keeps the member's file as "~", and the next) write the world and its picture no
// wider than the user's umask allows, in the folder's group, never open to all as the member's was.
TEST(SaveAccess, AWorldFileAnotherUserPutInPlaceBeforeTheLoadGivesNoMoreThanTheUmask) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  constexpr gid_t kTeam = 4242;
  const fs::path team = whtest::FreshFolder("teamworld");
  ASSERT_EQ(chown(team.c_str(), uid_t(-1), kTeam), 0);
  ASSERT_EQ(chmod(team.c_str(), 02775), 0);
  const std::string world = (team / "plan.rwq").string();
  const mode_t mask = umask(027);
  fs::copy_file(whtest::DefaultWorld(), world);
  ASSERT_EQ(chmod(world.c_str(), 0640), 0);
  // The member's copy, renamed over the user's world.
  const std::string copy = (team / ".plan.rwq.copy").string();
  fs::copy_file(whtest::DefaultWorld(), copy);
  ASSERT_EQ(chown(copy.c_str(), kOtherUser, kTeam), 0);
  ASSERT_EQ(chmod(copy.c_str(), 0666), 0);
  fs::rename(copy, world);
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.Comment();
  const std::string whose = world + " belongs to " + platform::sys::UserNameOf(kOtherUser) +
                            ": your saves of it are files of your own, mode 0640 as your umask allows, not 0666 " +
                            "as it is now.";
  EXPECT_EQ(engine.Notices(), std::vector<std::string>{whose});
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    ASSERT_EQ(FileSave(), 1) << engine.Comment();
    for (const std::string& file : {world, PictureOf(world)}) {
      const systest::FileMode now = systest::ModeOf(file);
      EXPECT_EQ(OwnerOf(file), geteuid()) << file;
      EXPECT_EQ(now.bits, 0640u) << file << std::oct << " " << now.bits;
      EXPECT_EQ(now.group, kTeam) << file;
    }
  }
  EXPECT_EQ(OwnerOf(world + "~"), kOtherUser) << "the member's file is kept as it was";
  EXPECT_EQ(engine.Notices(), std::vector<std::string>{whose});
  umask(mask);
}

// Another member moves at a step of the save: a file of theirs, open to all, renamed over the world
// right after it was renamed into place, or over its picture as that is made; a world of theirs
// (whole, or half of one) renamed over the save's new file as it is made. What they put there stays
// theirs and never becomes the user's: whatever of the user's stands at the world's name or the
// picture's is as private as the world was loaded, and a whole world; a save whose file another user
// replaced says so.
TEST(SaveAccess, AnotherUsersMoveAtAStepOfTheSaveNeverWidensNorReplacesTheWorld) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  constexpr int kRounds = 6;
  const std::string whole = whtest::ReadFile(whtest::DefaultWorld());
  const struct {
    const char* what;
    const char* at;  // the name the member moves over, after "private" (a pattern for the save's new file)
    uint32_t events;
    std::string theirs;
    bool beforePut;  // the member moves before the save puts the world in place
  } cases[] = {
      {"a file renamed over the saved world", ".rwq", IN_MOVED_TO, "theirs", false},
      {"a file renamed over the new picture", ".bmp", IN_CREATE | IN_MOVED_TO, "theirs", false},
      {"a world renamed over the save's new file", ".rwq.??????.wsv", IN_CREATE, whole, true},
      {"half a world renamed over the save's new file", ".rwq.??????.wsv", IN_CREATE,
       whole.substr(0, whole.size() / 2), true},
  };
  const mode_t mask = umask(022);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path team = whtest::FreshFolder("saverace-" + std::to_string(++n));
    ASSERT_EQ(chmod(team.c_str(), 0777), 0);
    const std::string world = (team / "private.rwq").string(), picture = PictureOf(world);
    fs::copy_file(whtest::DefaultWorld(), world);
    ASSERT_EQ(chmod(world.c_str(), 0600), 0);
    const std::string name = std::string("private") + c.at;
    const std::string theirs = c.theirs;
    systest::RacingUser member(
        team, name, c.events,
        [](int folder, const std::string& at) { renameat(folder, ".theirs", folder, at.c_str()); },
        [theirs](int folder) { systest::MakeFileAt(folder, ".theirs", 0666, theirs); });
    ASSERT_TRUE(member.Ready());
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1);
    int raced = 0;
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(member.Arm());
      engine.Info().RISetComment("");
      const int saved = FileSave();
      const std::string said = engine.Comment();
      raced += member.Acted() ? 1 : 0;
      if (OwnerOf(world) == geteuid()) {
        EXPECT_EQ(systest::ModeOf(world).bits, 0600u) << std::oct << systest::ModeOf(world).bits;
        EXPECT_EQ(WHWorldFileRefusal(world.c_str()), "");
      } else if (c.beforePut) {
        EXPECT_EQ(saved, 2) << "the save answered 1 with another user's file at the world's name";
      }
      if (saved == 2) EXPECT_NE(said.find("replaced the save"), std::string::npos) << said;
      if (OwnerOf(picture) == geteuid())
        EXPECT_EQ(systest::ModeOf(picture).bits, 0600u) << std::oct << systest::ModeOf(picture).bits;
    }
    EXPECT_GT(raced, 0) << "the member never moved";
    // Once the member stops, the user's save puts a world of the user's at the name, as private as
    // the world was loaded.
    EXPECT_EQ(FileSave(), 1) << engine.Comment();
    EXPECT_EQ(OwnerOf(world), geteuid());
    EXPECT_EQ(systest::ModeOf(world).bits, 0600u) << std::oct << systest::ModeOf(world).bits;
  }
  umask(mask);
}

// What what() says when run by another user of the system (the session forked, become that user,
// a member of the groups given); none where that user cannot reach the world's folder (a TMPDIR of
// root's own).
std::optional<std::string> AsUser(uid_t user, const std::string& world, const std::function<std::string()>& what,
                                  const std::vector<gid_t>& groups = {}) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    if (setgroups(groups.size(), groups.data()) != 0 || setresgid(user, user, user) != 0 ||
        setresuid(user, user, user) != 0)
      _exit(3);
    if (access(fs::path(world).parent_path().c_str(), X_OK) != 0) _exit(2);
    const std::string text = what();
    _exit(write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 4);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; child > 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = -1;
  if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return text;
}

// A save of the running world made by another user of the system: its result and what it said.
struct SavedAs {
  int result = 0;
  std::string said;
};
std::optional<SavedAs> SaveAsUser(uid_t user, RunningEngine& engine, const std::string& world) {
  const std::optional<std::string> text = AsUser(user, world, [&] {
    if (access(fs::path(world).parent_path().c_str(), W_OK | X_OK) != 0) return std::string();
    engine.Info().RISetComment("");
    return std::to_string(RAPSaveWorld(world.c_str())) + "\n" + engine.Comment();
  });
  if (!text || text->empty()) return std::nullopt;
  const size_t line = text->find('\n');
  return SavedAs{std::stoi(text->substr(0, line)), text->substr(line + 1)};
}

// Another user's file the user may not write (0644), or a link, renamed into the world's place
// after the load in a folder both may write, is a file found there, as a file open to all is: the
// save keeps it beside the world as itself, under "<world>.~1~", wherever the folder lets the user
// move it (no sticky bit, or a sticky folder of the user's own). In a sticky folder of another's it
// stays where it is, and the save fails naming what stands there and whose it is. It is never "the
// file is read-only", a link not followed, nor a folder the world did not come from. The user is
// not root, whom neither a file's mode nor a sticky bit stops.
TEST(SaveAccess, AnotherUsersFileOrALinkInTheWorldsPlaceIsAFileFoundThere) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as two users";
  const uid_t user = 3000000 + static_cast<uid_t>(getpid()) % 1000000;
  enum class Folder { kShared, kStickyOwn, kStickyOthers };
  const auto othersFile = [](const std::string& at) {
    PlantOthersFile(at, "theirs");
    chmod(at.c_str(), 0644);
  };
  const struct {
    const char* what;
    std::function<void(const std::string& at, const std::string& elsewhere)> plant;
    uid_t owner;  // of what is planted
    Folder folder;
    const char* refused;  // what a save that fails says, after the world's path; nullptr: it is kept
  } cases[] = {
      {"another user's file the user may not write", [&](const std::string& at, const std::string&) { othersFile(at); },
       systest::kNobody, Folder::kShared, nullptr},
      {"a link of the user's to a world in another folder",
       [&](const std::string& at, const std::string& elsewhere) {
         fs::create_symlink(elsewhere, at);
         ASSERT_EQ(lchown(at.c_str(), user, user), 0);
       },
       user, Folder::kShared, nullptr},
      {"another user's link",
       [](const std::string& at, const std::string& elsewhere) {
         fs::create_symlink(elsewhere, at);
         systest::GiveLinkToAnotherUser(at);
       },
       systest::kNobody, Folder::kShared, nullptr},
      {"another user's file in a sticky folder of the user's",
       [&](const std::string& at, const std::string&) { othersFile(at); }, systest::kNobody, Folder::kStickyOwn,
       nullptr},
      {"another user's file in a sticky folder of another's",
       [&](const std::string& at, const std::string&) { othersFile(at); }, systest::kNobody, Folder::kStickyOthers,
       ": another user's file (nobody's) stands in place of the file loaded; it stays there, as it cannot be kept "
       "beside it: only the file's owner or the folder's owner may move it in this folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Where the user can reach it: not inside this process's own scratch folder.
    const systest::ScratchFolder scratch("savefound");
    const fs::path team = scratch.path();
    ASSERT_EQ(chmod(team.c_str(), c.folder == Folder::kShared ? 0777 : 01777), 0);
    if (c.folder == Folder::kStickyOwn) ASSERT_EQ(chown(team.c_str(), user, user), 0);
    const std::string elsewhere = whtest::WriteFile(team / "elsewhere" / "world.rwq", "a world elsewhere");
    ASSERT_EQ(chmod((team / "elsewhere").c_str(), 0777), 0);
    const std::string world = (team / "world.rwq").string();
    fs::copy_file(whtest::DefaultWorld(), world);
    ASSERT_EQ(chown(world.c_str(), user, user), 0);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.Comment();
    fs::rename(world, world + ".moved");
    c.plant(world, elsewhere);
    const ino_t found = InodeOf(world);
    const std::optional<SavedAs> saved = SaveAsUser(user, engine, world);
    if (!saved) GTEST_SKIP() << "a user other than root cannot reach " << team;
    if (!c.refused) {
      EXPECT_EQ(saved->result, 1) << saved->said;
      EXPECT_EQ(InodeOf(world + ".~1~"), found) << "not kept as itself";
      EXPECT_EQ(OwnerOf(world + ".~1~"), c.owner);
      EXPECT_EQ(OwnerOf(world), user);
    } else {
      EXPECT_EQ(saved->result, 2);
      EXPECT_EQ(saved->said, world + c.refused);
      EXPECT_EQ(InodeOf(world), found);
      EXPECT_FALSE(fs::exists(fs::symlink_status(world + ".~1~")));
    }
    EXPECT_EQ(whtest::ReadFile(elsewhere), "a world elsewhere");
    for (const auto& entry : fs::directory_iterator(team))
      EXPECT_FALSE(entry.path().string().ends_with(".wsv")) << entry.path();
  }
}

// Whether a place takes the world is judged before the save, by what the save meets there: at each
// place the judgement and a save of the user's world there agree. What refuses it is the user's to
// mend only where it is theirs (their folder, their read-only mark, the names beside the world);
// never another user's read-only world or folder (a system install's default world), another
// user's file in a sticky folder of theirs, nor a folder the session no longer knows.
TEST(SaveAccess, APlaceIsJudgedAsTheSaveFindsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as two users";
  const uid_t user = 3000000 + static_cast<uid_t>(getpid()) % 1000000;
  constexpr int kNames = 999;  // "<world>.~1~" to ".~999~"
  const auto movedIn = [](uid_t owner) {
    return [owner](const fs::path& world) {
      const std::string moved = whtest::WriteFile(world.parent_path() / "moved-in", "a file moved in");
      ASSERT_EQ(chown(moved.c_str(), owner, owner), 0);
      fs::rename(moved, world);
    };
  };
  const auto none = [](const fs::path&) {};
  const struct {
    const char* what;
    uid_t folderOwner, worldOwner;
    mode_t folderMode;
    std::function<void(const fs::path& world)> before, after;  // the load between them
    WHSavePlace judged;
  } cases[] = {
      {"the world's own folder", user, user, 0755, none, none, WHSavePlace::kTakes},
      {"a folder of the user's that takes no new files", user, user, 0755, none,
       [](const fs::path& world) { ASSERT_EQ(chmod(world.parent_path().c_str(), 0555), 0); }, WHSavePlace::kOnceMended},
      {"another user's folder that takes no new files", kOtherUser, user, 0755, none, none, WHSavePlace::kNever},
      {"the user's world marked read-only", user, user, 0755, none,
       [](const fs::path& world) { ASSERT_EQ(chmod(world.c_str(), 0444), 0); }, WHSavePlace::kOnceMended},
      {"another user's world in their folder, as a system install's", kOtherUser, kOtherUser, 0755, none, none,
       WHSavePlace::kNever},
      {"a file moved in, a name beside it free", user, user, 0755, none, movedIn(user), WHSavePlace::kTakes},
      {"a file moved in, every name beside it taken", user, user, 0755,
       [](const fs::path& world) {
         for (int n = 1; n <= kNames; ++n) whtest::WriteFile(world.string() + ".~" + std::to_string(n) + "~", "kept");
       },
       movedIn(user), WHSavePlace::kOnceMended},
      {"another user's file moved in, a sticky folder of the user's", user, user, 01777, none, movedIn(kOtherUser),
       WHSavePlace::kTakes},
      {"another user's file moved in, a sticky folder of another's", kOtherUser, user, 01777, none,
       movedIn(kOtherUser), WHSavePlace::kNever},
      {"the folder deleted and made again", user, user, 0755, none,
       [user](const fs::path& world) {
         fs::remove_all(world.parent_path());
         fs::create_directory(world.parent_path());
         ASSERT_EQ(chown(world.parent_path().c_str(), user, user), 0);
       },
       WHSavePlace::kNever},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Where the user can reach it: not inside this process's own scratch folder.
    const systest::ScratchFolder scratch("judgedplace");
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    const fs::path folder = scratch.path() / "worlds";
    const fs::path world = folder / "world.rwq";
    fs::create_directory(folder);
    fs::copy_file(whtest::DefaultWorld(), world);
    ASSERT_EQ(chown(world.c_str(), c.worldOwner, c.worldOwner), 0);
    ASSERT_EQ(chmod(world.c_str(), 0644), 0);
    c.before(world);
    ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world.string()), 1) << engine.Comment();
    c.after(world);
    const std::optional<std::string> found = AsUser(user, world.string(), [&] {
      const WHSavePlace judged = WHJudgeSavePlace(world.string());
      return std::to_string(static_cast<int>(judged)) + " " + std::to_string(RAPSaveWorld(world.c_str())) + " " +
             engine.Comment();
    });
    if (!found) GTEST_SKIP() << "a user other than root cannot reach " << folder;
    SCOPED_TRACE(*found);
    EXPECT_EQ(std::stoi(*found), static_cast<int>(c.judged));
    EXPECT_EQ(found->substr(2, 1), c.judged == WHSavePlace::kTakes ? "1" : "2") << "the save did not agree";
  }
}

// A team mate opens the user's world (the user's, 0660, of the team's group) in a team folder where
// a save of the mate's cannot take its place: a sticky one (3775, the user's), which keeps each
// name to the file's owner and the folder's, or one that takes no new files of the mate's. The load
// tells the mate so, and that Save as... is the way on, never that their saves are files of their
// own; File > Save is refused for the same cause, touching nothing in the folder, and the end would
// offer Save as... without Retry; Save As into a folder of the mate's own keeps the world.
TEST(SaveAccess, ATeamMateIsToldAtTheLoadWhereTheFolderRefusesTheirSaves) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as two users";
  constexpr gid_t kTeam = 4242;
  const uid_t mate = 3000000 + static_cast<uid_t>(getpid()) % 1000000;
  const struct {
    const char* what;
    mode_t folderMode;
    const char* cause;  // what the load says refuses the saves
    const char* saved;  // what File > Save says, after the world's path or the folder's
    const char* refuses;  // RAPWorldFileRefusesSaves, RAPWorldFileBeyondMending
  } cases[] = {
      {"a sticky team folder", 03775, "only the file's owner or the folder's owner may replace it in this folder",
       ": only the file's owner or the folder's owner may replace it in this folder", "11"},
      {"a folder that takes no new files of the mate's", 0755, "its folder refuses new files", " refuses new files",
       "01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Where the mate can reach it: not inside this process's own scratch folder.
    const systest::ScratchFolder scratch("teamrefuses");
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    const fs::path team = scratch.path() / "team", own = scratch.path() / "own";
    fs::create_directory(team);
    fs::create_directory(own);
    ASSERT_EQ(chown(own.c_str(), mate, mate), 0);
    const std::string world = (team / "plan.rwq").string(), mine = (own / "plan.rwq").string();
    fs::copy_file(whtest::DefaultWorld(), world);
    ASSERT_EQ(chown(world.c_str(), kOtherUser, kTeam), 0);
    ASSERT_EQ(chmod(world.c_str(), 0660), 0);
    ASSERT_EQ(chown(team.c_str(), kOtherUser, kTeam), 0);
    ASSERT_EQ(chmod(team.c_str(), c.folderMode), 0);
    const std::string bytes = whtest::ReadFile(world);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    // The messages' texts as the install ships them.
    ASSERT_EQ(engine.Info().RILoadInfoSheets(TALVO_BINARY_DIR "/bin/Talvo.ifs"), 1);
    const std::optional<std::string> said = AsUser(
        mate, world,
        [&] {
          if (engine.Load(world) != 1) return "not loaded: " + engine.Comment();
          // What the load told the mate, on a line: in a notice, or in a box where the mate may
          // start none from this process's temporary folder (root's).
          std::string text;
          for (const std::string& notice : engine.Notices()) text += notice + " / ";
          for (const auto& box : engine.Host().Messages()) {
            std::string said = box.text;
            std::replace(said.begin(), said.end(), '\n', ' ');
            text += said + " / ";
          }
          text += "\n";
          engine.Info().RISetComment("");
          text += std::to_string(FileSave()) + " " + engine.Comment() + "\n";
          text += std::to_string(RAPWorldFileRefusesSaves()) + std::to_string(RAPWorldFileBeyondMending()) + "\n";
          return text + std::to_string(RAPSaveWorld(mine.c_str())) + "\n";
        },
        {kTeam});
    if (!said) GTEST_SKIP() << "a user other than root cannot reach " << team;
    const std::string whose = world + " belongs to " + platform::sys::UserNameOf(kOtherUser) + ": " + c.cause +
                              ", so your saves of it are refused here; Save as... keeps the world in a file of "
                              "your own.";
    const std::string saveSaid = std::string(c.saved).starts_with(":") ? world + c.saved : c.saved;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = said->find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(said->substr(at, end - at));
    ASSERT_EQ(lines.size(), 4u) << *said;
    EXPECT_NE(lines[0].find("This world's file belongs to another user, and its folder refuses your saves of it. " +
                            whose),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0].find("are files of your own"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("2 ")) << lines[1];
    EXPECT_NE(lines[1].find(saveSaid), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], c.refuses);
    EXPECT_EQ(lines[3], "1") << "Save As into the mate's own folder";
    EXPECT_TRUE(whtest::ReadFile(world) == bytes) << "the world was changed";
    EXPECT_EQ(OwnerOf(world), kOtherUser);
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(team)) made.push_back(entry.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{"plan.rwq"});
    EXPECT_EQ(OwnerOf(mine), mate);
  }
}

// The world was loaded through a folder link (another user's, where that can be made); re-pointed
// to another folder since the load, while the load read the world, or right after a save put it in
// place, no save writes into that folder: the save says why instead.
TEST(SaveAccess, ASaveOfTheLoadedWorldStaysInTheFolderItCameFrom) {
  const struct {
    const char* when;
    uint32_t events;  // of the world's file in its folder that the link's owner answers; 0: none
    bool firstSaved;  // the first save, before the link changed, goes into the world's folder
  } cases[] = {{"after the load", 0, true},
               {"while the load reads the world", IN_CLOSE_NOWRITE, false},
               {"right after a save renamed the world into place", IN_MOVED_TO, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    if (c.events && geteuid() != 0) continue;  // said by the skip below
    const fs::path team = whtest::FreshFolder("savefolder-" + std::to_string(++n));
    ASSERT_EQ(chmod(team.c_str(), 0777), 0);
    const fs::path mine = team / "mine", theirs = team / "theirs", shared = team / "shared";
    fs::create_directories(mine);
    fs::create_directories(theirs);
    if (geteuid() == 0) ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    fs::copy_file(whtest::DefaultWorld(), mine / "world.rwq");
    fs::create_symlink(mine, shared);
    systest::GiveLinkToAnotherUser(shared.string());
    const auto repoint = [theirs](int folder) {
      unlinkat(folder, "shared", 0);
      symlinkat(theirs.c_str(), folder, "shared");
    };
    std::optional<systest::RacingUser> owner;
    if (c.events) {
      owner.emplace(mine, "world.rwq", c.events, repoint, systest::RacingUser::Move{}, team);
      ASSERT_TRUE(owner->Ready());
    }
    const std::string named = (shared / "world.rwq").string();
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    // The load's own read is the second look at the file, after the one that finds it readable.
    if (c.events == IN_CLOSE_NOWRITE) ASSERT_TRUE(owner->Arm(1));
    ASSERT_EQ(engine.Load(named), 1) << engine.Comment();
    if (c.events == IN_MOVED_TO) ASSERT_TRUE(owner->Arm());
    if (c.firstSaved) ASSERT_EQ(FileSave(), 1) << engine.Comment();  // the folder it came from: saved there
    if (owner) EXPECT_TRUE(owner->Acted()) << "the link was not re-pointed";
    if (!c.events) {
      fs::remove(shared);
      fs::create_symlink(theirs, shared);
      systest::GiveLinkToAnotherUser(shared.string());
    }
    engine.Info().RISetInfoMessage(5);
    EXPECT_EQ(FileSave(), 2);
    EXPECT_TRUE(fs::is_empty(theirs)) << "the save wrote into the folder the link now names";
    EXPECT_EQ(engine.InfoMessage(), kMsgNotSaved);
    EXPECT_EQ(engine.Comment(), shared.string() + ": not the folder the file was loaded from or saved in");
  }
  if (geteuid() != 0) GTEST_SKIP() << "a link re-pointed by its owner at a step of the load or save needs root";
}

// The world was loaded through another user's folder link, which its owner re-pointed to a folder
// of theirs since; then a reload of the world could not finish (the graphics driver chosen does not
// start). The world as it ran is kept in the folder the world came from, where the message says,
// never in the folder the link now names, where its owner could delete the only copy of the session.
TEST(SaveAccess, TheWorldAsItRanIsKeptInTheFolderItCameFromNotWhereItsLinkNowLeads) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const fs::path team = whtest::FreshFolder("keptfolder");
  ASSERT_EQ(chmod(team.c_str(), 0777), 0);
  const fs::path mine = team / "mine", theirs = team / "theirs", shared = team / "shared";
  fs::create_directories(mine);
  fs::create_directories(theirs);
  ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chmod(theirs.c_str(), 0777), 0);
  fs::copy_file(whtest::DefaultWorld(), mine / "world.rwq");
  fs::create_symlink(mine, shared);
  ASSERT_TRUE(systest::GiveLinkToAnotherUser(shared.string()));
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load((shared / "world.rwq").string()), 1) << engine.Comment();
  fs::remove(shared);
  fs::create_symlink(theirs, shared);
  ASSERT_TRUE(systest::GiveLinkToAnotherUser(shared.string()));
  RAPSetGLibrary("No such library", 99);
  EXPECT_EQ(WHReloadThroughOwnSave(), 2);
  RAPSetGLibrary("Mock", 99);
  EXPECT_TRUE(fs::is_empty(theirs)) << "the session was kept in the folder the link now names";
  const fs::path kept = fs::canonical(mine) / "world as it ran.rwq";
  EXPECT_TRUE(fs::is_regular_file(kept));
  EXPECT_EQ(engine.Comment().rfind("The world as it ran is saved in " + kept.string() + ".", 0), 0u)
      << engine.Comment();
}

// The world's folder, deleted or moved away since the world was loaded: the save says that the
// folder is gone, not that the name leads to another folder.
TEST(SaveAccess, ASaveOfAWorldWhoseFolderIsGoneSaysSo) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> gone;
    const char* said;
  } cases[] = {
      {"deleted", [](const fs::path& folder) { fs::remove_all(folder); }, "was deleted"},
      {"moved away", [](const fs::path& folder) { fs::rename(folder, folder.string() + ".moved"); },
       "was moved away or renamed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = whtest::FreshFolder(std::string("savegone-") + (c.what[0] == 'd' ? "deleted" : "moved"));
    const std::string world = (folder / "world.rwq").string();
    fs::copy_file(whtest::DefaultWorld(), world);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1);
    c.gone(folder);
    EXPECT_EQ(FileSave(), 2);
    EXPECT_EQ(engine.InfoMessage(), kMsgNotSaved);
    EXPECT_EQ(engine.Comment(), folder.string() + ": the folder the file was loaded from or saved in " + c.said);
    EXPECT_FALSE(fs::exists(folder));
  }
}

// The world's own access ACL goes with it: a world private to its owner but for one member whom
// its ACL lets read is saved, with its picture, with the same ACL, never the group's read that its
// mask shows as. A folder's default ACL, which would let an outsider read every file made in it,
// gives the saved world and its picture nothing the world did not have.
TEST(SaveAccess, TheWorldsAccessAclAndNoOtherGoesWithTheWorld) {
  const struct {
    const char* what;
    bool worldAcl;   // the world has the reader ACL
    bool folderAcl;  // the folder's default ACL names the reader
  } cases[] = {{"the world's own ACL", true, false}, {"a folder's default ACL the world has not", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = whtest::FreshFolder(std::string("saveacl-") + (c.worldAcl ? "own" : "folder"));
    const std::string world = (folder / "world.rwq").string();
    fs::copy_file(whtest::DefaultWorld(), world);
    ASSERT_EQ(chmod(world.c_str(), c.worldAcl ? 0600 : 0640), 0);
    if (c.worldAcl && !systest::GiveReaderAcl(world, kOtherUser))
      GTEST_SKIP() << "the scratch folder's file system keeps no ACLs";
    if (c.folderAcl) {
      const std::string acl = systest::ReaderAcl(kOtherUser);
      ASSERT_EQ(setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    }
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1);
    ASSERT_EQ(FileSave(), 1) << engine.Comment();
    for (const std::string& file : {world, PictureOf(world)}) {
      EXPECT_TRUE(systest::AccessAclOf(file) == (c.worldAcl ? systest::ReaderAcl(kOtherUser) : ""))
          << file << ": the ACL is not the world's";
      EXPECT_EQ(systest::ModeOf(file).bits, c.worldAcl ? systest::kModeOfReaderAcl : 0640u) << file;
    }
  }
}

// A team folder whose default ACL shuts one outsider out ("user::rw- user:O:--- group::r--
// other::---"): the kernel gives every new file there that ACL, 0640, as `touch` shows. A Save As
// under a new name there, and the save of a world file another user put there before the session,
// make new files of the user's: the world and its picture take just that, and the outsider (a user
// of the system) reads neither, whatever the user's umask would let others read.
TEST(SaveAccess, ANewFileOfASaveTakesWhatTheFoldersDefaultAclGives) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user of the system";
  const systest::ScratchFolder scratch("teamacl");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);  // the outsider reaches the folder, not its files
  systest::ThrowawayUser outsider((scratch.path() / "outsider").string());
  ASSERT_TRUE(outsider.Made());
  const fs::path team = scratch.path() / "team";
  fs::create_directory(team);
  ASSERT_EQ(chmod(team.c_str(), 0755), 0);
  const std::string acl = systest::AclNaming(outsider.Uid(), {6, 0, 4, 4, 0});
  if (setxattr(team.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the scratch folder's file system keeps no ACLs";
  const mode_t mask = umask(022);
  const std::string touched = (team / "touched").string();
  close(open(touched.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  const systest::FileMode given = systest::ModeOf(touched);
  ASSERT_EQ(given.bits, 0640u) << std::oct << given.bits;
  ASSERT_NE(systest::AccessAclOf(touched), "");
  const auto outsiderReads = [&](const std::string& file) {
    const pid_t child = fork();
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(outsider.Gid()) != 0 || setuid(outsider.Uid()) != 0) _exit(2);
      _exit(open(file.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 0 : 1);
    }
    int status = -1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  const struct {
    const char* what;
    bool othersWorld;  // a world file of another user's stands at the name and is loaded
  } cases[] = {{"Save As under a new name", false}, {"another user's world saved", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string world = (team / (c.othersWorld ? "theirs.rwq" : "new.rwq")).string();
    std::string loaded = whtest::DefaultWorld();
    if (c.othersWorld) {
      fs::copy_file(whtest::DefaultWorld(), world);
      ASSERT_EQ(chown(world.c_str(), kOtherUser, kOtherUser), 0);
      ASSERT_EQ(chmod(world.c_str(), 0666), 0);
      loaded = world;
    }
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(loaded), 1) << engine.Comment();
    const std::string whose = world + " belongs to " + platform::sys::UserNameOf(kOtherUser) +
                              ": your saves of it are files of your own, mode 0640 as the folder's default ACL "
                              "allows, not 0666 as it is now.";
    if (c.othersWorld) EXPECT_EQ(engine.Notices(), std::vector<std::string>{whose});
    for (int save = 0; save < 2; ++save) {
      SCOPED_TRACE(save);
      ASSERT_EQ(RAPSaveWorldWithImage(world.c_str()), 1) << engine.Comment();
      for (const std::string& file : {world, PictureOf(world)}) {
        EXPECT_EQ(OwnerOf(file), geteuid()) << file;
        EXPECT_EQ(systest::ModeOf(file).bits, given.bits) << file << std::oct << " " << systest::ModeOf(file).bits;
        EXPECT_TRUE(systest::AccessAclOf(file) == systest::AccessAclOf(touched)) << file << ": not the folder's ACL";
        EXPECT_FALSE(outsiderReads(file)) << file << ": the outsider reads it";
      }
    }
  }
  umask(mask);
}

// Makes the kernel forget the files and folders it holds no reference to, as memory pressure may,
// each time a file whose name begins so is made in the folder, until it ends: in the midst of a save.
class ForgettingAsFilesAreMade {
 public:
  ForgettingAsFilesAreMade(const fs::path& folder, std::string begins)
      : watch_(inotify_init1(IN_CLOEXEC)), begins_(std::move(begins)) {
    inotify_add_watch(watch_, folder.c_str(), IN_CREATE);
    if (pipe2(stop_, O_CLOEXEC) == 0) forgetting_ = std::thread([this] { Forget(); });
  }
  ~ForgettingAsFilesAreMade() {
    close(stop_[1]);
    if (forgetting_.joinable()) forgetting_.join();
    close(stop_[0]);
    close(watch_);
  }
  ForgettingAsFilesAreMade(const ForgettingAsFilesAreMade&) = delete;
  ForgettingAsFilesAreMade& operator=(const ForgettingAsFilesAreMade&) = delete;

 private:
  void Forget() const {
    alignas(inotify_event) char events[4096];
    for (;;) {
      pollfd both[] = {{watch_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(both, 2, -1) < 0 || both[1].revents != 0) return;
      const ssize_t got = read(watch_, events, sizeof events);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string(event->name).starts_with(begins_))
          std::ofstream("/proc/sys/vm/drop_caches") << "2\n";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  const int watch_;
  const std::string begins_;
  int stop_[2] = {-1, -1};  // closed at the end: the forgetting stops
  std::thread forgetting_;
};

// FAT keeps no modes: setting one fails ("Function not implemented"), and every file shows the
// mount's mode, open to its owner only. Its inode numbers are the FUSE daemon's own, given anew
// once the kernel forgets a file or folder (as memory pressure makes it), those of a file renamed
// since too. The world, its picture and its kept copy are saved all the same, again after the
// kernel forgot them and as it forgets the picture while a save writes the new one, without a copy
// of anything else; and a world saved there anew.
TEST(SaveAccess, AWorldOnAFileSystemWithoutModesIsSaved) {
  const fs::path folder = whtest::FreshFolder("savefat");
  const systest::FatMount stick(folder);
  if (!stick.Mounted()) GTEST_SKIP() << "no FAT file system can be mounted here (needs root, mkfs.vfat and fusefat)";
  const auto forget = [] { std::ofstream("/proc/sys/vm/drop_caches") << "2\n"; };
  // Below the file system's root, whose number never changes.
  const fs::path worlds = stick.Folder() / "worlds";
  fs::create_directory(worlds);
  const std::string world = (worlds / "world.rwq").string();
  whtest::WriteFile(world, whtest::ReadFile(whtest::DefaultWorld()));
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1);
  forget();
  EXPECT_EQ(FileSave(), 1) << engine.Comment();
  EXPECT_TRUE(fs::exists(PictureOf(world)));
  EXPECT_TRUE(fs::exists(world + "~"));
  forget();
  EXPECT_EQ(FileSave(), 1) << engine.Comment();
  // The picture, not held between saves, forgotten while a save writes the new one: it comes back
  // under another number, and is the program's all the same (it holds the bytes the last save
  // wrote). In this test alone, so that no other test of a FAT stick has the kernel forget its files
  // meanwhile.
  for (int save = 0; save < 3; ++save) {
    const ForgettingAsFilesAreMade forgetting(worlds, "." + fs::path(PictureOf(world)).filename().string());
    EXPECT_EQ(FileSave(), 1) << engine.Comment();
  }
  for (const auto& entry : fs::directory_iterator(worlds))
    EXPECT_TRUE(entry.path() == world || entry.path() == world + "~" || entry.path() == PictureOf(world))
        << entry.path() << " was made";
  EXPECT_TRUE(engine.Notices().empty()) << engine.Notices().front();
  const std::string anew = (worlds / "copy.rwq").string();
  EXPECT_EQ(RAPSaveWorld(anew.c_str()), 1) << engine.Comment();
  EXPECT_TRUE(whtest::ReadFile(anew) == whtest::ReadFile(world)) << anew << " does not hold the world";
}

// The user's saves of a world on a FAT stick while another session of theirs puts its own save
// somewhere: the first waits its turn into a later step of FAT's two-second clock, and FAT through
// FUSE stamps the world file with the time it was renamed into place, not the one the save knew.
// The session knows its file by the bytes it wrote all the same: the next save replaces it, with
// nothing kept beside it nor said, where it kept it as "world.rwq.~1~", "neither loaded nor saved
// here".
TEST(SaveAccess, AWorldOnFatStampedAnewAsItIsPutInPlaceIsReplacedByTheNextSave) {
  const fs::path folder = whtest::FreshFolder("savefatstamp");
  const systest::FatMount stick(folder);
  if (!stick.Mounted()) GTEST_SKIP() << "no FAT file system can be mounted here (needs root, mkfs.vfat and fusefat)";
  const fs::path worlds = stick.Folder() / "worlds";
  fs::create_directory(worlds);
  const std::string world = (worlds / "world.rwq").string();
  whtest::WriteFile(world, whtest::ReadFile(whtest::DefaultWorld()));
  const std::string turn = whtest::UserSaveTurn();
  ASSERT_FALSE(turn.empty());
  // The other session's put: its turn, let go once the clock stepped past where the save first waited.
  static whtest::LockHolder* other = nullptr;
  static std::int64_t firstWait = -1;
  whtest::LockHolder holder(turn);
  ASSERT_TRUE(holder.Holding()) << "the user's turn was not taken";
  other = &holder;
  firstWait = -1;
  const platform::sys::TurnPause sleeping = platform::sys::SetTurnPauseForTests([](const timespec& pause) {
    constexpr std::int64_t kFatStep = 2;  // seconds
    nanosleep(&pause, nullptr);
    const std::int64_t now = time(nullptr) / kFatStep;
    if (firstWait < 0) firstWait = now;
    if (other && now > firstWait) EXPECT_TRUE(std::exchange(other, nullptr)->Release());
  });
  {
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1);
    EXPECT_EQ(FileSave(), 1) << engine.Comment();
    EXPECT_EQ(other, nullptr) << "the save did not wait for the other session";
    EXPECT_EQ(FileSave(), 1) << engine.Comment();
    for (const auto& entry : fs::directory_iterator(worlds))
      EXPECT_TRUE(entry.path() == world || entry.path() == world + "~" || entry.path() == PictureOf(world))
          << entry.path() << " was made";
    EXPECT_TRUE(engine.Notices().empty()) << engine.Notices().front();
  }
  platform::sys::SetTurnPauseForTests(sleeping);
  other = nullptr;
}

// The bytes this process has read so far, by any call (/proc/self/io).
std::uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// File > Save hashes the world it wrote in the one read that checks it by the load's rules, through
// the descriptor that wrote it; once it is in place, the file is compared with the bytes that read
// kept (what stands at the name holds only what the save wrote) rather than hashed again, and so is
// the picture. A world of 1,000 items: all a File > Save reads comes to less than the world twice,
// its picture twice (the image as rendered, and the picture in place) and a piece of the settings,
// where the save read the world it wrote twice to check and hash it and then once more. The hash
// is of the bytes in the file: the saved world, only touched since, is the session's by its bytes,
// and the next save replaces it, keeping nothing beside it and saying nothing.
TEST(SaveAccess, AFileSaveReadsTheWorldItWroteBackOnce) {
  constexpr int kItems = 1000;
  const fs::path folder = whtest::FreshFolder("savereadsonce");
  const std::string world = (folder / "world.rwq").string();
  {
    whtest::WorldWriter writer(world);
    writer.Room("Hall", 40.0f);
    for (int item = 0; item < kItems; ++item)
      writer.Item([item](CItemProp& i) { i.position = {static_cast<float>(item % 30) - 15, 1.4f, static_cast<float>(item / 30) - 15}; });
  }
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.Comment();
  ASSERT_EQ(FileSave(), 1) << engine.Comment();
  const std::uint64_t before = BytesReadSoFar();
  ASSERT_EQ(FileSave(), 1) << engine.Comment();
  const std::uint64_t read = BytesReadSoFar() - before;
  const std::uint64_t written = fs::file_size(world);
  const std::uint64_t picture = fs::file_size(PictureOf(world));
  constexpr std::uint64_t kSettingsPiece = 65536;
  EXPECT_LT(read, 2 * (written + picture) + kSettingsPiece)
      << "the save read " << read << " bytes, its world is " << written << " and its picture " << picture;
  const timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, world.c_str(), later, 0), 0);
  ASSERT_EQ(FileSave(), 1) << engine.Comment();
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_TRUE(entry.path() == world || entry.path() == world + "~" || entry.path() == PictureOf(world) ||
                entry.path().extension() == ".bmp")
        << entry.path() << " was made";
  EXPECT_TRUE(engine.Notices().empty()) << engine.Notices().front();
}

// A world's picture is written over nothing but the picture this program wrote there: a picture
// beside the world when it was loaded, or beside a world file the save replaced, is kept beside it
// first, and said. A file of the user's that shares the name a Save As gives the world (a photo,
// another world's texture), or one another user put at the picture's name, stays as it is, and the
// user hears why the picture was not written.
TEST(SaveAccess, APictureIsWrittenOnlyOverTheWorldsOwn) {
  const fs::path folder = whtest::FreshFolder("savepicture");
  const fs::path pictures = folder / "Pictures", worlds = folder / "worlds";
  fs::create_directories(pictures);
  fs::create_directories(worlds);
  const std::string world = (worlds / "desk.rwq").string();
  fs::copy_file(whtest::DefaultWorld(), world);
  const std::string photo(9270, 'p');
  struct Case {
    const char* what;
    std::string saveAs;  // the name the save gives the world
    std::string standing;  // the picture's name holds this file of the user's before the save
    bool replaced;         // the save writes the world's picture over it
    bool kept;             // what stood there is kept beside it first, and said
  };
  const Case cases[] = {
      {"a photo sharing the name", (pictures / "holiday.rwq").string(), photo, false, false},
      {"a texture of the world's folder", (worlds / "home.rwq").string(), "a texture", false, false},
      {"the world's picture beside it at the load", world, "the world's picture", true, true},
      {"the picture of a world the save replaced", (worlds / "other.rwq").string(), "the other world's", true, true},
  };
  whtest::WriteFile(worlds / "other.rwq", whtest::ReadFile(whtest::DefaultWorld()));
  for (const Case& c : cases) whtest::WriteFile(PictureOf(c.saveAs), c.standing);
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string picture = PictureOf(c.saveAs);
    const ino_t before = InodeOf(picture);
    const size_t told = engine.Notices().size();
    ASSERT_EQ(RAPSaveWorldWithImage(c.saveAs.c_str()), 1) << engine.Comment();
    if (c.replaced) {
      EXPECT_NE(whtest::ReadFile(picture), c.standing);
      EXPECT_EQ(engine.Notices().size(), told + (c.kept ? 1 : 0));
      EXPECT_EQ(fs::exists(picture + "~"), c.kept);
      if (c.kept) EXPECT_EQ(whtest::ReadFile(picture + "~"), c.standing);
      continue;
    }
    EXPECT_TRUE(whtest::ReadFile(picture) == c.standing) << picture << " was written over";
    EXPECT_EQ(InodeOf(picture), before);
    ASSERT_EQ(engine.Notices().size(), told + 1);
    EXPECT_EQ(engine.Notices().back(), picture + ": not this world's picture; it stays as it is");
  }
  // Another user's file at the picture's name since the load stays theirs.
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  fs::rename(PictureOf(world), PictureOf(world) + ".moved");
  PlantOthersFile(PictureOf(world), "theirs");
  ASSERT_EQ(RAPSaveWorldWithImage(world.c_str()), 1) << engine.Comment();
  EXPECT_EQ(whtest::ReadFile(PictureOf(world)), "theirs");
  EXPECT_EQ(OwnerOf(PictureOf(world)), kOtherUser);
}

// The user keeps a world and their own picture of the same name side by side (~/Pictures/trip.rwq
// and trip.bmp, a photo). The session's first save keeps the photo beside it as "trip.bmp~" before
// the world's picture takes its name, as the world's own file is kept as "trip.rwq~", and says where;
// the next save replaces the session's own picture and keeps nothing more. Where the photo cannot be
// kept (every name beside it taken), it stays as it is and the picture is not written, which is said.
TEST(SaveAccess, APictureFoundBesideTheWorldIsKeptBeforeTheFirstSaveReplacesIt) {
  const std::string photo(9270, 'p');
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "every name beside it taken" : "the copy's name free");
    const fs::path pictures = whtest::FreshFolder(blocked ? "tripblocked" : "trip");
    const std::string world = (pictures / "trip.rwq").string(), picture = PictureOf(world), copy = picture + "~";
    fs::copy_file(whtest::DefaultWorld(), world);
    whtest::WriteFile(picture, photo);
    if (blocked) {
      whtest::WriteFile(copy, "taken");
      for (int n = 1; n <= platform::sys::kMostKeptNames; ++n)
        whtest::WriteFile(picture + ".~" + std::to_string(n) + "~", "taken");
    }
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1);
    ASSERT_EQ(FileSave(), 1) << engine.Comment();
    if (blocked) {
      EXPECT_TRUE(whtest::ReadFile(picture) == photo) << "the photo was written over";
      EXPECT_EQ(engine.Notices(),
                std::vector<std::string>{picture + ": it could not be kept beside it (every name from " + copy + " and " +
                                         picture + ".~1~ to .~999~ is taken); it stays as it is"});
      continue;
    }
    EXPECT_TRUE(whtest::ReadFile(copy) == photo) << "the photo was not kept";
    EXPECT_EQ(whtest::ReadFile(picture).substr(0, 2), "BM");
    const std::vector<std::string> told = {
        picture + ": the picture that stood beside the world when it was loaded is kept as " + copy + "."};
    EXPECT_EQ(engine.Notices(), told);
    const ino_t first = InodeOf(picture);
    ASSERT_EQ(FileSave(), 1) << engine.Comment();
    EXPECT_NE(InodeOf(picture), first) << "the session's picture was not replaced";
    EXPECT_TRUE(whtest::ReadFile(copy) == photo) << "the kept photo was written over";
    EXPECT_EQ(engine.Notices(), told);
  }
}

}  // namespace
