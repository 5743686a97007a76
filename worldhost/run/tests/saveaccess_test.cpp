// Who a saved world lets at it. The world as the session loaded it decides, never a file another
// user put at its name since (in a team folder anyone may write, anyone can swap one in); an access
// ACL goes with the world; a save of the loaded world goes into the folder it was loaded from; and
// a file system that keeps no modes (FAT on a memory stick) takes the save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "accessacl.h"
#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "fatmount.h"
#include "fileowners.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;
using whtest::RunningEngine;

constexpr uid_t kOtherUser = systest::kNobody;
constexpr unsigned kMsgNotSaved = 86;

std::string PictureOf(const std::string& world) { return fs::path(world).replace_extension(".bmp").string(); }

std::string CommentOf(RunningEngine& engine) {
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  return comment;
}

// File > Save of the running world, as the desktop's menu and its autosave call it.
int FileSave() {
  int out = -1;
  const int result = RAPFileSave(&out);
  return result == 1 && out == 1 ? 1 : 2;
}

// After the load another member moves the user's world away and leaves a file of their own, open to
// all, at its name and at its picture's (or leaves nothing there).
TEST(SaveAccess, TheWorldAsLoadedDecidesWhoMayReadTheSave) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  const fs::path team = whtest::FreshFolder("saveaccess");
  ASSERT_EQ(chmod(team.c_str(), 0777), 0);  // a team folder without the sticky bit
  const struct {
    const char* name;
    mode_t bits;
    std::optional<gid_t> group;
    bool planted;  // a file of the other member's stands at the names; else nothing does
  } cases[] = {{"private", 0600, {}, true}, {"team", 0640, gid_t{4242}, true}, {"gone", 0600, {}, false}};
  const mode_t mask = umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string world = (team / (std::string(c.name) + ".rwq")).string();
    fs::copy_file(whtest::DefaultWorld(), world);
    ASSERT_EQ(chmod(world.c_str(), c.bits), 0);
    const gid_t group = c.group.value_or(getegid());
    ASSERT_EQ(chown(world.c_str(), uid_t(-1), group), 0);
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1);
    fs::rename(world, world + ".moved");
    if (c.planted)
      for (const std::string& file : {world, PictureOf(world)}) {
        whtest::WriteFile(file, "theirs");
        ASSERT_EQ(chown(file.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
      }
    ASSERT_EQ(FileSave(), 1) << CommentOf(engine);
    for (const std::string& file : {world, PictureOf(world)}) {
      const systest::FileMode now = systest::ModeOf(file);
      EXPECT_EQ(now.bits, c.bits) << file << std::oct << " " << now.bits;
      EXPECT_EQ(now.group, group) << file;
    }
  }
  umask(mask);
}

// A world private to its owner but for one member whom its ACL lets read: the saved world and its
// picture carry the same ACL, never the group's read that its mask shows as.
TEST(SaveAccess, AnAccessAclGoesWithTheWorld) {
  const fs::path folder = whtest::FreshFolder("saveacl");
  const std::string world = (folder / "world.rwq").string();
  fs::copy_file(whtest::DefaultWorld(), world);
  ASSERT_EQ(chmod(world.c_str(), 0600), 0);
  if (!systest::GiveReaderAcl(world, kOtherUser)) GTEST_SKIP() << "the scratch folder's file system keeps no ACLs";
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1);
  ASSERT_EQ(FileSave(), 1) << CommentOf(engine);
  for (const std::string& file : {world, PictureOf(world)}) {
    EXPECT_TRUE(systest::AccessAclOf(file) == systest::ReaderAcl(kOtherUser)) << file << ": the ACL is not the world's";
    EXPECT_EQ(systest::ModeOf(file).bits, systest::kModeOfReaderAcl) << file;
  }
}

// The world was loaded through a folder link (another user's, where that can be made); re-pointed
// since to another folder, the save refuses and says why, rather than writing into that folder.
TEST(SaveAccess, ASaveOfTheLoadedWorldStaysInTheFolderItCameFrom) {
  const fs::path team = whtest::FreshFolder("savefolder");
  const fs::path mine = team / "mine", theirs = team / "theirs", shared = team / "shared";
  fs::create_directories(mine);
  fs::create_directories(theirs);
  fs::copy_file(whtest::DefaultWorld(), mine / "world.rwq");
  fs::create_symlink(mine, shared);
  systest::GiveLinkToAnotherUser(shared.string());
  const std::string named = (shared / "world.rwq").string();
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(named), 1);
  ASSERT_EQ(FileSave(), 1) << CommentOf(engine);  // the folder it came from: saved there

  fs::remove(shared);
  fs::create_symlink(theirs, shared);
  systest::GiveLinkToAnotherUser(shared.string());
  engine.Info().RISetInfoMessage(5);
  EXPECT_EQ(FileSave(), 2);
  EXPECT_FALSE(fs::exists(theirs / "world.rwq"));
  EXPECT_FALSE(fs::exists(theirs / "world.bmp"));
  EXPECT_EQ(engine.InfoMessage(), kMsgNotSaved);
  EXPECT_EQ(CommentOf(engine), shared.string() + ": not the folder the file was loaded from or saved in");
}

// FAT keeps no modes: setting one fails ("Function not implemented"), and every file shows the
// mount's mode, open to its owner only. The world, its picture and its kept copy are saved all the
// same, and so is a world saved there anew.
TEST(SaveAccess, AWorldOnAFileSystemWithoutModesIsSaved) {
  const fs::path folder = whtest::FreshFolder("savefat");
  const systest::FatMount stick(folder);
  if (!stick.Mounted()) GTEST_SKIP() << "no FAT file system can be mounted here (needs root, mkfs.vfat and fusefat)";
  const std::string world = (stick.Folder() / "world.rwq").string();
  whtest::WriteFile(world, whtest::ReadFile(whtest::DefaultWorld()));
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1);
  EXPECT_EQ(FileSave(), 1) << CommentOf(engine);
  EXPECT_TRUE(fs::exists(PictureOf(world)));
  EXPECT_TRUE(fs::exists(world + "~"));
  const std::string anew = (stick.Folder() / "copy.rwq").string();
  EXPECT_EQ(RAPSaveWorld(anew.c_str()), 1) << CommentOf(engine);
  EXPECT_TRUE(whtest::ReadFile(anew) == whtest::ReadFile(world)) << anew << " does not hold the world";
}

}  // namespace
