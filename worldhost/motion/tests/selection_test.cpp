// The selection, group members and their group items passing events, and items changing rooms.
#include <gtest/gtest.h>

#include <cstring>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "engine.h"
#include "support/worldfixture.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"

namespace {

class Selection : public ::testing::Test {
 protected:
  whtest::WorldFixture fx{2};
  CRWorld& world = fx.World();
  CRSector* room = fx.Room(0);

  CRItem* Launchable(CRSector* in, const char* target) {
    CRItem* item = fx.AddBox(in, 6, 6, 7, 7, 1.0f);
    std::strcpy(item->target, target);
    return item;
  }
  static int Head(CRItem* item, CRFIFO* queue = nullptr) {
    int command = -1;
    float magnitude = 0;
    (queue ? queue : item->inputQueue.get())->FIPeekFIFOCommand(&command, &magnitude);
    return command;
  }
};

TEST_F(Selection, StepsThroughLaunchableItemsOfTheCurrentRoomAndQueuesTheSelectEvent) {
  fx.AddBox(room, 1, 1, 2, 2, 1.0f);  // nothing to launch
  CRItem* a = Launchable(room, "/bin/a");
  CRItem* b = Launchable(room, "/bin/b");
  EXPECT_EQ(world.WOIsAnythingSelected(), 0);
  ASSERT_EQ(world.WOSelectNext(), 1);
  CRSector* selectedRoom = nullptr;
  CRItem* selected = nullptr;
  world.WOGetSelection(&selectedRoom, &selected);
  EXPECT_EQ(selected, a);
  EXPECT_EQ(selectedRoom, room);
  EXPECT_EQ(Head(a), CMD_SELECT);
  EXPECT_EQ(world.WOSelectNext(), 1);
  world.WOGetSelection(&selectedRoom, &selected);
  EXPECT_EQ(selected, b);
  EXPECT_EQ(a->ITIsSelected(), 0);
  EXPECT_EQ(world.WOSelectPrevious(), 1);
  world.WOGetSelection(&selectedRoom, &selected);
  EXPECT_EQ(selected, a);
  EXPECT_EQ(world.WOKeepOnlySelected(a), 1);
  EXPECT_EQ(world.WOKeepOnlySelected(b), 1);  // cleared
  EXPECT_EQ(world.WOIsAnythingSelected(), 0);
  EXPECT_EQ(world.WOSelect(fx.Room(1), a), 0) << "that room does not hold it";
}

TEST_F(Selection, MembersHandTheirEventsUpAndGroupItemsCopyThemDown) {
  CRItem* group = fx.AddBox(room, 1, 1, 2, 2, 1.0f);
  CRItem* child = fx.AddBox(room, 3, 3, 4, 4, 1.0f);
  group->ITSetGroupFlag(1);
  group->ITAddChild(child);
  child->ITSetGroupParent(group);
  child->heldQueue->FIPushFIFOCommand(CMD_COLLIDE, 0.0f);
  EXPECT_EQ(world.WOPassChildEvent(child, CMD_FLAG_TO_GROUP), 1);
  int command = 0, flags = 0;
  float magnitude = 0;
  char text[RU_MAX_PATH + 1];
  ASSERT_TRUE(group->inputQueue->FIPopFIFOCommand(&command, &magnitude, text, &flags));
  EXPECT_EQ(command, CMD_COLLIDE);
  EXPECT_EQ(flags & CMD_FLAG_TO_GROUP, CMD_FLAG_TO_GROUP);
  EXPECT_EQ(Head(child), -1);
  EXPECT_EQ(Head(child, child->heldQueue.get()), -1);

  group->inputQueue->FIPushFIFOCommand(CMD_TURNLEFT, 0.1f);
  world.WOPassGroupInputs();
  ASSERT_TRUE(child->inputQueue->FIPopFIFOCommand(&command, &magnitude, text, &flags));
  EXPECT_EQ(command, CMD_TURNLEFT);
  EXPECT_EQ(flags & CMD_FLAG_FROM_GROUP, CMD_FLAG_FROM_GROUP) << "moves relative to its group";

  // A member whose group item has no input queue keeps its events.
  child->heldQueue->FIPushFIFOCommand(CMD_COLLIDE, 0.0f);
  group->inputQueue.reset();
  EXPECT_EQ(world.WOPassChildEvent(child, CMD_FLAG_TO_GROUP), 0);
  EXPECT_EQ(Head(child, child->heldQueue.get()), CMD_COLLIDE);
}

// A member stands in one group's list, the one it names, however the ids move: a group item that
// changed rooms took a new id, and the item later given its old id once took its member as well;
// deleted, the member stayed in the first group's list and the next walk of it (a tick's) read a
// deleted item. The group takes its member along, naming its new id.
TEST_F(Selection, AMemberStaysInOneGroupWhenItsGroupItemChangesRooms) {
  CRItem* group = fx.AddBox(room, 1, 1, 2, 2, 1.0f);
  CRItem* member = fx.AddBox(room, 3, 3, 4, 4, 1.0f);
  ASSERT_EQ(world.WOConvertToGroup(room, group), 1);
  ASSERT_EQ(world.WOConvertToChild(room, member), 1);
  world.WODeselectGroup();
  const int oldId = group->index;
  ASSERT_EQ(world.WOMoveItemToRoom(room, group, 1001), 1);
  EXPECT_EQ(member->groupParentIndex, group->index) << "the member names its group's new id";
  ASSERT_TRUE(fx.Room(1)->SEHoldsItem(member)) << "the member goes with its group";

  // An item of the old id becomes a group item and takes what names that id.
  CRItem* other = fx.AddBox(room, 5, 5, 6, 6, 1.0f);
  room->SEDetachItem(other);
  other->index = oldId;
  room->SEAppendItem(other);
  other->ITSetGroupFlag(1);
  ASSERT_EQ(room->SELinkGroup(oldId), 1);
  // Whoever took it, it is in one list: the one of the group it names.
  for (CRItem* g : {group, other}) {
    CRItem* child = nullptr;
    for (int more = g->ITFirstChild(&child); more; more = g->ITNextChild(&child))
      EXPECT_EQ(child == member ? member->groupParent : g, g) << g->index;
  }
  ASSERT_EQ(fx.Room(1)->SEDeleteItem(member), 1);
  CRItem* child = nullptr;
  EXPECT_FALSE(group->ITFirstChild(&child) && child) << "a deleted member is left in a group's list";
  EXPECT_FALSE(other->ITFirstChild(&child) && child) << "a deleted member is left in a group's list";
}

TEST_F(Selection, AnItemChangingRoomsGetsANewIdButTheUserKeepsItsAndWaitsForTheTicksEnd) {
  CRItem* ball = fx.AddBox(room, 1, 1, 2, 2, 1.0f);
  ball->index = 5;
  world.WOSelect(room, ball);
  ASSERT_EQ(world.WOMoveItemToRoom(room, ball, 1001), 1);
  EXPECT_TRUE(fx.Room(1)->SEHoldsItem(ball));
  EXPECT_GE(ball->index, 1000);
  EXPECT_EQ(ball->roomIndex, 1001);
  CRSector* selectedRoom = nullptr;
  world.WOGetSelection(&selectedRoom, nullptr);
  EXPECT_EQ(selectedRoom, fx.Room(1));
  EXPECT_EQ(WHState().pendingRoom, nullptr);

  CRItem* user = fx.User();
  ASSERT_EQ(world.WOMoveItemToRoom(room, user, 1001), 1);
  EXPECT_EQ(user->index, 0);
  EXPECT_EQ(WHState().pendingRoom, fx.Room(1));
  EXPECT_EQ(WHState().currentRoom, room);
  EXPECT_EQ(world.WOMoveItemToRoom(room, user, 4242), 0) << "no such room";
}

}  // namespace
