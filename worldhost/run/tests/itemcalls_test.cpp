// The procedural API's calls about the selection, new items, the user's statements, the title
// tips' font and the joystick.
#include "worldhost/itemcalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/registry.h"
#include "engine.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "recordkit/itemprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldfixture.h"
#include "worldhost/inputmap.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

namespace fs = std::filesystem;

// The calls under test take no world or room; they find both through WHState(), so the tests steer
// them by changing that shared state. A test that clears the world pointer puts it back before it
// ends.
class ItemCalls : public ::testing::Test {
 protected:
  // Must stay the first member: world, room and display below are initialised from it, and members
  // are initialised in the order they are declared.
  whtest::WorldFixture fx;
  CRWorld& world = fx.World();
  CRSector* room = fx.Room(0);
  CRDisplay& display = fx.Scope().Display();
};

TEST_F(ItemCalls, SelectionQuestionsAndTheShapeWizard) {
  CRItem* wall = fx.AddWall(room, 0, 0, 0, 10);
  CRItem* box = fx.AddBox(room, 1, 1, 2, 2, 1.0f);
  // Each row gives the item to select and the answers expected for it. A wall counts as
  // architecture and rules the wizard out even in design mode; a box, or no selection, leaves the
  // wizard available there.
  struct Case {
    CRItem* selected;
    int architecture, isWall, anything, wizardInDesign;
  } cases[] = {
      {nullptr, 0, 0, 0, 1},
      {wall, 1, 1, 1, 0},
      {box, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    // Drops the item the previous row selected, so that the outcome of a row does not depend on
    // the order of the table.
    world.WOClearSelection();
    if (c.selected) ASSERT_EQ(world.WOSelect(room, c.selected), 1);
    EXPECT_EQ(RAPIsSelectedArchitecture(), c.architecture);
    EXPECT_EQ(RAPIsSelectedWall(), c.isWall);
    EXPECT_EQ(RAPIsAnythingSelected(), c.anything);
    // Each row is asked in both modes. The loop ends with design mode on, and the last wizard
    // check of this test relies on that.
    display.RDSetDesignMode(0);
    EXPECT_EQ(RAPIsShapeWizardAvailable(), 0);
    display.RDSetDesignMode(1);
    EXPECT_EQ(RAPIsShapeWizardAvailable(), c.wizardInDesign);
  }
  // Without a current room the questions say no; the wizard needs no world.
  WHState().currentRoom = nullptr;
  // The box from the last row was never deselected, so this no comes from the missing room and not
  // from an empty selection.
  EXPECT_EQ(RAPIsAnythingSelected(), 0);
  WHState().world = nullptr;
  EXPECT_EQ(RAPIsShapeWizardAvailable(), 1);
  WHState().world = &world;
}

TEST_F(ItemCalls, TheUsersStatementsAreReplacedAndEmptyMeansNone) {
  const fs::path folder = whtest::FreshFolder("user-statements");
  const std::string file = whtest::WriteFile(folder / "user.rvc", "ON select MOVE AUTOLEVEL\r\n");
  CRItem* user = fx.User();
  ASSERT_EQ(RAPAddOXEL2User(file.c_str()), 1);
  EXPECT_NE(user->statements, nullptr);
  // An empty name is a success that removes the statements, while a file that cannot be found is
  // reported as 2.
  EXPECT_EQ(RAPAddOXEL2User(""), 1);
  EXPECT_EQ(user->statements, nullptr);
  EXPECT_EQ(RAPAddOXEL2User((folder / "missing.rvc").c_str()), 2);

  WHState().world = nullptr;
  // The file is a good one and the user has no statements at this point, so a pointer that is
  // still null shows that the call returned 1 without applying it.
  EXPECT_EQ(RAPAddOXEL2User(file.c_str()), 1) << "without a world there is nothing to do";
  EXPECT_EQ(user->statements, nullptr);
  WHState().world = &world;
}

TEST_F(ItemCalls, TheWorldRecordGivesTheUserItsStatementsOnlyInATrustedWorld) {
  const std::string file =
      whtest::WriteFile(whtest::FreshFolder("world-user-statements") / "user.rvc", "ON select MOVE AUTOLEVEL\r\n");
  CWorldProp record;
  record.WPInitialise();
  std::strcpy(record.userStatements, file.c_str());
  // The same record is applied twice with only worldTrusted changed in between. The first time the
  // call still returns 1: the record is accepted and just its user statements are left out. This
  // half relies on the flag being off in a new fixture.
  ASSERT_EQ(world.WOSetFromRecord(&record), 1);
  EXPECT_EQ(fx.User()->statements, nullptr);
  WHState().worldTrusted = 1;
  ASSERT_EQ(world.WOSetFromRecord(&record), 1);
  EXPECT_NE(fx.User()->statements, nullptr);
}

TEST_F(ItemCalls, PingingQueuesCommandEightyForTheUser) {
  ASSERT_EQ(RAPPingUser(), 1);
  int code = 0;
  float magnitude = 0;
  // No tick runs in this test, so the command is still waiting in the user's queue.
  ASSERT_EQ(fx.User()->inputQueue->FIPeekFIFOCommand(&code, &magnitude), 1);
  EXPECT_EQ(code, CMD_PING);
  EXPECT_EQ(magnitude, -1.0f);
}

TEST_F(ItemCalls, TheTitleTipFontIsHandedOutOnlyWholeIntoTheCallersBuffer) {
  std::strcpy(world.fontFile, "/fonts/tips.ttf");
  // The path has 15 characters and needs 16 bytes with its terminator, so 8 are too few. The call
  // must then return 0 and leave the old text alone, not hand out a shortened path.
  char small[8] = "keep";
  EXPECT_EQ(RAPGetTitleTipFontFile(small, sizeof small), 0);
  EXPECT_STREQ(small, "keep");
  char buffer[64] = "";
  EXPECT_EQ(RAPGetTitleTipFontFile(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "/fonts/tips.ttf");
  WHState().world = nullptr;
  EXPECT_EQ(RAPGetTitleTipFontFile(buffer, sizeof buffer), 0);
  WHState().world = &world;
}

TEST_F(ItemCalls, PopulatingARoomNeedsOne) {
  WHState().currentRoom = nullptr;
  EXPECT_EQ(RAPPopulateCurrentRoomFromFolder("/tmp"), 0);
  WHState().currentRoom = room;
  EXPECT_EQ(RAPPopulateCurrentRoomFromFolder("/tmp"), 1) << "whether the helper started or not";
}

TEST_F(ItemCalls, AJoystickButtonNeedsOnlyAWorldAndHandsBackItsCode) {
  // The setting has to be written before IMLoad, which reads it into the input map: the text "7"
  // becomes command code 7 for button 2.
  RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "KeyJoyButtonTwo", "7");
  world.WOGetInputMap()->IMLoad();
  WHState().currentRoom = nullptr;
  // Starts at a value the setting does not hold, so the 7 checked below can only come from the
  // call.
  int code = -1;
  EXPECT_EQ(RAPJoy1Trigger(2, &code), 1);
  EXPECT_EQ(code, 7);
  int queued = 0;
  float magnitude = 0;
  ASSERT_EQ(fx.User()->inputQueue->FIPeekFIFOCommand(&queued, &magnitude), 1);
  EXPECT_EQ(queued, 7);
  WHState().world = nullptr;
  EXPECT_EQ(RAPJoy1Trigger(1, &code), 2);
  WHState().world = &world;
}

// ------------------------------------------------------------------------------------ new items

class NewItems : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1) << engine.InfoMessage();
    types.FLInitialise();
    types.FLPrepare();
    saved = WHState().fileTypes;
    WHState().fileTypes = &types;
  }
  // Runs before the fixture's members are destroyed. As types goes before engine, the shared
  // pointer must be put back here, or the engine would shut down with a pointer to a list that is
  // gone.
  void TearDown() override { WHState().fileTypes = saved; }
  // Searches the current room only and gives null when the name is not found, so tests can also
  // check that an item is absent.
  static CRItem* Named(const char* name) {
    CRItem* item = nullptr;
    return WHState().currentRoom->SEFindItemByName(name, &item) ? item : nullptr;
  }

  whtest::RunningEngine engine{64, 48, "Mock"};
  CRFileTypeList types;
  CRFileTypeList* saved = nullptr;
  fs::path folder = whtest::FreshFolder("new-items");
};

