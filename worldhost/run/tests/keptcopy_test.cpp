// The copy a session keeps of a world file before its first save over it ("mine.rwq~"): the file as
// the load read it, left alone by later saves; a Save As onto another file keeps that file; a save
// that cannot keep still saves; nothing at the copy's name is ever written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "corekit/limits.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;
using whtest::RunningEngine;

// The default world copied to a world file of the user's, with the mode given.
std::string UsersWorld(const fs::path& folder, mode_t mode = 0644) {
  const fs::path world = folder / "mine.rwq";
  fs::copy_file(whtest::DefaultWorld(), world);
  chmod(world.c_str(), mode);
  return world.string();
}

// The running world changed: its first item renamed, each time anew.
void ChangeTheWorld() {
  static int changes = 0;
  CRSector* room = WHState().currentRoom;
  ASSERT_TRUE(room && room->items);
  std::snprintf(room->items->name, sizeof room->items->name, "Renamed %d", ++changes);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(KeptCopy, TheFirstSaveKeepsTheFileAsLoadedAndLaterSavesLeaveItAlone) {
  const fs::path folder = whtest::FreshFolder("keptfirst");
  const std::string world = UsersWorld(folder, 0640);
  const std::string loaded = whtest::ReadFile(world);
  const std::string kept = world + "~";
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  ChangeTheWorld();
  int out = -1;
  ASSERT_EQ(RAPFileSave(&out), 1);
  EXPECT_EQ(out, 1);
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(kept)));
  EXPECT_TRUE(whtest::ReadFile(kept) == loaded) << "the kept copy is not the file as it was loaded";
  EXPECT_EQ(ModeOf(kept), 0640u);
  EXPECT_NE(whtest::ReadFile(world), loaded);

  // Later saves, also after the world was loaded from the saved file again, leave it as it is.
  whtest::WriteFile(kept, "the copy as the first save left it");
  ChangeTheWorld();
  ASSERT_EQ(RAPSaveWorld(world.c_str()), 1);
  ASSERT_EQ(RAPReloadThroughTemp(world.c_str(), 0), 1);
  ASSERT_EQ(RAPSaveWorld((folder / "." / "mine.rwq").c_str()), 1);
  EXPECT_EQ(whtest::ReadFile(kept), "the copy as the first save left it");
  // The engine's own saves to its temporary and undo files keep nothing beside them.
  for (const auto& entry : fs::recursive_directory_iterator(whtest::Home() / "temp"))
    EXPECT_NE(entry.path().string().back(), '~') << entry.path();
}

// A file another program wrote after the load is what the save would destroy: that is what is kept.
TEST(KeptCopy, AFileWrittenSinceTheLoadIsKeptAsItStands) {
  const fs::path folder = whtest::FreshFolder("keptwritten");
  const std::string world = UsersWorld(folder);
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  whtest::WriteFile(world, "written meanwhile by someone else");
  ChangeTheWorld();
  ASSERT_EQ(RAPSaveWorld(world.c_str()), 1);
  EXPECT_EQ(whtest::ReadFile(world + "~"), "written meanwhile by someone else");
}

TEST(KeptCopy, ASaveAsOntoAnotherFileKeepsThatFileAndANewFileKeepsNothing) {
  const fs::path folder = whtest::FreshFolder("keptsaveas");
  const std::string world = UsersWorld(folder);
  const std::string other = whtest::WriteFile(folder / "other.rwq", "another world of the user's");
  chmod(other.c_str(), 0600);
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  ASSERT_EQ(RAPSaveWorldWithImage(other.c_str()), 1);
  EXPECT_EQ(whtest::ReadFile(other + "~"), "another world of the user's");
  EXPECT_EQ(ModeOf(other + "~"), 0600u);
  const fs::path fresh = folder / "fresh.rwq";
  ASSERT_EQ(RAPSaveWorld(fresh.c_str()), 1);
  EXPECT_FALSE(fs::exists(fs::symlink_status(fresh.string() + "~")));
  EXPECT_FALSE(fs::exists(world + "~")) << "the loaded file was not saved over";
}

// Whatever stands at the copy's name: a link gives way to the copy, never written through; a pipe
// or a folder stays as it is, unopened, and the save goes on without a copy.
TEST(KeptCopy, WhatStandsAtTheCopysNameIsNeverFollowedAndNeverStopsTheSave) {
  const fs::path victim = whtest::FreshFolder("keptvictim") / "notes.txt";
  const struct {
    const char* name;
    std::function<void(const std::string&)> plant;
    bool kept;
  } cases[] = {
      {"a link to another file", [&](const std::string& at) { fs::create_symlink(victim, at); }, true},
      {"a dangling link", [](const std::string& at) { fs::create_symlink("/nonexistent/kept", at); }, true},
      {"a pipe", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, false},
      {"a folder", [](const std::string& at) { fs::create_directory(at); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = whtest::FreshFolder(std::string("keptplanted-") + c.name);
    const std::string world = UsersWorld(folder);
    const std::string loaded = whtest::ReadFile(world);
    const std::string kept = world + "~";
    whtest::WriteFile(victim, "the user's notes");
    c.plant(kept);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    ChangeTheWorld();
    EXPECT_EQ(RAPSaveWorld(world.c_str()), 1);
    EXPECT_NE(whtest::ReadFile(world), loaded) << "not saved";
    EXPECT_EQ(whtest::ReadFile(victim), "the user's notes");
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status(kept)), c.kept);
    if (c.kept) EXPECT_TRUE(whtest::ReadFile(kept) == loaded);
    for (const auto& entry : fs::directory_iterator(folder))  // no temporary file left beside them
      EXPECT_TRUE(entry.path() == world || entry.path() == kept) << entry.path();
  }
}

// A world the load took with a figure left out says so, and names the copy its first save keeps.
TEST(KeptCopy, TheNoticeOfAWorldLoadedWithAFigureLeftOutNamesTheKeptCopy) {
  const fs::path folder = whtest::FreshFolder("keptnotice");
  const fs::path path = folder / "twice.rwq";
  {
    whtest::WorldWriter w(path);
    w.Room();
    w.Item([](CItemProp& item) { item.IPSetToTheUser(8.0f); });
  }
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(path.string()), 1) << engine.InfoMessage();
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  EXPECT_NE(std::string(comment).find("kept beside it as twice.rwq~."), std::string::npos) << comment;
}

}  // namespace
