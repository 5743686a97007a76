// The mouse: picking the item under a point, selecting and dragging it, the context menus, the
// title text, mouse look and the pointer calls' checks — on the recording driver, whose picking
// hands out planted frames — and clicks and drags on the real OpenGL driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/registry.h"
#include "corekit/sound.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldfixture.h"
#include "support/worldwriter.h"
#include "viewkit/viewkit.h"
#include "worldhost/hostobjects.h"
#include "worldhost/inputmap.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/pointer.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/viewpoint.h"
#include "worldhost/world.h"

namespace {

// The codes waiting in a queue, oldest first.
std::vector<int> Codes(CRFIFO* queue) {
  // Popping takes codes out, so it is done on a copy; the item's own queue keeps its commands and
  // can be looked at again later in the test.
  CRFIFO copy;
  copy.FIInitialise();
  queue->FIPeekFIFOTo(&copy, FIFO_PEEK_ALL, FIFO_KEEP_FLAGS);
  std::vector<int> codes;
  int code = 0;
  float magnitude = 0;
  while (copy.FIPopFIFOCommand(&code, &magnitude)) codes.push_back(code);
  return codes;
}

// World methods are called directly or through the RAP calls. Tests of RAP calls that need a
// current room set WHState().currentRoom themselves. Picking is steered by PickFinds, which starts
// out empty so that a click hits nothing until a test plants a frame.
class Pointer : public ::testing::Test {
 protected:
  Pointer() { PickFinds({}); }
  whtest::WorldFixture fx{2};
  CRWorld& world = fx.World();
  CRSector* room = fx.Room(0);
  CRDisplay& display = fx.Scope().Display();
  // Counts up from 1500 to stay clear of the frames that tests set by hand, 2 for the user and
  // 1400 for a wall.
  int nextFrame = 1500;

  // An item of the room with a frame of its own; a target makes it launchable.
  CRItem* Item(CRSector* in, const char* name, const char* target = "") {
    CRItem* item = fx.AddBox(in, 6, 6, 7, 7, 1.0f);
    // Index and frame get the same number: the first item has 1500 for both, the second 1501. The
    // counter moves on only with the frame.
    item->index = nextFrame;
    item->frameId = nextFrame++;
    std::strcpy(item->name, name);
    std::strcpy(item->target, target);
    return item;
  }
  // The order of the frames is the order in which the pick meets them, front to back. The list
  // outlasts a pick, so several calls can follow one planting.
  void PickFinds(std::vector<int> frames) { fx.Driver().State().pickFrames = std::move(frames); }
  CRItem* Selected() {
    CRItem* item = nullptr;
    return world.WOGetSelection(nullptr, &item) ? item : nullptr;
  }
  // A stored setting reaches the bindings through IMLoad, so tests load the map after storing. A
  // failed assertion here ends this helper but not the test that called it.
  static void Store(const char* name, const char* value) {
    ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, value), 1);
  }
};

TEST_F(Pointer, PickingPassesOverTheUserAndFindsItemsOfOtherRooms) {
  CRItem* near = Item(room, "Near");
  CRItem* far = Item(fx.Room(1), "Far");
  fx.User()->frameId = 2;
  CRSector* at = nullptr;
  CRItem* found = nullptr;

  // The user's frame 2 comes first and is passed over, so the loop asks for the next frame and
  // reaches the item.
  PickFinds({2, near->frameId});
  ASSERT_EQ(world.WOPickAt(&at, 1, 1, &found), 1);
  EXPECT_EQ(found, near) << "the next frame behind the user's own figure";
  EXPECT_EQ(at, room);

  // The order of frames outranks the order of rooms: the other room's item is met first and ends
  // the search, although an item of the first room lies behind it.
  PickFinds({far->frameId, near->frameId});
  ASSERT_EQ(world.WOPickAt(&at, 1, 1, &found), 1);
  EXPECT_EQ(found, far);
  EXPECT_EQ(at, fx.Room(1));

  // With the user's figure alone the frames run out and the pick gives 0, just as it does with no
  // frame at all.
  PickFinds({2});
  EXPECT_EQ(world.WOPickAt(&at, 1, 1, &found), 0);
  PickFinds({});
  EXPECT_EQ(world.WOPickAt(&at, 1, 1, &found), 0);
  // One close for each of the four picks above, the two that found nothing included.
  EXPECT_EQ(fx.Driver().CallsOf(30).size(), 4u) << "every enumeration is closed";
}

