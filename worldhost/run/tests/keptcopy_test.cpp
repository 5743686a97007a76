// The copy a session keeps of a world file before its first save over it ("mine.rwq~"): the file the
// load read, as it stands, kept as itself (a hard link, never read); left alone by later saves,
// whatever spelling they reach the file by; never anything else that stands at the name (a file
// swapped in, a link, a pipe), and nothing at the copy's name that is not the user's to replace.
// When no copy can be kept the save goes on, and the user is told once, with the file and why.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corekit/errorids.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/sha256.h"
#include "engine.h"
#include "platform/sys/keptcopy.h"
#include "support/enginehome.h"
#include "support/enginescope.h"
#include "support/namewriter.h"
#include "support/runningengine.h"
#include "support/sessionprocess.h"
#include "support/worldwriter.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;
using whtest::RunningEngine;

constexpr uid_t kOtherUser = 65534;  // nobody

using whtest::UsersWorld;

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

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Only root can make a file or a link of another user's.
bool MayActAsAnotherUser() { return geteuid() == 0; }

// A text with "%s" standing for a path.
std::string WithPath(std::string text, const std::string& path) {
  const std::size_t at = text.find("%s");
  return at == std::string::npos ? text : text.replace(at, 2, path);
}

// A paragraph of its own as the user reads it: its first letter a capital.
std::string Paragraph(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// What a notice says of the world: its path, then the rest, where both fit; else the rest, which
// names the world's folder itself, begun as the paragraph it is.
std::string Said(const std::string& world, const std::string& rest) {
  const std::string whole = world + ": " + rest;
  return whole.size() <= CTalvoInfo::kMostComment ? whole : Paragraph(rest);
}

// What a save says where it kept a file that stood at the copy's name, as mine.rwq.~N~ (numbered).
std::string CopyKeptAs(const std::string& world, const std::string& numbered) {
  return Said(world, "the file at mine.rwq~ was not the copy this program kept there: it is kept as " + numbered +
                         ", and mine.rwq~ holds the file as this session loaded it.");
}

// Writes a variant of the file of the same size into it in place, and puts its times back to those
// it had before (`touch -r` to a reference taken before, `cp -p`, `rsync -t --inplace`): only the
// time it was changed shows the write.
void WriteVariantTimesKept(const std::string& path) {
  struct stat before {};
  ASSERT_EQ(lstat(path.c_str(), &before), 0);
  {
    std::fstream edit(path, std::ios::in | std::ios::out | std::ios::binary);
    edit.seekp(before.st_size / 2);
    edit.put('#');
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  struct stat after {};
  ASSERT_EQ(lstat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

void PlantOthersFile(const std::string& at, const std::string& bytes) {
  whtest::WriteFile(at, bytes);
  ASSERT_EQ(chown(at.c_str(), kOtherUser, kOtherUser), 0);
}

void PlantOthersLink(const std::string& to, const std::string& at) {
  fs::create_symlink(to, at);
  ASSERT_EQ(lchown(at.c_str(), kOtherUser, kOtherUser), 0);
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
  EXPECT_TRUE(engine.Notices().empty());
}

// A file another program wrote in place after the load is what the save would destroy: that is
// what is kept.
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

// A file that takes the world's place after the session loaded or saved it (a backup put back with
// mv, a sync tool's copy, or bytes written into the saved file since) is none of the session's: the
// save keeps it beside the world as itself, under the first free name of "mine.rwq.~N~", before its
// own takes the place, and tells the user where, and what it is: the file saved here, changed by
// another program since, is said to be so.
TEST(KeptCopy, AFileThatTookTheWorldsPlaceIsKeptAndTheUserToldWhere) {
  const fs::path folder = whtest::FreshFolder("keptmovedin");
  const std::string world = UsersWorld(folder);
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  const struct {
    const char* what;
    std::function<void()> since;
    std::string bytes;  // what stood at the world's name before the save
    std::string cause;  // what the user is told after the world's path
  } cases[] = {
      {"a backup moved in before the first save",
       [&] { fs::rename(whtest::WriteFile(folder / "backup1", "backup one"), world); }, "backup one",
       ": another file stood in place of the file loaded: it is kept as " + world + ".~1~."},
      {"a backup moved in after a save", [&] { fs::rename(whtest::WriteFile(folder / "backup2", "backup two"), world); },
       "backup two", ": another file stood in its place, neither loaded nor saved here: it is kept as " + world + ".~2~."},
      {"the saved file written since", [&] { std::ofstream(world, std::ios::binary | std::ios::in) << "written"; },
       "", " was changed by another program since it was saved here: what it held is kept as " + world + ".~3~."},
      {"the saved file written since, of the same size, its times put back", [&] { WriteVariantTimesKept(world); },
       "", " was changed by another program since it was saved here: what it held is kept as " + world + ".~4~."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.since();
    const std::string standing = whtest::ReadFile(world);
    const ino_t inode = InodeOf(world);
    const size_t told = engine.Notices().size();
    ChangeTheWorld();
    ASSERT_EQ(RAPSaveWorld(world.c_str()), 1);
    const std::string kept = world + ".~" + std::to_string(&c - cases + 1) + "~";
    EXPECT_TRUE(whtest::ReadFile(kept) == standing) << kept << " does not hold what stood there";
    EXPECT_EQ(InodeOf(kept), inode) << "kept as a copy, not as itself";
    EXPECT_NE(whtest::ReadFile(world), standing);
    ASSERT_EQ(engine.Notices().size(), told + 1);
    EXPECT_EQ(engine.Notices().back(), world + c.cause);
  }
  EXPECT_FALSE(fs::exists(world + "~"));
}

// Where no name beside the world takes a file found in its place (another user may make every
// "mine.rwq.~N~" in a team folder), the file stays at the world's name as it was, and every save
// fails saying what stands there and why it stays; never is it kept under a name a later save
// removes. Once a name is free the save keeps it there, and later saves leave it and every file
// kept before it as they are; the file saved there, written into by another program since, stays
// likewise. Where the world's path is too long to be said twice in the comment, the cause is said
// whole, naming the names taken by their path.
TEST(KeptCopy, AFileFoundWhereNoNameBesideItIsFreeStaysAndNoLaterSaveRemovesIt) {
  const fs::path base = whtest::FreshFolder("keptnoname");
  constexpr std::size_t kLongPath = 100;  // of the world file: said once, not twice, in the comment
  const std::size_t fill = kLongPath - std::min(kLongPath - 1, base.string().size() + std::string("//mine.rwq").size());
  const struct {
    const char* what;
    fs::path folder;
    bool pathFirst;  // the comment begins with the world's path
  } cases[] = {
      {"a short path", base, true},
      {"a long path", base / std::string(fill, 'f'), false},
  };
  constexpr int kNames = platform::sys::kMostKeptNames;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.pathFirst && fill < 20) continue;  // TMPDIR's path is too long for this case
    fs::create_directories(c.folder);
    const std::string world = UsersWorld(c.folder);
    const auto numbered = [&](int n) { return world + ".~" + std::to_string(n) + "~"; };
    for (int n = 1; n <= kNames; ++n) whtest::WriteFile(numbered(n), "kept " + std::to_string(n));
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    ASSERT_EQ(RAPSaveWorld(world.c_str()), 1) << engine.Comment();
    fs::rename(whtest::WriteFile(c.folder / "backup", "a backup put back with mv"), world);
    const ino_t backup = InodeOf(world);
    const auto everythingKept = [&] {
      for (int n = 1; n <= kNames; ++n)
        if (whtest::ReadFile(numbered(n)) != "kept " + std::to_string(n)) return false;
      return true;
    };
    const std::string cause = "another file stands in its place, neither loaded nor saved here; it stays there, as "
                              "it cannot be kept beside it: every name from " +
                              world + ".~1~ to .~999~ is taken";
    for (int save = 0; save < 2; ++save) {
      SCOPED_TRACE(save);
      ChangeTheWorld();
      engine.Info().RISetInfoMessage(5);
      EXPECT_EQ(RAPSaveWorld(world.c_str()), 2);
      EXPECT_EQ(engine.InfoMessage(), corekit::enginemsg::kMsgNotSaved);
      EXPECT_EQ(engine.Comment(), c.pathFirst ? world + ": " + cause : Paragraph(cause));
      EXPECT_EQ(InodeOf(world), backup);
      EXPECT_EQ(whtest::ReadFile(world), "a backup put back with mv");
      EXPECT_TRUE(everythingKept());
      EXPECT_EQ(whtest::SaveFilesIn(c.folder), std::vector<std::string>{});
    }
    fs::remove(numbered(500));
    const size_t told = engine.Notices().size();
    ChangeTheWorld();
    ASSERT_EQ(RAPSaveWorld(world.c_str()), 1) << engine.Comment();
    ASSERT_EQ(engine.Notices().size(), told + 1);
    const std::string kept =
        "another file stood in its place, neither loaded nor saved here: it is kept as " + numbered(500) + ".";
    EXPECT_EQ(engine.Notices().back(), c.pathFirst ? world + ": " + kept : Paragraph(kept));
    for (int save = 0; save < 3; ++save) {
      ChangeTheWorld();
      ASSERT_EQ(RAPSaveWorld(world.c_str()), 1) << engine.Comment();
    }
    EXPECT_EQ(InodeOf(numbered(500)), backup);
    EXPECT_EQ(whtest::ReadFile(numbered(500)), "a backup put back with mv");
    whtest::WriteFile(numbered(500), "kept 500");
    EXPECT_TRUE(everythingKept());
    std::ofstream(world, std::ios::binary | std::ios::in) << "written";
    const std::string written = whtest::ReadFile(world);
    ChangeTheWorld();
    EXPECT_EQ(RAPSaveWorld(world.c_str()), 2);
    const std::string stays = " was changed by another program since it was saved here; it stays there, as it "
                              "cannot be kept beside it: every name from " +
                              world + ".~1~ to .~999~ is taken";
    EXPECT_EQ(engine.Comment(), (c.pathFirst ? world : "It") + stays);
    EXPECT_TRUE(whtest::ReadFile(world) == written) << "the file written since was not left as it was";
    EXPECT_TRUE(everythingKept());
  }
}

// The copy is the loaded file itself, never read: a file grown large (here sparse, 200 MiB) costs
// the save nothing, and keeps its mode and group as the user set them.
TEST(KeptCopy, TheKeptCopyIsTheLoadedFileItselfNotACopyReadWhole) {
  const fs::path folder = whtest::FreshFolder("keptsame");
  const std::string world = UsersWorld(folder, 0604);
  const ino_t loaded = InodeOf(world);
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  constexpr off_t kLarge = off_t{200} << 20;
  ASSERT_EQ(truncate(world.c_str(), kLarge), 0);
  ChangeTheWorld();
  ASSERT_EQ(RAPSaveWorld(world.c_str()), 1);
  EXPECT_EQ(InodeOf(world + "~"), loaded);
  EXPECT_EQ(fs::file_size(world + "~"), static_cast<std::uintmax_t>(kLarge));
  EXPECT_EQ(ModeOf(world + "~"), 0604u);
  EXPECT_NE(InodeOf(world), loaded);
}

// Only the file the session loaded at a name is owed a copy: a Save As onto another file, or a new
// one, keeps nothing and says nothing.
TEST(KeptCopy, ASaveAsOntoAFileTheSessionDidNotLoadKeepsNothing) {
  const fs::path folder = whtest::FreshFolder("keptsaveas");
  const std::string world = UsersWorld(folder);
  const std::string other = whtest::WriteFile(folder / "other.rwq", "another world of the user's");
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  ASSERT_EQ(RAPSaveWorldWithImage(other.c_str()), 1);
  EXPECT_FALSE(fs::exists(fs::symlink_status(other + "~")));
  const fs::path fresh = folder / "fresh.rwq";
  ASSERT_EQ(RAPSaveWorld(fresh.c_str()), 1);
  EXPECT_FALSE(fs::exists(fs::symlink_status(fresh.string() + "~")));
  EXPECT_FALSE(fs::exists(world + "~")) << "the loaded file was not saved over";
  EXPECT_TRUE(engine.Notices().empty());
}

// A Save As that reaches the same file through a link to its folder is a later save of the same
// file: the copy still holds the file as it was loaded.
TEST(KeptCopy, ASaveAsThroughALinkToTheFolderLeavesTheCopyAsTheFirstSaveLeftIt) {
  const fs::path folder = whtest::FreshFolder("keptfolderlink");
  const std::string world = UsersWorld(folder);
  const std::string loaded = whtest::ReadFile(world);
  const fs::path link = whtest::FreshFolder("keptfolderlink-elsewhere") / "worlds";
  fs::create_directory_symlink(folder, link);
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  ChangeTheWorld();
  ASSERT_EQ(RAPSaveWorld(world.c_str()), 1);
  ChangeTheWorld();
  ASSERT_EQ(RAPSaveWorldWithImage((link / "mine.rwq").c_str()), 1);
  EXPECT_TRUE(whtest::ReadFile(world + "~") == loaded) << "the copy is no longer the file as loaded";
}

struct Planted {
  const char* name;
  std::function<void(const std::string&)> plant;  // at the path given
  bool asAnotherUser;                             // only root can plant it
};

// What stands in place of the loaded file when the first save comes (another member of a shared
// folder swapped it): it is never kept as the copy of the file loaded (a private file of the
// user's must not turn up as "mine.rwq~", readable by the folder's group), never opened, and the
// user hears why the copy the load promised is missing. A plain file found there is no file of the
// session's: it is kept as itself, moved aside under "mine.rwq.~1~", and the user hears where. The
// save itself goes on wherever it can.
TEST(KeptCopy, NothingButTheLoadedFileIsKeptAsItsCopyAndTheUserHearsWhy) {
  const fs::path privateFolder = whtest::FreshFolder("keptprivate");
  const std::string diary = (privateFolder / "diary.txt").string();
  const auto swapFor = [](const std::function<void(const std::string&)>& put) {
    return [put](const std::string& at) {
      fs::remove(at);
      put(at);
    };
  };
  struct Case {
    Planted planted;
    const char* told;  // what the user hears, after the world's path; %s stands for it
  };
  const Case cases[] = {
      {{"a hard link to a private file of the user's",
        swapFor([&](const std::string& at) { ASSERT_EQ(link(diary.c_str(), at.c_str()), 0); }), false},
       "another file stood in place of the file loaded: it is kept as %s.~1~."},
      {{"a pipe", swapFor([](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }), false}, nullptr},
      {{"nothing", swapFor([](const std::string&) {}), false},
       "it was not kept as %s~: the file that was loaded is no longer there."},
      {{"another user's link to a private file of the user's",
        swapFor([&](const std::string& at) { PlantOthersLink(diary, at); }), true},
       "another user's link (nobody's) stood in place of the file loaded: it is kept as %s.~1~."},
      {{"another user's file", swapFor([](const std::string& at) { PlantOthersFile(at, "another user's world"); }),
        true},
       "another user's file (nobody's) stood in place of the file loaded: it is kept as %s.~1~."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted.name);
    if (c.planted.asAnotherUser && !MayActAsAnotherUser()) continue;  // said by the skip below
    whtest::WriteFile(diary, "the user's private notes");
    chmod(diary.c_str(), 0600);
    const fs::path folder = whtest::FreshFolder("keptswapped-" + std::to_string(&c - cases));
    const std::string world = UsersWorld(folder, 0660);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    c.planted.plant(world);
    ChangeTheWorld();
    // A pipe is no file the save replaces.
    EXPECT_EQ(RAPSaveWorld(world.c_str()), c.told ? 1 : 2);
    EXPECT_EQ(whtest::ReadFile(diary), "the user's private notes");
    EXPECT_EQ(ModeOf(diary), 0600u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(world + "~"))) << "something not loaded was kept as its copy";
    // Told once, with the file and why, when the save replaced what stood there.
    const std::vector<std::string> notices = engine.Notices();
    ASSERT_EQ(notices.size(), c.told ? 1u : 0u);
    if (c.told) EXPECT_EQ(notices[0], world + ": " + WithPath(c.told, world));
  }
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "the cases of another user's file and link need root";
}

// Whatever stands at the copy's name: the user's own link gives way to the copy, never written
// through; a file of the user's that is not a copy this program kept there (an earlier copy whose
// record is gone, one kept by hand and marked read-only) is kept first as itself under
// "mine.rwq.~1~", and the user is told where; a pipe, a folder, another user's file or link stays as
// it is, unopened, and the save goes on without a copy, telling the user once why.
TEST(KeptCopy, WhatStandsAtTheCopysNameIsNeverFollowedAndNeverStopsTheSave) {
  const fs::path victim = whtest::FreshFolder("keptvictim") / "notes.txt";
  enum class Then { kGivesWay, kKeptAside, kStays };
  struct Case {
    Planted planted;
    Then then;
    const char* told;  // the cause the user hears, where it stays
  };
  const Case cases[] = {
      {{"a link to another file", [&](const std::string& at) { fs::create_symlink(victim, at); }, false},
       Then::kGivesWay, nullptr},
      {{"a dangling link", [](const std::string& at) { fs::create_symlink("/nonexistent/kept", at); }, false},
       Then::kGivesWay, nullptr},
      {{"an earlier copy", [](const std::string& at) { whtest::WriteFile(at, "an earlier copy"); }, false},
       Then::kKeptAside, nullptr},
      {{"a file marked read-only", [](const std::string& at) {
          whtest::WriteFile(at, "kept by hand");
          chmod(at.c_str(), 0444);
        },
        false},
       Then::kKeptAside, nullptr},
      {{"a pipe", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, false}, Then::kStays,
       "what stands at that name is no plain file"},
      {{"a folder", [](const std::string& at) { fs::create_directory(at); }, false}, Then::kStays,
       "what stands at that name is no plain file"},
      {{"another user's file", [](const std::string& at) { PlantOthersFile(at, "another user's"); }, true},
       Then::kStays, "what stands at that name is another user's"},
      {{"another user's link", [&](const std::string& at) { PlantOthersLink(victim, at); }, true}, Then::kStays,
       "what stands at that name is another user's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted.name);
    if (c.planted.asAnotherUser && !MayActAsAnotherUser()) continue;  // said by the skip below
    const fs::path folder = whtest::FreshFolder(std::string("keptplanted-") + c.planted.name);
    const std::string world = UsersWorld(folder);
    const std::string loaded = whtest::ReadFile(world);
    const std::string kept = world + "~", aside = world + ".~1~";
    whtest::WriteFile(victim, "the user's notes");
    c.planted.plant(kept);
    struct stat before {};
    lstat(kept.c_str(), &before);
    const std::string standing = fs::is_regular_file(fs::symlink_status(kept)) ? whtest::ReadFile(kept) : "";
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    ChangeTheWorld();
    EXPECT_EQ(RAPSaveWorld(world.c_str()), 1);
    EXPECT_NE(whtest::ReadFile(world), loaded) << "not saved";
    EXPECT_EQ(whtest::ReadFile(victim), "the user's notes");
    for (const auto& entry : fs::directory_iterator(folder))  // no temporary file left beside them
      EXPECT_TRUE(entry.path() == world || entry.path() == kept || (c.then == Then::kKeptAside && entry.path() == aside))
          << entry.path();
    const std::vector<std::string> notices = engine.Notices();
    if (c.then != Then::kStays) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept)));
      EXPECT_TRUE(whtest::ReadFile(kept) == loaded);
      if (c.then == Then::kGivesWay) {
        EXPECT_TRUE(notices.empty());
        continue;
      }
      struct stat moved {};
      ASSERT_EQ(lstat(aside.c_str(), &moved), 0) << "what stood there was not kept";
      EXPECT_EQ(moved.st_ino, before.st_ino);
      EXPECT_EQ(moved.st_mode, before.st_mode);
      EXPECT_EQ(whtest::ReadFile(aside), standing);
      EXPECT_EQ(notices, std::vector<std::string>{CopyKeptAs(world, aside)});
      continue;
    }
    struct stat after {};
    lstat(kept.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "what stood there was replaced";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "what stood there was written";
    // Told once: a later save, which would keep nothing anyway, says nothing more.
    ChangeTheWorld();
    EXPECT_EQ(RAPSaveWorld(world.c_str()), 1);
    const std::vector<std::string> told = engine.Notices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], world + ": it was not kept as " + kept + ": " + c.told + ".");
  }
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "the cases of another user's file and link need root";
}

