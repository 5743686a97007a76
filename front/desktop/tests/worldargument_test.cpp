#include "worldargument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/desktopscratch.h"

namespace {

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(WorldArgument, SplitsTheWorldFromTheExternalCommand) {
  const struct {
    const char* argument;
    const char* world;
    const char* command;
    bool hasCommand;
  } cases[] = {
      {"", "", "", false},
      {"hall.rwq", "hall.rwq", "", false},
      {"hall.rwq,GOTO garden", "hall.rwq", "GOTO garden", true},
      {"hall.rwq,GOTO garden,ignored", "hall.rwq", "GOTO garden", true},  // the second field only
      {"notes.txt,RUN", "notes.txt", "RUN", true},
      {"hall.rwq,", "hall.rwq", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const DKWorldArgument split = DKSplitWorldArgument(c.argument);
    EXPECT_EQ(split.world, c.world);
    EXPECT_EQ(split.command, c.command);
    EXPECT_EQ(split.hasCommand, c.hasCommand);
  }
}

// A world's path may be longer than 260 characters: none of the argument is cut.
TEST(WorldArgument, TheWorldsNameCountsWholeHoweverLong) {
  const std::string world = "/" + std::string(300, 'w') + ".rwq";
  const DKWorldArgument split = DKSplitWorldArgument(world + ",0123456789ABCDEF");
  EXPECT_EQ(split.world, world);
  EXPECT_EQ(split.command, "0123456789ABCDEF");
}

TEST(WorldArgument, OnlyAReadableWorldFileIsUsed) {
  const auto folder = dktest::FreshFolder("usable");
  const std::string world = (folder / "Hall.RWQ").string(), text = (folder / "notes.txt").string();
  std::ofstream(world) << "x";
  std::ofstream(text) << "x";
  EXPECT_EQ(DKUsableWorld(world), world);
  EXPECT_EQ(DKUsableWorld(text), "");
  EXPECT_EQ(DKUsableWorld((folder / "missing.rwq").string()), "");
  EXPECT_EQ(DKUsableWorld(folder.string()), "");
  EXPECT_EQ(DKUsableWorld(""), "");
}

// A name the desktop passes over is said: a world file it cannot read, or a name that is no world
// file (a folder, a drive, a name the engine's links use); nothing for a taken world or none.
TEST(WorldArgument, WhatIsPassedOverIsSaid) {
  const auto folder = dktest::FreshFolder("passedover");
  const std::string world = (folder / "hall.rwq").string(), missing = (folder / "missing.rwq").string();
  std::ofstream(world) << "x";
  const std::string noWorld = "\" is no world file: TALVO starts on a world file (ending in \".rwq\") that it can read.";
  const struct {
    std::string name, said;
  } cases[] = {
      {world, ""},
      {"", ""},
      {missing, missing + " cannot be read."},
      {folder.string(), "\"" + folder.string() + noWorld},
      {"_blank_", "\"_blank_" + noWorld},
      {"C:", "\"C:" + noWorld},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DKPassedOverText(c.name), c.said);
  }
}

// After a world that fails to load the next one starts, never the same file again: the user's
// desktop world is often the install's default itself, as the set-up program writes its name.
TEST(WorldArgument, EachWorldToStartOnIsTriedOnceInTurn) {
  const std::string installed = "/opt/talvo/worlds/TALVO480/desktop480.rwq";
  const struct {
    std::string named, desktop;
    std::vector<std::string> worlds;
  } cases[] = {
      {"", "", {installed}},
      {"/u/hall.rwq", "", {"/u/hall.rwq", installed}},
      {"", "/u/mine.rwq", {"/u/mine.rwq", installed}},
      {"/u/hall.rwq", "/u/mine.rwq", {"/u/hall.rwq", "/u/mine.rwq", installed}},
      {"/u/mine.rwq", "/u/./mine.rwq", {"/u/mine.rwq", installed}},
      {"", "/opt/talvo/worlds//TALVO480/desktop480.rwq", {"/opt/talvo/worlds//TALVO480/desktop480.rwq"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named + " | " + c.desktop);
    EXPECT_EQ(DKStartWorlds(c.named, c.desktop, installed), c.worlds);
  }
}

// A world left as it was names the earlier version that a save kept beside it ("<world>~"), the
// way back to the world before that save; only a plain file there counts.
TEST(WorldArgument, AWorldLeftAsItWasNamesTheEarlierVersionKeptBesideIt) {
  const auto folder = dktest::FreshFolder("earlierversion");
  const std::string world = (folder / "mine.rwq").string(), kept = world + "~";
  std::ofstream(world) << "damaged";
  const DKStartFailure failure{world, "The file is damaged.", ""};
  const std::string earlier = " An earlier version of it is kept as " + kept + ".";
  EXPECT_EQ(DKNotStartedText(failure, "", ""), "The file is damaged. It was left as it was.");
  std::filesystem::create_symlink(folder / "elsewhere", kept);
  std::ofstream(folder / "elsewhere") << "another file";
  EXPECT_EQ(DKNotStartedText(failure, "", "").find("earlier version"), std::string::npos) << "a link counts";
  std::filesystem::remove(kept);
  std::ofstream(kept) << "the world as a session loaded it";
  EXPECT_EQ(DKNotStartedText(failure, "", ""), "The file is damaged. It was left as it was." + earlier);
  EXPECT_NE(DKNotStartedText(failure, "/x/desktop480.rwq", "").find(earlier), std::string::npos);
}

// The world that opened in place of one that failed is named by its path, and as the install's
// default world when it is that one: a user's own copy of the default world keeps its file name,
// and a bare file name would read as if the failed file had opened.
TEST(WorldArgument, TheWorldOpenedInsteadIsNamedByItsPath) {
  const auto folder = dktest::FreshFolder("openedinstead");
  const std::string installed = (folder / "install" / "desktop480.rwq").string();
  const std::string mine = (folder / "mine" / "desktop480.rwq").string();
  const std::string hall = (folder / "mine" / "hall.rwq").string();
  std::filesystem::create_directories(folder / "mine");
  std::ofstream(mine) << "damaged";
  const DKStartFailure failure{mine, "The file is damaged.", ""};
  const struct {
    std::string opened;
    std::string said;
  } cases[] = {
      {installed, "The file is damaged. It was left as it was. TALVO's default world " + installed +
                      " opened in its place."},
      {hall, "The file is damaged. It was left as it was. " + hall + " opened in its place."},
      {"", "The file is damaged. It was left as it was."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    EXPECT_EQ(DKNotStartedText(failure, c.opened, installed), c.said);
  }
}

// The way back to a damaged default world: install again where there is no shipped one beside it;
// where there is, the offer to swap them keeps the damaged world under a name nothing holds yet,
// and the swap replaces nothing.
TEST(WorldArgument, TheWayBackToADamagedDefaultWorld) {
  const auto folder = dktest::FreshFolder("wayback");
  const std::string world = (folder / "desktop480.rwq").string();
  EXPECT_NE(DKRestoreHint(world, true).text.find("install TALVO again"), std::string::npos) << "missing";
  EXPECT_EQ(DKRestoreHint(world, true).shipped, "");
  std::ofstream(world) << "damaged";
  EXPECT_NE(DKRestoreHint(world, true).text.find("move its default world " + world + " out of the way"), std::string::npos);
  EXPECT_EQ(DKRestoreHint(world, true).shipped, "");

  std::ofstream(world + ".new") << "shipped";
  std::ofstream(world + ".damaged") << "damaged earlier";
  EXPECT_EQ(DKRestoreHint(world, false).shipped, "") << "no box may ask";
  EXPECT_NE(DKRestoreHint(world, false).text.find("beside it as " + world + ".new. To start it again, put that file in its place"),
            std::string::npos);
  const DKRestoreAdvice advice = DKRestoreHint(world, true);
  EXPECT_EQ(advice.shipped, world + ".new");
  EXPECT_EQ(advice.keptAs, world + ".damaged.2");
  EXPECT_NE(advice.text.find("The damaged one is kept as " + world + ".damaged.2"), std::string::npos) << advice.text;
  std::ofstream(world + ".damaged.2") << "in the way since";
  EXPECT_NE(DKPutShippedWorldBack(advice), "");
  EXPECT_EQ(Text(world), "damaged");
  std::filesystem::remove(world + ".damaged.2");
  EXPECT_EQ(DKPutShippedWorldBack(advice), "");
  EXPECT_EQ(Text(world), "shipped");
  EXPECT_EQ(Text(world + ".damaged.2"), "damaged");
  EXPECT_EQ(Text(world + ".damaged"), "damaged earlier");
  EXPECT_FALSE(std::filesystem::exists(world + ".new"));
}