TEST_F(NewItems, AFileBecomesAnItemNamedAfterItWithoutCollision) {
  const std::string file = whtest::WriteFile(folder / "Quarterly report.txt", "numbers");
  ASSERT_EQ(RAPNewItem(file.c_str()), 1) << engine.InfoMessage();
  CRItem* item = Named("Quarterly report");
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->target, file.c_str());
  EXPECT_STREQ(item->workingFolder, folder.c_str());
  EXPECT_FLOAT_EQ(item->size, 0.75f);
  EXPECT_EQ(item->ITHasNoCollision(), 1);
  EXPECT_EQ(std::memcmp(&item->homePose, &item->pose, sizeof item->pose), 0) << "its pose is its home";
}

// A name with a line break could not be saved as it is (a world file is read line by line): such
// a file is refused, not made an item whose target would change when the world is saved.
TEST_F(NewItems, AFileWhoseNameHoldsALineBreakIsRefused) {
  int before = 0;
  WHState().world->WOCountItems(&before);
  // The first name would spread over several lines that look like tags of a world file. The other
  // two show that a lone LF or a lone CR is enough for a refusal.
  for (const char* name : {"notes\r\n[METI]\r\n[ITEM]\r\n[INA][4]evil.txt", "lone\nLF.txt", "lone\rCR.txt"}) {
    SCOPED_TRACE(name);
    const std::string file = whtest::WriteFile(folder / name, "text");
    EXPECT_EQ(RAPNewItem(file.c_str()), 2);
  }
  int after = 0;
  WHState().world->WOCountItems(&after);
  EXPECT_EQ(after, before);
  // Other characters a name may hold are kept.
  const std::string file = whtest::WriteFile(folder / "tab\tand ] [INA][1]x.txt", "text");
  ASSERT_EQ(RAPNewItem(file.c_str()), 1);
  EXPECT_NE(Named("tab\tand ] [INA][1]x"), nullptr);
}