// The world's files in its folder ("mine.rwq" and the names beginning with it), by name, with their
// bytes.
std::map<std::string, std::string> WorldsFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (const std::string name = entry.path().filename().string(); name.rfind("mine.rwq", 0) == 0)
      files[name] = entry.is_regular_file() ? whtest::ReadFile(entry.path()) : "";
  return files;
}

// A session of the user on the world, in a process of its own: it loads the world and saves it
// saves times, changed each time. What it said, those notices of the world's picture aside unless
// asked for.
std::vector<std::string> SessionSaves(const std::string& world, int saves, bool settingsKept = true,
                                      bool ofThePictureToo = false) {
  whtest::SessionProcess process(world, settingsKept);
  EXPECT_TRUE(process.Loaded());
  const std::string picture = world.substr(0, world.size() - 4) + ".bmp";
  std::vector<std::string> notices;
  for (int save = 0; save < saves; ++save) {
    const whtest::SessionProcess::Saved saved = process.Save(/*changed=*/true);
    EXPECT_EQ(saved.result, 1);
    for (const std::string& notice : saved.notices)
      if (ofThePictureToo || notice.rfind(picture, 0) != 0) notices.push_back(notice);
  }
  return notices;
}

// Sessions of the user on one world, each a process of its own. The first keeps the user's
// original as mine.rwq~. Then the user may keep the first session's save there by hand (moved
// there, copied into it, or the backup of "cp -b"), write into the copy, or lose the settings. The
// second session's first save replaces what stands at mine.rwq~ only where it is the copy the
// first put there, unchanged (moved away and back, it still is): silently, as in plain use.
// Anything else there, a save of this program's among it, is kept as mine.rwq.~1~ and said. A third
// session, with nobody touching the files, says nothing and adds no file.
TEST(KeptCopy, TheCopysNameGivesWayOnlyToTheCopyThisProgramPutThere) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  using Act = std::function<void(const std::string& world, const std::string& copy, const std::string& other)>;
  const struct {
    const char* what;
    Act act;
    bool kept;  // what stood at mine.rwq~ is kept aside
    bool settingsKept = true;
  } cases[] = {
      {"nothing", [](const std::string&, const std::string&, const std::string&) {}, false},
      {"the copy moved away and back",
       [](const std::string&, const std::string& copy, const std::string&) {
         fs::rename(copy, copy + ".away");
         fs::rename(copy + ".away", copy);
       },
       false},
      {"mv mine.rwq mine.rwq~ and another version put at mine.rwq, as cp -b other.rwq mine.rwq does",
       [](const std::string& world, const std::string& copy, const std::string& other) {
         fs::rename(world, copy);
         fs::copy_file(other, world);
       },
       true},
      {"cp mine.rwq mine.rwq~, another version put at mine.rwq",
       [](const std::string& world, const std::string& copy, const std::string& other) {
         fs::copy_file(world, copy, fs::copy_options::overwrite_existing);
         fs::copy_file(other, world, fs::copy_options::overwrite_existing);
       },
       true},
      {"the copy written into in place",
       [](const std::string&, const std::string& copy, const std::string&) {
         std::fstream edit(copy, std::ios::in | std::ios::out | std::ios::binary);
         edit.seekp(100);
         edit.put('#');
       },
       true},
      {"the user's settings lost", [](const std::string&, const std::string&, const std::string&) {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = whtest::FreshFolder("keptsessions-" + std::to_string(&c - cases));
    const std::string world = UsersWorld(folder), copy = world + "~", aside = world + ".~1~";
    const std::string original = whtest::ReadFile(world);
    const std::string other = whtest::WriteFile(whtest::FreshFolder("keptsessions-other") / "other.rwq", original);
    EXPECT_EQ(SessionSaves(world, 2), std::vector<std::string>{});
    EXPECT_TRUE(whtest::ReadFile(copy) == original) << "the first session did not keep the original";
    EXPECT_EQ(WorldsFiles(folder).size(), 2u);

    c.act(world, copy, other);
    const std::string standing = whtest::ReadFile(copy), loaded = whtest::ReadFile(world);
    const ino_t standingFile = InodeOf(copy);
    EXPECT_EQ(SessionSaves(world, 2, c.settingsKept),
              c.kept ? std::vector<std::string>{CopyKeptAs(world, aside)} : std::vector<std::string>{});
    EXPECT_TRUE(whtest::ReadFile(copy) == loaded) << "the copy is not the file the second session loaded";
    if (c.kept) {
      EXPECT_TRUE(whtest::ReadFile(aside) == standing) << "what stood at mine.rwq~ is lost";
      EXPECT_EQ(InodeOf(aside), standingFile) << "what stood at mine.rwq~ was not kept as itself";
    }
    EXPECT_EQ(WorldsFiles(folder).size(), c.kept ? 3u : 2u);

    const std::string loadedLast = whtest::ReadFile(world);
    EXPECT_EQ(SessionSaves(world, 1), std::vector<std::string>{});
    EXPECT_TRUE(whtest::ReadFile(copy) == loadedLast) << "the copy is not the file the third session loaded";
    if (c.kept) EXPECT_TRUE(whtest::ReadFile(aside) == standing) << "what was kept as mine.rwq.~1~ changed";
    EXPECT_EQ(WorldsFiles(folder).size(), c.kept ? 3u : 2u);
  }
}

// What the first save says of a world written into its file since the session loaded it.
std::string ChangedSinceLoaded(const std::string& world) {
  const std::string rest =
      "was changed by another program since it was loaded: what it held is kept as " + world + "~.";
  const std::string whole = world + " " + rest;
  return whole.size() <= CTalvoInfo::kMostComment ? whole : "It " + rest;
}

// The desktop has mine.rwq loaded, and the user restores an older world over it, written into the
// same file in place (cp, as editors that write in place do), or writes a variant of the same size
// into it and puts its time back. The session's first save keeps what the file holds as
// mine.rwq~, as it keeps the file loaded, and says at once that another program changed it; it is
// not the program's copy: the next session's first save keeps it as mine.rwq.~1~, and says so,
// never replacing it as its own.
TEST(KeptCopy, AWorldWrittenIntoItsFileSinceTheLoadIsKeptToldAndNeverTakenForTheCopy) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  const struct {
    const char* what;
    std::function<void(const std::string& world)> write;
  } cases[] = {
      {"an older world restored over it with cp",
       [](const std::string& world) { whtest::WriteFile(world, "an older world of the user's"); }},
      {"a variant of the same size written in place, its times put back", WriteVariantTimesKept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = whtest::FreshFolder("changedsinceload-" + std::to_string(&c - cases));
    const std::string world = UsersWorld(folder), copy = world + "~", aside = world + ".~1~";
    std::string written;
    {
      whtest::SessionProcess session(world);
      ASSERT_TRUE(session.Loaded());
      c.write(world);
      written = whtest::ReadFile(world);
      const whtest::SessionProcess::Saved saved = session.Save(/*changed=*/true);
      EXPECT_EQ(saved.result, 1);
      EXPECT_EQ(saved.notices, std::vector<std::string>{ChangedSinceLoaded(world)});
    }
    EXPECT_TRUE(whtest::ReadFile(copy) == written) << "what the file held when the save came is not kept";
    EXPECT_EQ(SessionSaves(world, 1), std::vector<std::string>{CopyKeptAs(world, aside)});
    EXPECT_TRUE(whtest::ReadFile(aside) == written) << "what was written into mine.rwq is lost";
  }
}

// A file of the user's stands at mine.rwq~ when the session loads mine.rwq, and another program
// writes into mine.rwq before the first save. The save keeps the user's file as mine.rwq.~1~ and
// the file as it stands as mine.rwq~, and its two notices agree: the first says where the user's
// file went and no more, the second that mine.rwq~ holds what another program wrote.
TEST(KeptCopy, TheNoticesOfAFirstSaveAfterAWriteAgreeOnWhatTheCopyHolds) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  const fs::path folder = whtest::FreshFolder("copynoticesagree");
  const std::string world = UsersWorld(folder), copy = world + "~", aside = world + ".~1~";
  whtest::WriteFile(copy, "a save of the user's, kept by hand");
  whtest::SessionProcess session(world);
  ASSERT_TRUE(session.Loaded());
  whtest::WriteFile(world, "an older world of the user's");
  const whtest::SessionProcess::Saved saved = session.Save(/*changed=*/true);
  EXPECT_EQ(saved.result, 1);
  EXPECT_EQ(saved.notices,
            (std::vector<std::string>{
                Said(world, "the file at mine.rwq~ was not the copy this program kept there: it is kept as " + aside + "."),
                ChangedSinceLoaded(world)}));
  EXPECT_EQ(whtest::ReadFile(aside), "a save of the user's, kept by hand");
  EXPECT_EQ(whtest::ReadFile(copy), "an older world of the user's");
}

