/*
 * Drives single items against a mock driver that records its calls as numbered text lines, and
 * checks selection, statements, kind, contact, frame, group links and home pose. The fixture
 * initialises an item on the driver's root frame, creates its parts and makes a fresh folder for
 * shape and statement files. The tests then set fields directly, call one method and compare its
 * return value, the fields and the recorded calls. Items made inside a test with frame -1 stand
 * without a scene.
 */
#include "worldhost/item.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "corekit/commandfifo.h"
#include "corekit/statementtable.h"
#include "corekit/vgen.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/mockdriver.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

class Item : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Loaded());
    item.ITInitialise(driver.RootFrame());
    ASSERT_EQ(item.ITCreateParts(), 1);
    folder = whtest::FreshFolder("item");
  }

  // A statement file with one row that reacts to a selection.
  std::string Statements(const std::string& name) {
    return whtest::WriteFile(folder / name, "ON select MOVE AUTOLEVEL\r\n");
  }
  // A real shape (a square extruded once): the frame is built from what the file holds.
  std::string ShapeFile(const std::string& name) {
    CRVGen shape;
    shape.RVInitialise();
    for (const D3DVECTOR& v : {D3DVECTOR{0, 0, 0}, D3DVECTOR{1, 0, 0}, D3DVECTOR{1, 1, 0}, D3DVECTOR{0, 1, 0}})
      shape.RVAddSeedVertex(&v);
    const D3DVECTOR along{0.0f, 0.0f, 1.0f};
    shape.RVAddInstruction(3, &along, 1.0f);
    const std::string path = (folder / name).string();
    shape.RVSave(path.c_str());
    return path;
  }

  // Declared before the item, so that the item is destroyed while the driver session still exists.
  whtest::MockDriverSession driver;
  CRItem item;
  std::filesystem::path folder;
};

