// Arranging a room's launchable items on the slots along its walls, recovering items that left
// the room, moving and deleting groups, and the placement of dropped files that uses the same walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "corekit/footprint.h"
#include "engine.h"
#include "recordsin.h"
#include "support/worldfixture.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr float kNear = 1e-3f;

bool Same(const D3DVECTOR& a, const D3DVECTOR& b, float tolerance = kNear) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

std::string Text(const D3DVECTOR& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The fixture's first room as a square of four walls 10 long (so its slots fall inside it), with a
// frame, and icons that build their footprints from their pose.
class Arrange : public ::testing::Test {
 protected:
  Arrange() {
    room->sides = 4;
    room->sideLength = 10.0f;
    room->roomFrame = fx.Driver().RootFrame();
  }

  CRItem* Icon(float x, float y, float z, const char* target = "/bin/true", float size = 1.0f) {
    CRItem* item = fx.AddBox(room, x, z, x, z, 1.0f);
    item->kind = IT_KIND_ICON;
    std::strcpy(item->target, target);
    item->ITSetSize(size);
    item->ITSetPosition(x, y, z);
    item->ITAddFrame(fx.Driver().RootFrame());
    item->ITUpdateFootprint(nullptr);
    item->ITCommitPose();
    item->ITSaveHomePose();
    return item;
  }
  CRItem* Group(CRItem* group, std::vector<CRItem*> members) {
    group->ITSetGroupFlag(1);
    for (CRItem* member : members) {
      group->ITAddChild(member);
      member->ITSetGroupParent(group);
    }
    return group;
  }
  // The last position the driver was given for the item's frame.
  D3DVECTOR FramePosition(CRItem* item) {
    D3DVECTOR at{NAN, NAN, NAN};
    for (const std::string& call : fx.Driver().CallsOf(17)) {
      int frame = 0;
      D3DVECTOR p{};
      if (std::sscanf(call.c_str(), "%d %f %f %f", &frame, &p.x, &p.y, &p.z) == 4 && frame == item->frameId) at = p;
    }
    return at;
  }

  whtest::WorldFixture fx{2};
  CRWorld& world = fx.World();
  CRSector* room = fx.Room(0);
};

TEST_F(Arrange, SlotsStartOnTheWallAndStepAlongRowsThenRowsThenColumns) {
  ASSERT_EQ(room->SEArrangeStart(), 1);
  tagRoomSlot slot{};
  ASSERT_EQ(room->SEFirstSlot(1.0f, &slot), 1);
  // Centre (5, 0, 5), half the wall height up and 0.4 of it down, 0.8 of the apothem (5) to the side.
  EXPECT_TRUE(Same(slot.position, {1.0f, 0.3f, 5.0f})) << Text(slot.position);
  EXPECT_TRUE(Same(slot.front, {0.0f, 0.0f, -1.0f})) << Text(slot.front);
  std::vector<D3DVECTOR> seen{slot.position};
  while (room->SENextSlot(1.0f, &slot)) seen.push_back(slot.position);
  // Along the row by both sizes (2) while inside, then a row higher, then a column further back.
  ASSERT_GE(seen.size(), 6u);
  EXPECT_TRUE(Same(seen[1], {3.0f, 0.3f, 5.0f})) << Text(seen[1]);
  EXPECT_TRUE(Same(seen[4], {9.0f, 0.3f, 5.0f})) << Text(seen[4]);
  EXPECT_TRUE(Same(seen[5], {1.0f, 2.3f, 5.0f})) << Text(seen[5]);
  EXPECT_TRUE(Same(seen[10], {1.0f, 4.3f, 5.0f})) << Text(seen[10]);
  EXPECT_TRUE(Same(seen[15], {1.0f, 0.3f, 7.0f})) << Text(seen[15]);
  for (const D3DVECTOR& p : seen) EXPECT_EQ(room->SEIsPointInRoom(&p), 1) << Text(p);
  EXPECT_EQ(room->SENextSlot(1.0f, &slot), 0) << "the walk has ended";

  // Without a step code the slots go right by the raw distance, whatever the sizes.
  room->SEArrangeStart();
  room->SEFirstSlot(1.0f, &slot);
  world.arrangement.CASetDeltaTranslation(0, 0.5f);
  ASSERT_EQ(room->SENextSlot(2.0f, &slot), 1);
  EXPECT_TRUE(Same(slot.position, {0.5f, 0.3f, 5.0f})) << Text(slot.position);
}

TEST_F(Arrange, TurnAndStepCodes) {
  struct Case {
    int turn, step;
    D3DVECTOR position, front, up;
  };
  // From (0, 0, 0) facing +z with +y up; a quarter turn, steps of 1.
  const Case cases[] = {
      {4, 0, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},    {3, 0, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
      {41, 0, {0, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {8, 0, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {44, 0, {0, 0, 0}, {0, 0, 1}, {-1, 0, 0}},  {0, 1, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}},
      {0, 2, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}},   {0, 5, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
      {0, 6, {0, -1, 0}, {0, 0, 1}, {0, 1, 0}},   {0, 12, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {0, 13, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    const tagRoomSlot start{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    room->SESetSlot(1.0f, &start);
    if (c.turn) EXPECT_EQ(room->SETurnSlot(c.turn, 0.25f), 1) << c.turn;
    if (c.step) EXPECT_EQ(room->SEStepSlot(c.step, 1.0f), 1) << c.step;
    const tagRoomSlot& now = room->arrangement.current;
    EXPECT_TRUE(Same(now.position, c.position)) << c.turn << "/" << c.step << " " << Text(now.position);
    EXPECT_TRUE(Same(now.front, c.front)) << c.turn << "/" << c.step << " " << Text(now.front);
    EXPECT_TRUE(Same(now.up, c.up)) << c.turn << "/" << c.step << " " << Text(now.up);
  }
  EXPECT_EQ(room->SETurnSlot(99, 0.25f), 0);
  EXPECT_EQ(room->SEStepSlot(99, 1.0f), 0);
  // Levelling keeps the heading and stands the slot up again.
  const tagRoomSlot tilted{{0, 0, 0}, {0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}};
  room->SESetSlot(1.0f, &tilted);
  room->SEStepSlot(11, 0.0f);
  EXPECT_TRUE(Same(room->arrangement.current.front, {1, 0, 0}));
  EXPECT_TRUE(Same(room->arrangement.current.up, {0, 1, 0}));
}

TEST_F(Arrange, PlacesLaunchableLooseItemsAndLeavesTheRestWhereTheyAre) {
  CRItem* a = Icon(8.0f, 1.0f, 8.0f);
  CRItem* b = Icon(6.0f, 1.0f, 2.0f);
  CRItem* big = Icon(7.0f, 1.5f, 7.0f, "/bin/big", 3.0f);  // as large as the walls are high
  CRItem* nothing = Icon(4.0f, 1.0f, 8.0f, "");
  CRItem* fixed = Icon(2.0f, 1.0f, 8.0f);
  fixed->ITSetFunction(IT_FUNCTION_FIXED);
  const D3DVECTOR bigAt = big->pose.position, nothingAt = nothing->pose.position, fixedAt = fixed->pose.position;
  fx.PlaceUser(9.0f, 9.0f);

  ASSERT_EQ(room->SEArrangeItems(), 1);
  EXPECT_TRUE(Same(big->pose.position, bigAt)) << "never moved";
  EXPECT_TRUE(Same(nothing->pose.position, nothingAt));
  EXPECT_TRUE(Same(fixed->pose.position, fixedAt));
  EXPECT_TRUE(Same(a->pose.position, {1.0f, 0.3f, 5.0f})) << Text(a->pose.position);
  EXPECT_TRUE(Same(b->pose.position, {3.0f, 0.3f, 5.0f})) << Text(b->pose.position);
  for (CRItem* item : {a, b}) {
    EXPECT_TRUE(Same(item->pose.front, {0, 0, -1}));
    EXPECT_TRUE(Same(item->homePose.position, item->pose.position));
    EXPECT_TRUE(Same(item->committedPose.position, item->pose.position));
    EXPECT_TRUE(Same(FramePosition(item), item->pose.position)) << "the frame went along";
    EXPECT_EQ(item->ITIsArranged(), 0) << "marks are cleared when done";
  }

  // Without a frame nothing moves.
  room->roomFrame = -1;
  a->ITSetPosition(8.0f, 1.0f, 8.0f);
  EXPECT_EQ(room->SEArrangeItems(), 0);
  EXPECT_TRUE(Same(a->pose.position, {8.0f, 1.0f, 8.0f}));
}

TEST_F(Arrange, StopsAtTheFirstItemWithoutASlot) {
  // Walls so high that the first slot lies above the room and no slot after it inside.
  room->height = 100.0f;
  CRItem* a = Icon(8.0f, 1.0f, 8.0f);
  CRItem* b = Icon(6.0f, 1.0f, 2.0f);
  ASSERT_EQ(room->SEArrangeItems(), 1);
  EXPECT_TRUE(Same(a->pose.position, {1.0f, 10.0f, 5.0f})) << Text(a->pose.position);
  EXPECT_TRUE(Same(b->pose.position, {6.0f, 1.0f, 2.0f})) << "keeps its place";
}

TEST_F(Arrange, AGroupThatFindsNoSlotGoesBackFramesAndAll) {
  room->height = 100.0f;  // no slot after the first inside the room
  room->SEArrangeStart();
  tagRoomSlot slot{};
  room->SEFirstSlot(1.0f, &slot);
  Icon(slot.position.x, slot.position.y, slot.position.z, "");  // nothing to launch: in the way
  CRItem* member = Icon(6.0f, 1.0f, 6.0f);
  CRItem* group = Group(Icon(6.0f, 1.0f, 8.0f), {member});
  EXPECT_EQ(room->SEPlaceGroup(group, &slot), 0);
  EXPECT_TRUE(Same(group->pose.position, {6.0f, 1.0f, 8.0f})) << Text(group->pose.position);
  EXPECT_TRUE(Same(member->pose.position, {6.0f, 1.0f, 6.0f})) << Text(member->pose.position);
  EXPECT_TRUE(Same(FramePosition(group), group->pose.position)) << Text(FramePosition(group));
  EXPECT_TRUE(Same(FramePosition(member), member->pose.position)) << Text(FramePosition(member));
  D3DRMBOX* box = nullptr;
  ASSERT_TRUE(member->footprint->FPGetBox(&box));
  EXPECT_NEAR((box->min.z + box->max.z) / 2, 6.0f, kNear) << "the footprint came back too";
}

TEST_F(Arrange, AGroupMovesWithItsMembersKeepingTheirPlaces) {
  CRItem* member = Icon(6.0f, 1.0f, 6.0f);
  CRItem* group = Group(Icon(6.0f, 1.0f, 8.0f), {member});
  const D3DVECTOR ahead{0, 0, 1}, above{0, 1, 0};
  group->ITSetDirection(&ahead, &above);
  const D3DVECTOR to{2, 1, 2}, front{1, 0, 0}, up{0, 1, 0};
  ASSERT_EQ(room->SEMoveGroupTo(group, &to, &front, &up), 1);
  EXPECT_TRUE(Same(group->pose.position, to)) << Text(group->pose.position);
  EXPECT_TRUE(Same(group->pose.front, front)) << Text(group->pose.front);
  // Two behind the group, turned with it: along -x now.
  EXPECT_TRUE(Same(member->pose.position, {0, 1, 2})) << Text(member->pose.position);
  EXPECT_TRUE(Same(FramePosition(member), member->pose.position));
  CRItem* lonely = Group(Icon(3.0f, 1.0f, 3.0f), {});
  EXPECT_EQ(room->SEMoveGroupTo(lonely, &to, &front, &up), 0);
  EXPECT_TRUE(Same(lonely->pose.position, {3, 1, 3})) << "a group without members stays";
}

TEST_F(Arrange, DeletingAGroupThatStopsLeavesTheOtherMembersLoose) {
  CRItem* elsewhere = fx.AddBox(fx.Room(1), 12, 2, 13, 3, 1.0f);  // this room cannot delete it
  CRItem* after = Icon(6.0f, 1.0f, 6.0f);
  CRItem* group = Group(Icon(6.0f, 1.0f, 8.0f), {elsewhere, after});
  EXPECT_EQ(room->SEDeleteGroup(group), 0);
  EXPECT_EQ(room->SEHoldsItem(after), 1);
  for (CRItem* member : {elsewhere, after}) {
    EXPECT_EQ(member->groupParent, nullptr);
    EXPECT_EQ(member->ITIsChild(), 0);
  }
  EXPECT_EQ(room->SEDeleteGroup(after), 0) << "no group";

  // An item deleted alone leaves no member or group item pointing at it.
  CRItem* kept = Icon(5.0f, 1.0f, 5.0f);
  CRItem* gone = Icon(5.0f, 1.0f, 4.0f);
  CRItem* holder = Group(Icon(5.0f, 1.0f, 3.0f), {kept, gone});
  ASSERT_EQ(room->SEDeleteItem(gone), 1);
  CRItem* child = nullptr;
  ASSERT_EQ(holder->ITFirstChild(&child), 1);
  EXPECT_EQ(child, kept);
  EXPECT_EQ(holder->ITNextChild(&child), 0);
  const int holderId = holder->index;
  ASSERT_EQ(room->SEDeleteItem(holder), 1);
  EXPECT_EQ(kept->groupParent, nullptr);
  EXPECT_EQ(kept->groupParentIndex, holderId) << "a replacement with the id takes it again";

  CRItem* one = Icon(2.0f, 1.0f, 2.0f);
  CRItem* two = Icon(3.0f, 1.0f, 2.0f);
  CRItem* whole = Group(Icon(4.0f, 1.0f, 2.0f), {one, two});
  int before = 0, now = 0;
  room->SECountItems(&before);
  EXPECT_EQ(room->SEDeleteGroup(whole), 1);
  room->SECountItems(&now);
  EXPECT_EQ(now, before - 3);
}

TEST_F(Arrange, RecoveryBringsBackEscapeesAndFixedItems) {
  CRItem* fixed = Icon(2.0f, 1.0f, 2.0f);
  fixed->ITSetFunction(IT_FUNCTION_FIXED);
  CRItem* settled = Icon(3.0f, 1.0f, 2.0f);
  settled->ITSetFunction(IT_FUNCTION_FIXED);
  CRItem* away = Icon(-5.0f, 1.0f, 5.0f);  // outside the room, with a target
  EXPECT_EQ(room->SEFindEscapee(0), 0);
  EXPECT_EQ(room->SEFindEscapee(1), 1);
  EXPECT_EQ(room->SEFindEscapee(2), 0);
  fixed->ITSetPosition(4.0f, 1.0f, 4.0f);
  fixed->ITCommitPose();
  EXPECT_EQ(room->SEFindEscapee(0), 1);
  EXPECT_EQ(room->SERecover(0), 1);
  EXPECT_TRUE(Same(fixed->pose.position, {2, 1, 2}));
  EXPECT_TRUE(Same(settled->pose.position, {3, 1, 2}));
  EXPECT_EQ(room->SERecover(0), 0) << "nothing left to put back";

  room->SERecover(1);
  EXPECT_EQ(room->SEIsPointInRoom(&away->pose.position), 1) << Text(away->pose.position);
  EXPECT_TRUE(Same(away->homePose.position, away->pose.position));
  EXPECT_EQ(room->SEFindEscapee(1), 0);

  // The user, outside: back in, no lower than 1.4 above the floor.
  room->position.y = 0.0f;
  fx.PlaceUser(-3.0f, 5.0f);
  EXPECT_EQ(room->SEFindEscapee(2), 1);
  room->SERecover(2);
  CRItem* user = fx.User();
  EXPECT_EQ(room->SEIsPointInRoom(&user->pose.position), 1) << Text(user->pose.position);
  EXPECT_GE(user->pose.position.y, 1.4f - kNear);
  EXPECT_EQ(room->SERecover(7), 0);
}

// An item placed outside the room's walls (a paste, a pasted group's member) moves in by the least
// amount: straight in from the nearest wall, or out of a corner, to half its size from the walls,
// and below the ceiling likewise, drawn and kept there; one inside stays where it is, and one larger
// than the room stands just inside the wall it was past.
TEST_F(Arrange, AnItemOutsideTheWallsMovesInByTheLeastAmount) {
  struct Case {
    const char* what;
    D3DVECTOR at;
    float size;
    D3DVECTOR expected;
  };
  const Case cases[] = {
      {"past one wall", {12.0f, 1.0f, 4.0f}, 1.0f, {9.5f, 1.0f, 4.0f}},
      {"past a corner", {13.0f, 1.0f, -2.0f}, 1.0f, {9.5f, 1.0f, 0.5f}},
      {"above the ceiling", {4.0f, 6.0f, 4.0f}, 1.0f, {4.0f, 4.5f, 4.0f}},
      {"inside, by a wall", {9.8f, 1.0f, 4.0f}, 1.0f, {9.8f, 1.0f, 4.0f}},
      {"larger than the room", {12.0f, 1.0f, 4.0f}, 30.0f, {9.99f, 1.0f, 4.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRItem* item = Icon(c.at.x, c.at.y, c.at.z, "/bin/true", c.size);
    EXPECT_EQ(room->SEKeepWithinWalls(item), 1);
    EXPECT_TRUE(Same(item->pose.position, c.expected)) << Text(item->pose.position);
    EXPECT_EQ(room->SEIsPointInRoom(&item->pose.position), 1);
    EXPECT_TRUE(Same(item->committedPose.position, c.expected)) << "kept there";
    EXPECT_TRUE(Same(item->homePose.position, c.expected));
    if (!Same(c.at, c.expected)) EXPECT_TRUE(Same(FramePosition(item), c.expected)) << "drawn there";
  }
}

TEST_F(Arrange, WallsAreFoundByTheirEnds) {
  CRItem* wall = fx.AddWall(room, 0, 0, 10, 0);
  CRItem* found = nullptr;
  const D3DVECTOR s{0, 5, 0.0005f}, e{10, 0, 0}, off{0, 0, 0.01f};
  EXPECT_EQ(room->SEFindWallAt(&s, &e, &found), 1);
  EXPECT_EQ(found, wall);
  EXPECT_EQ(room->SEFindWallAt(&off, &e, &found), 0);
  EXPECT_EQ(found, nullptr);
}

// Three files dropped at once: the first before the user, the others on the next free slots of
// the walk that goes on from the first.
TEST_F(Arrange, ADropOfThreeFilesGoesOnFromTheFirst) {
  CRDisplay& display = fx.Scope().Display();
  WHState().display = &display;
  fx.PlaceUser(2.0f, 5.0f, {1, 0, 0});
  std::vector<D3DVECTOR> placed;
  for (int phase : {0, 1, 1}) {
    display.RDSetDragLoc(0, 0, phase);
    CItemProp record;
    record.IPInitialise();
    record.scale = 0.75f;
    ASSERT_EQ(RAPPlaceNewItem(&record), 1) << phase;
    placed.push_back(record.position);
    if (phase == 0) {
      EXPECT_TRUE(Same(record.position, {2.0f + 0.75f + 2.4f, 1.4f, 5.0f})) << Text(record.position);
      EXPECT_TRUE(Same(record.forward, {-1, 0, 0})) << "facing the user";
    }
    Icon(record.position.x, record.position.y, record.position.z, "/bin/dropped", 0.75f);
  }
  // The default walk shifts left of the slot's front (+x here) by both sizes.
  EXPECT_TRUE(Same(placed[1], {placed[0].x, placed[0].y, placed[0].z - 1.5f})) << Text(placed[1]);
  EXPECT_TRUE(Same(placed[2], {placed[0].x, placed[0].y, placed[0].z - 3.0f})) << Text(placed[2]);
}

}  // namespace