TEST_F(Pointer, ThePointerSeesGroupsForTheirMembersAndWallsOnlyInDesignMode) {
  CRItem* wall = fx.AddWall(room, 0, 0, 0, 10);
  wall->frameId = 1400;
  CRItem* group = Item(room, "Group");
  CRItem* member = Item(room, "Member");
  member->groupParentIndex = group->index;
  member->groupParent = group;
  CRItem* orphan = Item(room, "Orphan");
  // Only the index names a parent; groupParent stays null, so WOItemAt has no group to hand out
  // and finds nothing instead of giving the member itself.
  orphan->groupParentIndex = 77;
  CRItem* found = nullptr;

  PickFinds({member->frameId});
  ASSERT_EQ(world.WOItemAt(nullptr, &found, 1, 1), 1);
  EXPECT_EQ(found, group);
  PickFinds({orphan->frameId});
  EXPECT_EQ(world.WOItemAt(nullptr, &found, 1, 1), 0);
  // The same planted wall is asked for twice: architecture is refused while walking and found once
  // design mode is on.
  PickFinds({wall->frameId});
  EXPECT_EQ(world.WOItemAt(nullptr, &found, 1, 1), 0);
  display.RDSetDesignMode(1);
  ASSERT_EQ(world.WOItemAt(nullptr, &found, 1, 1), 1);
  EXPECT_EQ(found, wall);
}

TEST_F(Pointer, APressSelectsALaunchableItemAndStartsADragButLeavesOthersAtTheSelectEvent) {
  CRItem* launchable = Item(room, "Tool", "/bin/true");
  CRItem* picture = Item(room, "Picture");

  PickFinds({launchable->frameId});
  EXPECT_EQ(world.WOSelectAt(WO_MOUSE_LEFT, 20, 30), 1);
  EXPECT_EQ(Selected(), launchable);
  EXPECT_EQ(Codes(launchable->inputQueue.get()), std::vector<int>{CMD_SELECT});
  // Drag type 1 is WH_DRAG_ITEM, which makes later moves with the left button drag the selected
  // item.
  EXPECT_EQ(display.RDGetDragType(), 1);
  EXPECT_EQ(fx.Scope().Host().ShownCursor(), RH_CURSOR_CROSS);
  int x = 0, y = 0;
  ASSERT_TRUE(display.RDRetrieveClickedCursorLoc(&x, &y));
  // Both coordinates are checked in one number: 20 * 100 + 30 = 2030. This tells positions apart
  // as long as y stays between 0 and 99.
  EXPECT_EQ(x * 100 + y, 2030);
  // The release ends the drag by setting the type back to WH_DRAG_NONE; it does not touch the
  // selection.
  EXPECT_EQ(world.WOAfterSelect(), 1);
  EXPECT_EQ(display.RDGetDragType(), 0);

  // Walking, a picture without a target gets the event and nothing more.
  PickFinds({picture->frameId});
  world.WOSelectAt(WO_MOUSE_LEFT, 20, 30);
  // The launchable item was still selected. Clicking a different item clears that selection before
  // the check for something to launch returns early, so nothing is left selected.
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_EQ(Codes(picture->inputQueue.get()), std::vector<int>{CMD_SELECT});
  EXPECT_EQ(display.RDGetDragType(), 0);
  // In design mode it is selected and in hand.
  display.RDSetDesignMode(1);
  world.WOSelectAt(WO_MOUSE_LEFT, 20, 30);
  EXPECT_EQ(Selected(), picture);
  EXPECT_EQ(display.RDGetDragType(), 1);

  // Empty space clears the selection, and ends the extruder.
  ASSERT_EQ(world.WOSetActionMode(RAP_MODE_EXTRUDER), 1);
  PickFinds({});
  world.WOSelectAt(WO_MOUSE_LEFT, 5, 5);
  EXPECT_EQ(Selected(), nullptr);
  // A click that misses every item puts the extruder back to the normal mode before it clears the
  // selection.
  EXPECT_EQ(world.WOIsActionMode(RAP_MODE_NORMAL), 1);
}