// Another program writes a world of the user's into the copy in place the moment the first
// session's save has kept the file as loaded as "mine.rwq~" (`cp`, landing just after the save's
// rename). What it wrote is not the copy this program kept: the next session's first save keeps it
// as "mine.rwq.~1~" and says so, never replacing it as the program's own.
TEST(KeptCopy, AWorldWrittenIntoTheCopyAsTheSaveKeepsItIsNotTakenForTheCopy) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  const fs::path folder = whtest::FreshFolder("copywrittenin");
  const std::string world = UsersWorld(folder), copy = world + "~", aside = world + ".~1~";
  const std::string theirs = "a world of the user's, written in place";
  {
    whtest::SessionProcess first(world);
    ASSERT_TRUE(first.Loaded());
    whtest::NameWriter writer(folder, "mine.rwq~", whtest::WriteInPlaceOver, {theirs});
    ASSERT_TRUE(writer.Ready());
    EXPECT_EQ(first.Save(/*changed=*/true).result, 1);
    writer.Stop();
    ASSERT_EQ(writer.Written(), 1);
  }
  ASSERT_EQ(whtest::ReadFile(copy), theirs);
  EXPECT_EQ(SessionSaves(world, 1), std::vector<std::string>{CopyKeptAs(world, aside)});
  EXPECT_EQ(whtest::ReadFile(aside), theirs) << "what was written into mine.rwq~ is lost";
}

