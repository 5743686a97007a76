// What a world's items name counts once for the whole read: a statement file many items name is
// read once and each item runs its own copy of the rows, and the rows all the items of a read hold
// are bounded, so that a world naming one large file from every item is refused with the cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/contentbounds.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/sector.h"

namespace fs = std::filesystem;

namespace {

// A world of `items` items, each "Thing <i>" naming the one statement file; its path.
std::string WorldNaming(const fs::path& folder, const std::string& statements, int items) {
  const fs::path path = folder / "world.rwq";
  whtest::WorldWriter writer(path);
  writer.Room("Hall", 40.0f);
  for (int i = 0; i < items; ++i)
    writer.Item([&](CItemProp& item) {
      std::snprintf(item.title, sizeof item.title, "Thing %d", i);
      std::snprintf(item.statementFile, sizeof item.statementFile, "%s", statements.c_str());
      item.position = {-1.0f - static_cast<float>(i), 1.0f, 2.0f};
    });
  return path.string();
}

CRItem* Named(const std::string& name) {
  CRItem* item = nullptr;
  return WHState().currentRoom && WHState().currentRoom->SEFindItemByName(name.c_str(), &item) ? item : nullptr;
}

// The run state of each row of the item's statements, and the iterations still due.
std::vector<std::string> RowStates(CRItem* item) {
  std::vector<std::string> states;
  CRActionRow* row = nullptr;
  for (int more = item->statements->DESelectFirstActionRow(&row); more && row;
       more = item->statements->DESelectNextActionRow(&row)) {
    char state[RU_MAX_PATH + 1] = "";
    int iterations = 0;
    row->ARGetRunState(state);
    row->ARGetIterations(&iterations);
    states.push_back(std::string(state) + "/" + std::to_string(iterations));
  }
  return states;
}

// A statement file of a row more than a quarter of the rows a world's items may hold; its path.
std::string QuarterOfTheRowBound(const fs::path& path) {
  std::string text;
  for (long i = 0; i <= corekit::kMostLoadStatementRows / 4; ++i) text += "ON select NULL\r\n";
  return whtest::WriteFile(path, text);
}

}  // namespace

TEST(LoadBounds, ItemsNamingOneStatementFileEachRunTheirOwnRows) {
  const fs::path folder = whtest::FreshFolder("sharedstatements");
  const std::string statements =
      whtest::WriteFile(folder / "spin.rvc", "ON select MOVE TURNLEFT BY 0.1 FOR 3\r\nON deselect STOP\r\n");
  const std::string world = WorldNaming(folder, statements, 3);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  std::vector<CRItem*> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(Named("Thing " + std::to_string(i)));
    ASSERT_NE(items.back(), nullptr);
    ASSERT_NE(items.back()->statements, nullptr);
    // Each has rows as read from the file (a FOR gives its count due), and the hash of its bytes.
    EXPECT_EQ(RowStates(items.back()), (std::vector<std::string>{"idle/3", "idle/0"}));
    EXPECT_EQ(items.back()->statementsSha256, items.front()->statementsSha256);
  }
  EXPECT_NE(items[0]->statements.get(), items[1]->statements.get());
  EXPECT_NE(items[1]->statements.get(), items[2]->statements.get());

  // Selecting one runs its rows alone.
  items[1]->inputQueue->FIPushFIFOCommand(CMD_SELECT, -1.0f);
  WHState().currentRoom->SERunItems(items[1], 0);
  EXPECT_NE(RowStates(items[1]), RowStates(items[0]));
  EXPECT_EQ(RowStates(items[0]), RowStates(items[2]));
  EXPECT_EQ(RowStates(items[0]), (std::vector<std::string>{"idle/3", "idle/0"}));
}

// Each item would hold its own copy of the file's rows: a world whose items would hold more rows
// than the bound is refused, naming the world and the cause; one within it loads.
TEST(LoadBounds, AWorldWhoseItemsHoldTooManyStatementRowsIsRefusedWithTheCause) {
  const fs::path folder = whtest::FreshFolder("manyrows");
  const std::string statements = QuarterOfTheRowBound(folder / "rows.rvc");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(WorldNaming(folder, statements, 3)), 1) << engine.InfoMessage();

  const std::string world = WorldNaming(folder, statements, 4);
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(world), 2);
  EXPECT_EQ(engine.InfoMessage(), 5053u);
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  EXPECT_EQ(std::string(comment), world + ": the statements its items name hold more than " +
                                      std::to_string(corekit::kMostLoadStatementRows) + " rows (" + statements +
                                      " is one file too many)");
}

// A REPLACE at run time copies the file's rows into its item as a load would: once the world's
// items would hold more rows than a load lets in, the item keeps none, the file and the cause are
// said, and the items within the bound keep theirs.
TEST(LoadBounds, AReplaceThatWouldTakeTheWorldPastTheRowBoundIsRefused) {
  const fs::path folder = whtest::FreshFolder("replacedrows");
  const std::string big = QuarterOfTheRowBound(folder / "big.rvc");
  const std::string small = whtest::WriteFile(folder / "small.rvc", "ON select STOP\r\n");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(WorldNaming(folder, small, 4)), 1) << engine.InfoMessage();
  CRSector* room = WHState().currentRoom;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CRItem* item = Named("Thing " + std::to_string(i));
    ASSERT_NE(item, nullptr);
    room->SEExecute(item, CMD_REPLACE, -1.0f, big.c_str(), 0);
    if (i < 3) {
      ASSERT_NE(item->statements, nullptr);
      continue;
    }
    EXPECT_EQ(item->statements, nullptr);
    EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(corekit::enginemsg::kMsgStatementRowsRefused));
    char comment[RU_MAX_PATH + 1] = "";
    engine.Info().RIGetComment(comment);
    EXPECT_EQ(std::string(comment), big + ": the world's items would hold more than " +
                                        std::to_string(corekit::kMostLoadStatementRows) + " statement rows");
  }
  EXPECT_NE(Named("Thing 0")->statements, nullptr);
}