TEST_F(Pointer, TheContextMenuFitsWhatIsUnderThePointAndTheMode) {
  CRItem* launchable = Item(room, "Tool", "/bin/true");
  CRItem* picture = Item(room, "Picture");
  CRItem* sidekin = Item(room, "Sidekin");
  // Only the index changes; the frame stays 1502, so the item can still be planted for picking by
  // its frame.
  sidekin->index = 1;
  enum Mode { kWalking, kDesign, kPresentation, kCompose, kRecording };
  struct Case {
    Mode mode;
    CRItem* item;  // null: empty space
    int menu;
    bool inHand;   // selected, with drag type 2
  } cases[] = {
      {kWalking, launchable, WO_MENU_LAUNCHABLE, true},
      {kWalking, picture, WO_MENU_NONE, false},
      {kWalking, nullptr, WO_MENU_NONE, false},
      {kWalking, sidekin, WO_MENU_SIDEKIN, false},
      {kDesign, picture, WO_MENU_DESIGN_ITEM, true},
      {kDesign, nullptr, WO_MENU_DESIGN_SPACE, false},
      {kPresentation, picture, WO_MENU_PRESENTATION_ITEM, true},
      {kPresentation, nullptr, WO_MENU_PRESENTATION_SPACE, false},
      {kCompose, launchable, WO_MENU_COMPOSE, false},
      {kCompose, nullptr, WO_MENU_COMPOSE, false},
      {kRecording, launchable, WO_MENU_RECORDING, false},
      {kRecording, nullptr, WO_MENU_RECORDING, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << (c.item ? c.item->name : "space"));
    // Compose runs with design mode on as well, so its rows prove the order of the checks: the
    // compose menu has to win over the design menus.
    display.RDSetDesignMode(c.mode == kDesign || c.mode == kCompose);
    display.RDSetLumbrixMode(c.mode == kPresentation);
    world.WOSetActionMode(c.mode == kCompose ? RAP_MODE_COMPOSE
                          : c.mode == kRecording ? RAP_MODE_RECORD_INPUT : RAP_MODE_NORMAL);
    // Each case starts with the launchable item selected and no drag, so a cleared selection or a
    // new drag type can only come from the call under test.
    world.WOSelect(room, launchable);
    display.RDSetDragType(0);
    PickFinds(c.item ? std::vector<int>{c.item->frameId} : std::vector<int>{});
    int menu = -1;
    ASSERT_EQ(world.WOPropertyAt(9, 9, &menu), 1);
    EXPECT_EQ(menu, c.menu);
    // Nothing drains the queues between cases, so events of earlier rows pile up and only the
    // newest code belongs to this one.
    if (c.item) EXPECT_EQ(Codes(c.item->inputQueue.get()).back(), CMD_PROPERTY);
    if (c.inHand) {
      EXPECT_EQ(Selected(), c.item);
      EXPECT_EQ(display.RDGetDragType(), 2);
    } else {
      // An item that gets a menu without being taken in hand leaves the earlier selection alone,
      // which is why only empty space is checked for a cleared one.
      EXPECT_EQ(display.RDGetDragType(), 0);
      if (!c.item) EXPECT_EQ(Selected(), nullptr) << "empty space clears the selection";
    }
    world.WOPropertyDone();
    EXPECT_EQ(display.RDGetDragType(), 0);
  }
}