TEST_F(Item, SelectingSwapsShapesOnlyWhenThereIsAnotherOne) {
  const std::string plain = ShapeFile("plain.rsf"), lit = ShapeFile("lit.rsf");
  // The shape is rebuilt when the selected state changes and the shape to change to is named and
  // differs from the current one. In the first row plain gives way to lit, with one call 26. In
  // the last row lit is also on offer, but the item was selected already, so plain stays.
  struct Case {
    const char* what;
    std::string shapeFile, selectedShape, current;
    int selectedBefore, flag;
    std::string currentAfter;
    bool rebuilt;
  } cases[] = {
      {"select, another selected shape", plain, lit, plain, 0, 1, lit, true},
      {"select, selected shape is the current one", plain, plain, plain, 0, 1, plain, false},
      {"select, no selected shape", plain, "", plain, 0, 1, plain, false},
      {"deselect, shape file differs", plain, lit, lit, 1, 0, plain, true},
      {"deselect, no shape file", "", lit, lit, 1, 0, lit, false},
      {"select an item already selected", plain, lit, plain, 1, 1, plain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each row from a fresh state, since the row before may have swapped the shape or the
    // selection.
    item.ITInitialise(driver.RootFrame());
    item.ITSetCurrentShape(c.current.c_str());
    std::strcpy(item.shapeFile, c.shapeFile.c_str());
    std::strcpy(item.selectedShape, c.selectedShape.c_str());
    item.selected = c.selectedBefore;
    // Cleared after the set-up, so that the calls counted below come from ITSelect alone.
    driver.Clear();
    EXPECT_EQ(item.ITSelect(c.flag), 1);
    EXPECT_EQ(item.ITIsSelected(), c.flag ? 1 : 0);
    EXPECT_STREQ(item.currentShape, c.currentAfter.c_str());
    EXPECT_EQ(driver.CallsOf(26).size(), c.rebuilt ? 1u : 0u);
    // The call carries the mesh id the item holds after the select, followed by the path of the
    // new shape.
    if (c.rebuilt) EXPECT_EQ(driver.CallsOf(26)[0],
                  std::to_string(item.meshId) + " " + c.currentAfter + " 1 ptr ptr");
  }
}

TEST_F(Item, TheDeselectEventGoesOnlyToASelectedItemWithStatements) {
  const std::string rows = Statements("a.rvc");
  struct Case {
    const char* what;
    bool statements;
    int selected;
    bool event;
  } cases[] = {{"selected, with statements", true, 1, true},
               {"selected, without statements", false, 1, false},
               {"not selected, with statements", true, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows share one item: an event or statements left by the row before would change the result
    // of this one.
    item.inputQueue->FIClearFIFOCommandPipe();
    item.statements.reset();
    if (c.statements) ASSERT_EQ(item.ITLoadStatements(rows.c_str()), 1);
    item.selected = c.selected;
    item.ITSelect(0);
    int command = -1;
    float magnitude = 0.0f;
    // An empty queue makes the pop return 0, which is how the rows without an event are told
    // apart.
    EXPECT_EQ(item.inputQueue->FIPopFIFOCommand(&command, &magnitude), c.event ? 1 : 0);
    if (c.event) {
      EXPECT_EQ(command, IT_EVENT_DESELECT);
      // The event is queued with magnitude -1, not with 0.
      EXPECT_EQ(magnitude, -1.0f);
    }
  }
}

TEST_F(Item, StatementsLoadWithTheScaleAndQueuesOrNotAtAll) {
  item.ITSetSize(2.5f);
  EXPECT_EQ(item.ITLoadStatements(Statements("a.rvc").c_str()), 1);
  ASSERT_TRUE(item.statements);

  // A failed load does not fall back on the statements loaded just before: the item ends up with
  // none.
  EXPECT_EQ(item.ITLoadStatements((folder / "missing.rvc").c_str()), 0);
  EXPECT_FALSE(item.statements);

  // Without queues the statements cannot be attached, so they are dropped.
  CRItem bare;
  // ITCreateParts is not called here, so the item has no queues.
  bare.ITInitialise(-1);
  EXPECT_EQ(bare.ITLoadStatements(Statements("b.rvc").c_str()), 0);
  EXPECT_FALSE(bare.statements);
}

TEST_F(Item, ReplacingStatementsTakesTheItemOffTheRunListAndExpandsTheWorldToken) {
  CRWorld world;
  world.WOInitialise();
  // The shared state now points at a world local to this test, so the pointer is cleared again at
  // the end.
  WHState().world = &world;
  Statements("first.rvc");
  const std::string second = Statements("second.rvc");
  ASSERT_EQ(item.ITLoadStatements((folder / "first.rvc").c_str()), 1);
  CRSector room;
  // The item has to be on the run list first, or its absence after the replacement would prove
  // nothing.
  ASSERT_EQ(world.WORunListAdd(&item, &room), 1);
  std::strcpy(item.openSound, "?TALVORWQDIR?ding.wav");

  EXPECT_EQ(item.ITReplaceStatements(second.c_str()), 1);
  EXPECT_EQ(world.WORunListHolds(&item), 0);
  EXPECT_STREQ(item.statementFile, second.c_str());
  // The token gives way to the folder that holds the statement files, and the rest of the name
  // follows it.
  EXPECT_EQ(std::string(item.openSound), (folder / "ding.wav").string());
  WHState().world = nullptr;
}

TEST_F(Item, TheCurrentShapeDecidesTheKindExceptForTheUserAndTheSidekin) {
  item.ITSetCurrentShape("cube.rsf");
  EXPECT_EQ(item.kind, IT_KIND_SHAPE);
  item.ITSetCurrentShape("");
  EXPECT_EQ(item.kind, IT_KIND_ICON);
  // With no current shape the call returns 0 and leaves the caller's buffer as it was, so a caller
  // must look at the result before using the text.
  char out[IT_LONGTEXT] = "untouched";
  EXPECT_EQ(item.ITGetCurrentShape(out), 0);
  EXPECT_STREQ(out, "untouched");

  CRItem user, sidekin;
  user.ITInitialise(-1);
  sidekin.ITInitialise(-1);
  user.ITSetToTheUser("user.rsf");
  sidekin.ITSetToSidekin("sidekin.rsf");
  // An empty shape name would turn an ordinary item into an icon, as above; these two keep their
  // kinds.
  user.ITSetCurrentShape("");
  sidekin.ITSetCurrentShape("");
  EXPECT_EQ(user.kind, IT_KIND_USER);
  EXPECT_EQ(sidekin.kind, IT_KIND_SIDEKIN);
  // The blanks around the name are part of it.
  EXPECT_STREQ(sidekin.name, " Sidekin ");
  EXPECT_EQ(sidekin.index, 1);
}

TEST_F(Item, TheUserTakesItsStatementsFromTheMediaFolderWhenThereAreAny) {
  const auto rows = whtest::MediaFolder() / "usertst.rvc";
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    // The file lies in the media folder, outside this test's own folder, so it is removed before
    // each pass and once more at the end.
    std::filesystem::remove(rows);
    if (present) whtest::WriteFile(rows, "ON select MOVE AUTOLEVEL\r\n");
    CRItem user;
    user.ITInitialise(-1);
    // A missing statement file is no failure: the call still returns 1 and statementFile stays
    // empty.
    EXPECT_EQ(user.ITSetToTheUser("user.rsf"), 1);
    EXPECT_EQ(user.index, 0);
    EXPECT_EQ(user.kind, IT_KIND_USER);
    EXPECT_STREQ(user.name, " You, The User ");
    EXPECT_STREQ(user.currentShape, "user.rsf");
    EXPECT_EQ(std::string(user.statementFile), present ? rows.string() : "");
  }
  std::filesystem::remove(rows);
}

TEST_F(Item, OldWorldsTakeTheVerticalTilingFromTheHorizontal) {
  for (int version : {423, 424}) {
    // Set again for each version, because the upgrade may overwrite the vertical value. Version
    // 423 turns the 7 into the 3 from tileAcross; 424 leaves the 7.
    item.tileAcross = 3;
    item.face.tlv = 7;
    item.ITUpgradeTiling(version);
    EXPECT_EQ(item.face.tlv, version < 424 ? 3 : 7) << version;
  }
}

TEST_F(Item, AContactIsNewOnlyWhenItGetsWorse) {
  // A higher number is a worse contact. 1 to 2 is new; 2 to 1 and an unchanged 2 are not.
  const struct {
    int from, to, isNew;
  } cases[] = {{0, 1, 1}, {0, 2, 1}, {1, 2, 1}, {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {2, 1, 0}, {1, 0, 0}};
  for (const auto& c : cases) {
    // Written directly to set the starting state, so that ITSetContact has a known value to
    // compare with.
    item.contactState = c.from;
    item.ITSetContact(c.to);
    EXPECT_EQ(item.ITIsNewContact(), c.isNew) << c.from << " -> " << c.to;
    EXPECT_EQ(item.contactState, c.to);
  }
}

TEST_F(Item, RemovingTheFrameDeletesMeshThenFrameAndKeepsTheMeshId) {
  EXPECT_EQ(item.ITRemoveFrame(driver.RootFrame()), 0);  // no frame yet
  ASSERT_EQ(item.ITAddFrame(driver.RootFrame()), 1);
  // Kept now, because frameId is -1 after the removal and the expected calls need the old number.
  const int frame = item.frameId, mesh = item.meshId;
  driver.Clear();
  // A parent frame of -1 is refused before the driver is called, and the item keeps its frame for
  // the next removal.
  EXPECT_EQ(item.ITRemoveFrame(-1), 0);
  EXPECT_TRUE(driver.State().calls.empty());
  EXPECT_EQ(item.ITRemoveFrame(driver.RootFrame()), 1);
  EXPECT_EQ(driver.State().calls,
            (std::vector<std::string>{"15 " + std::to_string(mesh),
                                      "14 1 " + std::to_string(frame)}));
  EXPECT_EQ(item.frameId, -1);
  // The mesh is gone from the driver, yet the item still holds its number; frameId is what tells
  // whether the item is in the scene.
  EXPECT_EQ(item.meshId, mesh);
}

TEST_F(Item, GroupsLinkParentAndChildren) {
  CRItem parent, a, b;
  for (CRItem* i : {&parent, &a, &b}) i->ITInitialise(-1);
  // Set before the link is made, since ITSetGroupParent copies the parent's index into the child.
  parent.index = 1004;
  CRItem* child = nullptr;
  EXPECT_EQ(parent.ITFirstChild(&child), 0);
  a.ITSetGroupParent(&parent);
  EXPECT_EQ(a.groupParentIndex, 1004);
  EXPECT_EQ(a.ITIsChild(), 1);
  // The parent's list is filled by its own call, in the order of adding; b joins it without a call
  // to ITSetGroupParent.
  parent.ITAddChild(&a);
  parent.ITAddChild(&b);
  ASSERT_EQ(parent.ITFirstChild(&child), 1);
  EXPECT_EQ(child, &a);
  // The pointer goes in as the current child and comes back as the next one. At the end of the
  // list the call returns 0.
  ASSERT_EQ(parent.ITNextChild(&child), 1);
  EXPECT_EQ(child, &b);
  EXPECT_EQ(parent.ITNextChild(&child), 0);
  parent.ITRemoveChild(&a);
  ASSERT_EQ(parent.ITFirstChild(&child), 1);
  EXPECT_EQ(child, &b);
  a.ITSetGroupParent(nullptr);
  int index = 0;
  EXPECT_EQ(a.ITGetGroupParentIndex(&index), 0);
  EXPECT_EQ(a.groupParent, nullptr);
}

TEST_F(Item, HomePoseFollowsTheCommittedPose) {
  item.ITSetPosition(3.0f, 1.0f, -2.0f);
  item.ITCommitPose();
  // The commit moved the item to (3, 1, -2) while the home pose stayed behind, so the two differ
  // until the home is saved.
  EXPECT_EQ(item.ITIsAtHomePose(), 0);
  item.ITSaveHomePose();
  EXPECT_EQ(item.ITIsAtHomePose(), 1);
  // The front counts as well as the position: one changed component is enough to be away from
  // home.
  item.committedPose.front.x = 0.5f;
  EXPECT_EQ(item.ITIsAtHomePose(), 0);
  item.ITRevertToHome(nullptr);
  EXPECT_EQ(item.committedPose.front.x, 0.0f);
}

}  // namespace