TEST_F(NewItems, AGroupFileOfAKnownTypeIsPlacedAndReadAsAGroup) {
  const fs::path group = folder / "chairs.riq";
  {
    // The file is closed at the end of this block, which flushes the records to disk before
    // RAPNewItem reads them.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(group.c_str(), "wb"), &std::fclose);
    // Writes two records: "Chair 0" at x -6 is the group itself (isg set, groupIndex -1), and
    // "Chair 1" at x -5 is its member.
    for (int i = 0; i < 2; ++i) {
      CItemProp item;
      item.IPInitialise();
      std::snprintf(item.title, sizeof item.title, "Chair %d", i);
      item.scale = 0.5f;
      item.position = {-6.0f + float(i), 1.0f, 6.0f};
      item.forward = {0, 0, -1};
      item.up = {0, 1, 0};
      item.isg = i == 0;
      item.groupIndex = i == 0 ? -1 : 2;
      FFWriteItemProp(file.get(), &item);
    }
  }
  // The type ties the ending .riq to a shape that is the group file itself. It has to be in the
  // list before RAPNewItem is called, since the file's type is looked up there.
  auto* type = new CRFileType;
  type->FTInitialise();
  type->FTSetFileType("Group");
  type->FTSetFileEnding(".riq");
  type->FTSetUnSelectedShape(group.c_str());
  types.FLAddFileType(type);
  ASSERT_EQ(RAPNewItem(group.c_str()), 1) << engine.InfoMessage();
  // The group item read from the file takes the dropped file's name and place; it is the only
  // item of that name (the file is read as a group, not added as an item beside it).
  CRItem* parent = Named("chairs");
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->isGroup);
  EXPECT_EQ(Named("Chair 0"), nullptr);
  CRItem* member = Named("Chair 1");
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->groupParent, parent);
  CRItem* child = nullptr;
  ASSERT_EQ(parent->ITFirstChild(&child), 1);
  EXPECT_EQ(child, member);
  // With the first child being the member and no next one, the group holds exactly one child and
  // does not list itself.
  EXPECT_EQ(parent->ITNextChild(&child), 0);
}

}  // namespace