TEST_F(Pointer, TheTitleTextIsTheNameCutToTheBufferAndNoneForFixedItemsWhileWalking) {
  CRItem* item = Item(room, "A rather long name");
  PickFinds({item->frameId});
  // Room for seven characters and the terminator: of the 18 in the name, min(18, 8 - 1) = 7 are
  // copied, which gives "A rathe".
  char text[8] = "x";
  ASSERT_EQ(world.WOTextAt(1, 1, text, sizeof text), 1);
  EXPECT_STREQ(text, "A rathe");
  item->ITSetFunction(IT_FUNCTION_FIXED);
  EXPECT_EQ(world.WOTextAt(1, 1, text, sizeof text), 0);
  display.RDSetDesignMode(1);
  EXPECT_EQ(world.WOTextAt(1, 1, text, sizeof text), 1);

  // The pointer call empties the buffer while the display is inactive, and where nothing is.
  WHState().currentRoom = room;
  // Old text is planted so that an empty string afterwards proves the call cleared the buffer; its
  // answer is 1 all the same.
  std::strcpy(text, "old");
  WHState().displayActive = 0;
  EXPECT_EQ(RAPGetTextForScreen(1, 1, text, sizeof text), 1);
  EXPECT_STREQ(text, "");
  WHState().displayActive = 1;
  PickFinds({});
  std::strcpy(text, "old");
  EXPECT_EQ(RAPGetTextForScreen(1, 1, text, sizeof text), 1);
  EXPECT_STREQ(text, "");
}

TEST_F(Pointer, CallsThatActAtAStoredPositionNeedOne) {
  WHState().currentRoom = room;
  // No position has been stored yet, neither a current nor a clicked one, so each of the four
  // calls stops before it reaches the world.
  EXPECT_EQ(RAPSelectUnderCursor(), 2);
  EXPECT_EQ(RAPAfterSelectUnderCursor(), 2);
  EXPECT_EQ(RAPOpenRunLocation(), 2);
  EXPECT_EQ(RAPPrintAtLocation(), 2);
  EXPECT_TRUE(fx.Driver().CallsOf(28).empty()) << "nothing was picked, launched or printed";

  display.RDStoreCurrentCursorLoc(3, 4);
  EXPECT_EQ(RAPSelectUnderCursor(), 1);
  EXPECT_EQ(RAPAfterSelectUnderCursor(), 1);
  // Two calls but one pick: the select call picks at the stored 3, 4, while the call after it only
  // requires a position and never looks for an item.
  EXPECT_EQ(fx.Driver().CallsOf(28), std::vector<std::string>{"3 4"});

  // Without a current room there is no running world for these calls, even though the world itself
  // still exists.
  WHState().currentRoom = nullptr;
  EXPECT_EQ(RAPSelectAtLocation(0, 1, 1), 2);
  EXPECT_EQ(RAPOnChangeCursorLocation(0, 1, 1), 2);
  int menu = -1;
  EXPECT_EQ(RAPPropertyAtLocation(0, 1, 1, &menu), 2);
}

TEST_F(Pointer, ARepaintDrawsOnlyAWindowReadyForItAndAFailureCountsAsAFailedRender) {
  EXPECT_EQ(RAPReDraw(), 1) << "a window not ready for drawing is the host's to paint";
  EXPECT_TRUE(fx.Driver().CallsOf(7).empty());
  // From here on WORedraw reaches the driver; before, it left the window to the host and still
  // gave 1.
  display.RDSetReadyForDrawing(1);
  EXPECT_EQ(RAPReDraw(), 1);
  EXPECT_EQ(fx.Driver().CallsOf(7).size(), 1u);
  int status = -1;
  display.RDGetRenderStatus(&status);
  EXPECT_EQ(status, 0);

  // Makes the driver's repaint, the call counted above under 7, fail from now on.
  fx.Driver().State().failOrdinal = 7;
  EXPECT_EQ(RAPReDraw(), 0) << "the first failure after good frames";
  EXPECT_EQ(WHState().displayActive, 0);
  EXPECT_EQ(RAPReDraw(), 0) << "the display is inactive";
  // Still two, one good and one failed: the call on the inactive display returned before asking
  // the driver.
  EXPECT_EQ(fx.Driver().CallsOf(7).size(), 2u);
  // The first failure switched the display off, so it is switched on by hand to let another
  // repaint reach the driver and fail again.
  WHState().displayActive = 1;
  EXPECT_EQ(RAPReDraw(), 2) << "a second failure is fatal";
  EXPECT_EQ(fx.Scope().InfoType(), 8);
  fx.Driver().State().failOrdinal = 0;
}