// What an earlier build kept in the user's settings (the bytes of the copy it kept and of the
// picture it wrote, by their paths as they stand) still tells the program's files: the next
// session replaces both and says nothing.
TEST(KeptCopy, RecordsAnEarlierBuildKeptStillTellItsCopyAndPicture) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  const fs::path folder = whtest::FreshFolder("KeptEarlier");
  const std::string world = UsersWorld(folder), copy = world + "~";
  const std::string picture = (folder / "mine.bmp").string();
  EXPECT_EQ(SessionSaves(world, 2, /*settingsKept=*/true, /*ofThePictureToo=*/true), std::vector<std::string>{});
  whtest::ClearUserSettings();
  const auto keptAs = [](const char* key, const std::string& path) {
    const std::string bytes = whtest::ReadFile(path);
    const std::string record = std::to_string(bytes.size()) + " " + corekit::Sha256Hex(bytes.data(), bytes.size());
    return RUSetRegText(HKEY_CURRENT_USER, key, fs::canonical(path).c_str(), record.c_str()) == 1;
  };
  ASSERT_TRUE(keptAs(RU_REG_USER_KEY "\\WorldSaves", copy));
  ASSERT_TRUE(keptAs(RU_REG_USER_KEY "\\WorldPictures", picture));
  const std::string loaded = whtest::ReadFile(world);
  const ino_t written = InodeOf(picture);
  EXPECT_EQ(SessionSaves(world, 1, /*settingsKept=*/true, /*ofThePictureToo=*/true), std::vector<std::string>{});
  EXPECT_TRUE(whtest::ReadFile(copy) == loaded) << "the copy is not the file the session loaded";
  EXPECT_NE(InodeOf(picture), written) << "the picture was not written";
  EXPECT_EQ(WorldsFiles(folder).size(), 2u);
  EXPECT_FALSE(fs::exists(picture + "~"));
}

