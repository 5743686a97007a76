#include "worldargument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/desktopscratch.h"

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

TEST(WorldArgument, OnlyTheFirst260CharactersCount) {
  const std::string world(250, 'w');
  const DKWorldArgument split = DKSplitWorldArgument(world + ",0123456789ABCDEF");
  EXPECT_EQ(split.world, world);
  EXPECT_EQ(split.command, "012345678");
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