// ------------------------------------------------------------------------------------ mouse look

class MouseLook : public Pointer {
 protected:
  // Binding mode 1 makes offsets look around, and a press toggles mouse look only when the normal
  // mode has a binding. The active window supplies the client size for the warp point: with the
  // margin of 12 in 64 x 48, x from 13 to 51 and y from 13 to 35 are accepted.
  void SetUp() override {
    Store("KeyMseNormal", "1");
    ASSERT_EQ(world.WOGetInputMap()->IMLoad(), 1);
    display.RDSetActiveWin(fx.Scope().Host().View());  // 64 x 48
    WHState().currentRoom = room;
  }
  CRInputMap& Map() { return *world.WOGetInputMap(); }
  // Reads and then empties the user's queue, so each check sees only the codes sent since the one
  // before.
  std::vector<int> UserInput() {
    std::vector<int> codes = Codes(fx.User()->inputQueue.get());
    fx.User()->inputQueue->FIClearFIFOCommandPipe();
    return codes;
  }
};

TEST_F(MouseLook, APressAndReleaseTogglesItAndADragLeavesItAsItWas) {
  // Nothing is planted for picking, so this is a click on empty space; mouse look is toggled
  // before the pick and does not depend on it.
  ASSERT_EQ(RAPSelectAtLocation(WO_MOUSE_LEFT, 30, 20), 1);
  RAPAfterSelectAtLocation(0, 30, 20);
  EXPECT_EQ(Map().IMIsMouseLook(), 1);
  EXPECT_EQ(fx.Scope().Host().ShownCursor(), RH_CURSOR_NONE) << "cursor 8 hides the pointer while walking";
  int x = 0, y = 0;
  ASSERT_EQ(Map().IMGetCursorHome(&x, &y), 1);
  EXPECT_EQ(x * 100 + y, 3020);

  // This press switches mouse look off after saving that it was on. The move by 10 pixels with the
  // button held then restores the saved state.
  RAPSelectAtLocation(WO_MOUSE_LEFT, 30, 20);
  RAPOnChangeCursorLocation(WO_MOUSE_LEFT, 40, 20);
  RAPAfterSelectAtLocation(0, 40, 20);
  EXPECT_EQ(Map().IMIsMouseLook(), 1) << "the drag took the toggle back";
  RAPSelectAtLocation(WO_MOUSE_LEFT, 30, 20);
  RAPAfterSelectAtLocation(0, 30, 20);
  EXPECT_EQ(Map().IMIsMouseLook(), 0);

  // Too near the view's edge there is no warp point: mouse look stays off.
  RAPSelectAtLocation(WO_MOUSE_LEFT, 5, 20);
  // x = 5 lies within the margin of 12, so WOSetWarpPoint refuses and the press restores the state
  // it had saved, which was off.
  EXPECT_EQ(Map().IMIsMouseLook(), 0);
}