// Two worlds whose paths differ only in case ("Trip.rwq" and "trip.rwq", side by side) are two
// worlds: sessions on each in turn know each its own copy and picture, say nothing and keep nothing
// aside.
TEST(KeptCopy, WorldsWhosePathsDifferOnlyInCaseKnowEachItsOwnCopyAndPicture) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  const fs::path folder = whtest::FreshFolder("keptcase");
  const std::vector<std::string> worlds = {(folder / "Trip.rwq").string(), (folder / "trip.rwq").string()};
  for (const std::string& world : worlds) fs::copy_file(whtest::DefaultWorld(), world);
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    for (const std::string& world : worlds) {
      SCOPED_TRACE(world + ", session " + std::to_string(round + 1));
      EXPECT_EQ(SessionSaves(world, 1, /*settingsKept=*/true, /*ofThePictureToo=*/true), std::vector<std::string>{});
    }
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Trip.bmp", "Trip.rwq", "Trip.rwq~", "trip.bmp", "trip.rwq", "trip.rwq~"}));
}

// A world the load took with a figure left out says so, naming the world file by its path and the
// copy its first save keeps; titles long enough to crowd them out are cut instead, and where the
// path leaves no room for them they go, never the file or its copy.
TEST(KeptCopy, TheNoticeOfAWorldLoadedWithAFigureLeftOutNamesTheFileAndTheKeptCopy) {
  const fs::path base = whtest::FreshFolder("keptnotice");
  constexpr std::size_t kLongPath = 190;  // of the world file: room for the kept copy's words only
  const std::size_t fill = kLongPath - (base.string().size() + std::string("/x/twice.rwq").size()) + 1;
  if (base.string().size() + 40 > kLongPath) GTEST_SKIP() << "TMPDIR's path is too long for this test";
  const struct {
    const char* what;
    fs::path folder;
    bool titles;  // whether the notice still has room for the titles
  } cases[] = {
      {"a short path", base / "short", true},
      {"a path that crowds out the titles", base / std::string(fill, 'f'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(c.folder);
    const fs::path path = c.folder / "twice.rwq";
    {
      whtest::WorldWriter w(path);
      w.Room();
      w.Item([](CItemProp& item) {
        item.IPSetToTheUser(8.0f);
        std::snprintf(item.title, sizeof item.title, "%s", std::string(70, 'T').c_str());
      });
    }
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(path.string()), 1) << engine.InfoMessage();
    char comment[RU_MAX_PATH + 1] = "";
    engine.Info().RIGetComment(comment);
    const std::string said = comment;
    EXPECT_EQ(said.rfind(path.string() + " ", 0), 0u) << said;
    EXPECT_EQ(said.find("Left out: \"TTTT") != std::string::npos, c.titles) << said;
    const std::string kept = " as twice.rwq~.";
    EXPECT_EQ(said.size() > kept.size() ? said.substr(said.size() - kept.size()) : said, kept) << said;
  }
}

// Where the user's settings store cannot be made (a file stands where its folder would be), the
// saves cannot record what they keep beside the world, so that the sessions to come take it for
// files of the user's: the first save that has something to record says so, naming the store and
// why, once a session; the next save says nothing of it.
TEST(KeptCopy, WhereTheSettingsCannotRecordTheSavesTheUserIsToldOnceASession) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  const fs::path folder = whtest::FreshFolder("unrecorded");
  const std::string world = UsersWorld(folder);
  const std::string store = whtest::WriteFile(folder / "config", "no folder") + "/user-settings.db";
  const char* const set = std::getenv("TALVO_USER_SETTINGS");
  const std::string before = set ? set : "";
  setenv("TALVO_USER_SETTINGS", store.c_str(), 1);
  std::vector<std::string> notices;
  {
    whtest::SessionProcess session(world);
    if (set) setenv("TALVO_USER_SETTINGS", before.c_str(), 1);
    else unsetenv("TALVO_USER_SETTINGS");
    ASSERT_TRUE(session.Loaded());
    for (int save = 0; save < 2; ++save) {
      const whtest::SessionProcess::Saved saved = session.Save(/*changed=*/true);
      EXPECT_EQ(saved.result, 1);
      notices.insert(notices.end(), saved.notices.begin(), saved.notices.end());
    }
  }
  const std::string said = "the settings store " + store + " cannot be";
  EXPECT_EQ(std::count_if(notices.begin(), notices.end(), [&](const std::string& n) { return n.rfind(said, 0) == 0; }), 1)
      << testing::PrintToString(notices);
}

}  // namespace