TEST_F(MouseLook, OffsetsOfMoreThanFourPixelsMoveTheUserAndThePointerReturns) {
  // Mouse look is switched on directly, without a press, so the warp point and the position that
  // offsets are measured from are set by hand to the same place.
  Map().IMSetMouseLook(1);
  Map().IMSetCursorHome(30, 20);
  display.RDStoreCurrentCursorLoc(30, 20);
  struct Case {
    int dx, dy, flags;
    std::vector<int> codes;
  } cases[] = {
      {3, -3, 0, {}},
      {5, 0, 0, {CMD_TURNRIGHT}},
      {-5, 0, 0, {CMD_TURNLEFT}},
      {0, -5, 0, {CMD_LOOKUP}},
      {-6, 7, 0, {CMD_LOOKDOWN, CMD_TURNLEFT}},
      {5, 0, WO_MOUSE_SHIFT, {CMD_TURNRIGHT, CMD_TURNRIGHT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    // Take -6, 7: the vertical offset is judged first, 7 > 4 sends look down, then -6 < -4 sends
    // turn left. With shift held the same codes are sent a second time.
    ASSERT_EQ(RAPOnChangeCursorLocation(c.flags, 30 + c.dx, 20 + c.dy), 1);
    EXPECT_EQ(UserInput(), c.codes);
    int x = 0, y = 0;
    display.RDRetrieveCurrentCursorLoc(&x, &y);
    if (c.codes.empty()) {
      EXPECT_EQ(x * 100 + y, (30 + c.dx) * 100 + 20 + c.dy);
      // An offset inside the dead zone leaves the stored position at the event, such as 33, 17; it
      // is put back so that the next case is measured from 30, 20 again.
      display.RDStoreCurrentCursorLoc(30, 20);
    } else {
      EXPECT_EQ(x * 100 + y, 3020) << "measured from the warp point again";
      ASSERT_TRUE(fx.Scope().Host().PointerAt(&x, &y));
      EXPECT_EQ(x * 100 + y, 3020);
    }
  }

  // A host that cannot move the pointer: the next offset counts from this event.
  fx.Scope().Host().RefuseWarps(true);
  // 36 - 30 = 6 turns right, and with the warp refused 36 becomes the stored position. The next
  // event gives 39 - 36 = 3, inside the dead zone; measured from the warp point it would be 9 and
  // turn again.
  RAPOnChangeCursorLocation(0, 36, 20);
  EXPECT_EQ(UserInput(), std::vector<int>{CMD_TURNRIGHT});
  RAPOnChangeCursorLocation(0, 39, 20);
  EXPECT_TRUE(UserInput().empty());
}

TEST_F(MouseLook, TheWalkingModeAndTheModesOwnBindingsGiveTheirCodes) {
  Store("KeyMseNormal", "2");
  Map().IMLoad();
  Map().IMSetMouseLook(1);
  display.RDStoreCurrentCursorLoc(30, 20);
  // Ten pixels up gives dy = -10, which in binding mode 2 is walking forward instead of looking
  // up.
  RAPOnChangeCursorLocation(0, 30, 10);
  EXPECT_EQ(UserInput(), std::vector<int>{CMD_FORWARD});

  Store("KeyMseNormal", "3");
  // In mode 3 a downward offset sends whatever the backward binding holds, here code 6, which is
  // CMD_DOWN.
  Store("KeyMseNormBackward", "6");
  Map().IMLoad();
  Map().IMSetMouseLook(1);
  display.RDStoreCurrentCursorLoc(30, 20);
  RAPOnChangeCursorLocation(0, 30, 30);
  EXPECT_EQ(UserInput(), std::vector<int>{CMD_DOWN});
}

// ------------------------------------------------------------------------------ the real driver

class PointerOnScreen : public ::testing::Test {
 protected:
  // Builds a small world on disk, one item with a target and one without, then loads it and draws
  // a frame. The sound object is attached before the engine starts, and the writer is closed
  // before the file is loaded.
  void SetUp() override {
    const auto folder = whtest::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    select = whtest::WriteFile(folder / "select.wav", "RIFF");
    whtest::WorldWriter writer(folder / "clicks.rwq");
    writer.Room();
    writer.Item([&](CItemProp& item) {
      std::strcpy(item.title, "Notes");
      std::strcpy(item.target, (folder / "notes.txt").c_str());
      std::strcpy(item.selectionSound, select.c_str());
      item.footprintDetail = IT_COLLISION_NONE;
      item.position = {-4.0f, 1.4f, 5.0f};
    });
    writer.Item([&](CItemProp& item) {
      std::strcpy(item.title, "Picture");
      item.position = {-2.0f, 1.4f, 6.0f};
    });
    writer.Close();
    sound.SOInitialise();
    RAPAttachSoundObject(&sound);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load((folder / "clicks.rwq").string()), 1) << engine.InfoMessage();
    ASSERT_TRUE(engine.Render());
  }
  // Detached here because the members are destroyed in reverse order: the sound object goes before
  // the engine, which must not be left holding it.
  void TearDown() override { RAPDetachSoundObject(); }

  CRItem* Named(const char* name) {
    CRItem* item = nullptr;
    return WHState().currentRoom->SEFindItemByName(name, &item) ? item : nullptr;
  }
  // Where the item's position falls in the view.
  static void Project(const CRItem* item, int* x, int* y) {
    const D3DVECTOR& p = item->pose.position;
    // The view size has to match the 160 x 120 the engine runs with, or the projected point would
    // not be where the item is drawn.
    ASSERT_EQ(RAPWorldToView(p.x, p.y, p.z, 160, 120, x, y), 1);
  }

  whtest::RunningEngine engine{160, 120};
  CRSound sound;
  std::string select;
};

TEST_F(PointerOnScreen, AClickAtAnItemsCentreSelectsItWithItsEventCursorAndSound) {
  CRItem* notes = Named("Notes");
  ASSERT_NE(notes, nullptr);
  int x = 0, y = 0;
  Project(notes, &x, &y);
  sound.SOEnableSound(0);  // a sound asked for is then taken without playing
  ASSERT_EQ(RAPSelectAtLocation(WO_MOUSE_LEFT, x, y), 1);
  CRItem* selected = nullptr;
  ASSERT_EQ(WHState().world->WOGetSelection(nullptr, &selected), 1);
  EXPECT_EQ(selected, notes);
  // Only the first code is compared, so other commands may follow it in the queue.
  EXPECT_EQ(Codes(notes->inputQueue.get()).front(), CMD_SELECT);
  EXPECT_EQ(engine.Host().ShownCursor(), RH_CURSOR_CROSS);
  EXPECT_EQ(engine.Display().RDGetDragType(), 1);
  EXPECT_EQ(sound.SOPlaySound(), 1) << "the select sound was asked for";
}

TEST_F(PointerOnScreen, WhileWalkingAClickOnAPictureWithoutTargetSelectsNothing) {
  CRItem* picture = Named("Picture");
  int x = 0, y = 0;
  Project(picture, &x, &y);
  ASSERT_EQ(RAPSelectAtLocation(WO_MOUSE_LEFT, x, y), 1);
  // The event still arrives: it is pushed before the check that turns away items with nothing to
  // launch.
  EXPECT_EQ(Codes(picture->inputQueue.get()).front(), CMD_SELECT);
  EXPECT_EQ(WHState().world->WOIsAnythingSelected(), 0);
  EXPECT_EQ(engine.Display().RDGetDragType(), 0);
}

TEST_F(PointerOnScreen, ADragMovesTheItemThreeTenthsOfTheWayToThePointInOneTick) {
  CRItem* notes = Named("Notes");
  int x = 0, y = 0;
  Project(notes, &x, &y);
  // A copy of the position, because the tick moves the item and the checks need the place it
  // started from.
  D3DVECTOR p = notes->pose.position, q{};
  // q: the point twenty pixels to the right at the item's depth, as the driver maps it back.
  D3DRMVECTOR4D screen{};
  ASSERT_EQ(WHDriver().VVTransform(&screen, &p), 1);
  // The transformed x is scaled by w, so twenty pixels are 20 * w, the same step that
  // WOOnCursorMove makes from its pointer offset.
  screen.x += 20 * screen.w;
  ASSERT_EQ(WHDriver().VVInverseTransform(&q, &screen), 1);

  ASSERT_EQ(RAPSelectAtLocation(WO_MOUSE_LEFT, x, y), 1);
  // The move only queues a drag command with its direction and three tenths of the distance; the
  // position changes when RAPRunWorld runs the tick.
  ASSERT_EQ(RAPOnChangeCursorLocation(WO_MOUSE_LEFT, x + 20, y), 1);
  ASSERT_EQ(RAPRunWorld(), 1) << engine.InfoMessage();
  const D3DVECTOR& moved = notes->pose.position;
  EXPECT_NEAR(moved.x, p.x + 0.3f * (q.x - p.x), 0.01f);
  EXPECT_NEAR(moved.y, p.y + 0.3f * (q.y - p.y), 0.01f);
  EXPECT_NEAR(moved.z, p.z + 0.3f * (q.z - p.z), 0.01f);
  // Which keeps the item under the pointer as it goes.
  int movedX = 0, movedY = 0;
  Project(notes, &movedX, &movedY);
  EXPECT_NEAR(movedX - x, 20, 2);
  EXPECT_NEAR(movedY, y, 1);
}

}  // namespace
