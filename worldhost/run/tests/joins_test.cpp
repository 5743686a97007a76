// Joining rooms: the wall list the room wizard chooses from, the three kinds of join with the
// panels that close the gaps between two openings, the door item, the walls that became the
// opening, and splitting a wall into a grid of panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "answers.h"
#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/texthelp.h"
#include "corekit/footprint.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "helperstate.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordsin.h"
#include "support/enginehome.h"
#include "support/mockdriver.h"
#include "support/runningengine.h"
#include "worldhost/display.h"
#include "worldhost/editcalls.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;
using whtest::RunningEngine;

constexpr int kAddFrame = 13;  // the driver's operation that makes a frame and mesh builder
constexpr float kSide = 8.0f;

struct Span {  // a wall panel: from u0 to u1 along its room's side, from y0 to y1 up
  float u0, u1, y0, y1;
};

class Joins : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine.Start(), 1);
    folder = whtest::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Door shapes are made beside the world file.
    engine.Display().RDSetRWQFile((folder / "w.rwq").c_str());
    world = WHState().world;
  }

  // A new square room of four walls, side long and height high, whose first wall runs from at
  // towards -x (the room lies on its +z side).
  CRSector* AddRoom(const char* name, D3DVECTOR at, float side, float height,
                    const std::function<void(CRoomProp&)>& more = {}) {
    CRoomProp record;
    record.RPInitialise();
    RUSafeStrncpy(record.name, name, RK_ROOMNAME - 1);
    record.walls = 4;
    record.wallLength = side;
    record.wallHeight = height;
    record.position = at;
    record.forward = {0, 0, 1};
    record.up = {0, 1, 0};
    record.adt = -1;
    for (char* t : {record.wallTexture, record.floorTexture, record.ceilingTexture})
      RUSafeStrncpy(t, (folder / "grey.bmp").c_str(), RK_TEXT - 1);
    if (more) more(record);
    if (!world->WOAddRoom(&record)) return nullptr;
    CRSector* room = nullptr;
    world->WOFindRoom(record.roomIndex, &room);
    record.RPTerminate();
    return room;
  }

  static std::vector<CRItem*> Walls(CRSector* room) {
    std::vector<CRItem*> walls;
    for (CRItem* item = room->items; item; item = item->next)
      if (item->ITIsWall()) walls.push_back(item);
    return walls;
  }
  static CRItem* FirstWall(CRSector* room) { return Walls(room).front(); }

  static std::set<CRItem*> Items(CRSector* room) {
    std::set<CRItem*> items;
    for (CRItem* item = room->items; item; item = item->next) items.insert(item);
    return items;
  }
  // The items of room that are not among before.
  static std::vector<CRItem*> Added(CRSector* room, const std::set<CRItem*>& before) {
    std::vector<CRItem*> added;
    for (CRItem* item = room->items; item; item = item->next)
      if (!before.count(item)) added.push_back(item);
    return added;
  }

  // A panel's place along wall (from its start) and in height.
  static Span SpanOn(const tagItemPose& wall, const CRItem& panel) {
    auto along = [&](const D3DVECTOR& p) {
      const D3DVECTOR& s = wall.position;
      return std::hypot(p.x - s.x, p.z - s.z);
    };
    const D3DVECTOR& p = panel.pose.position;
    const D3DVECTOR end{p.x + panel.pose.front.x, p.y, p.z + panel.pose.front.z};
    const float a = along(p), b = along(end);
    return {std::min(a, b), std::max(a, b), p.y, p.y + panel.pose.up.y};
  }

  // The wall list for wall, as the room wizard's request gets it; empty when nothing is listed.
  std::string WallList(CRItem* wall) {
    CItemProp record;
    record.IPInitialise();
    wall->ITFillRecord(&record);
    char path[WO_TEXT] = "";
    return world->WOWriteWallList(&record, path) ? path : std::string(path) + "(none)";
  }
  // The block of the list that names wall; -1 when none does.
  int BlockOf(const std::string& list, CRItem* wall) {
    CRSector* room = nullptr;
    CRItem* listed = nullptr;
    for (int i = 0; world->WOReadWallChoice(list.c_str(), i, &room, &listed); ++i)
      if (listed == wall) return i;
    return -1;
  }
  // The room wizard's answer joining a new room on door (of parent) to block index of list.
  void JoinAnswer(CRoomProp& r, CRSector* parent, CRItem* door, const std::string& list, int index) {
    r.parentRoom = parent->id;
    r.parentDoor = door->index;
    r.pit = 1;
    r.joinMode = 2;
    r.joinIndex = index;
    RUSafeStrncpy(r.joinFile, list.c_str(), RK_TEXT - 1);
  }
  // The room wizard's answer for a join room "Passage" with doors, before its join fields.
  void PassageAnswer(CRoomProp& r) {
    r.RPInitialise();
    RUSafeStrncpy(r.name, "Passage", RK_ROOMNAME - 1);
    r.walls = 4;
    r.wallLength = kSide;
    r.wallHeight = 3.0f;
    r.adt = 0;
    for (char* t : {r.wallTexture, r.floorTexture, r.ceilingTexture})
      RUSafeStrncpy(t, (folder / "grey.bmp").c_str(), RK_TEXT - 1);
  }
  static CRItem* ItemOfKind(CRSector* room, const std::vector<CRItem*>& items, int kind) {
    for (CRItem* item : items)
      if (item->kind == kind) return item;
    return nullptr;
  }

  RunningEngine engine{64, 48, "Mock"};
  fs::path folder;
  CRWorld* world = nullptr;
};


void ExpectSpan(const Span& got, const Span& want) {
  EXPECT_NEAR(got.u0, want.u0, 1e-4);
  EXPECT_NEAR(got.u1, want.u1, 1e-4);
  EXPECT_NEAR(got.y0, want.y0, 1e-4);
  EXPECT_NEAR(got.y1, want.y1, 1e-4);
}

// ------------------------------------------------------------------------------- two rooms

struct TwoRoomCase {
  const char* what;
  float doorSide, doorHeight, newSide, newHeight;
  std::vector<Span> parentFills;  // along the door from its start
  std::vector<Span> newFills;     // along the joining wall from its start
};

TEST_F(Joins, ANewRoomOnADoorFillsWhereTheTwoOpeningsDiffer) {
  const TwoRoomCase cases[] = {
      {"a lower new room: the parent fills above it", 8, 3.0f, 8, 2.0f, {{0, 8, 2.0f, 3.0f}}, {}},
      {"3.005 counts as 3.0", 8, 3.0f, 8, 3.005f, {}, {}},
      {"a higher new room fills its own wall above the door", 8, 2.0f, 8, 3.0f, {}, {{0, 8, 2.0f, 3.0f}}},
      {"a narrower new room: the parent fills beside it at its start", 8, 3.0f, 6, 3.0f, {{0, 2, 0, 3.0f}}, {}},
      {"a lower and narrower room: above over the narrower width, at the door's end", 8, 3.0f, 6, 2.0f,
       {{2, 8, 2.0f, 3.0f}, {0, 2, 0, 3.0f}}, {}},
  };
  float x = 0.0f;
  for (const TwoRoomCase& c : cases) {
    SCOPED_TRACE(c.what);
    CRSector* parent = AddRoom("Hall", {x, 0, 0}, c.doorSide, c.doorHeight);
    ASSERT_NE(parent, nullptr);
    x += 100.0f;
    CRItem* door = FirstWall(parent);
    const tagItemPose doorPose = door->pose;
    const int doorId = door->index;
    const std::set<CRItem*> before = Items(parent);
    CRSector* added = AddRoom("Den", {x - 100.0f, 0, -c.newSide}, c.newSide, c.newHeight, [&](CRoomProp& r) {
      r.parentRoom = parent->id;
      r.parentDoor = doorId;
      r.pit = 1;
    });
    ASSERT_NE(added, nullptr);
    CRItem* joining = FirstWall(added);
    const tagItemPose joiningPose = joining->pose;
    const std::set<CRItem*> addedBefore = Items(added);

    CRSector* result = nullptr;
    ASSERT_EQ(world->WOFinishJoin(&result), 1);
    EXPECT_EQ(result, added);
    // The door and the joining wall became the opening.
    CRItem* gone = nullptr;
    EXPECT_FALSE(parent->SEFindItem(doorId, &gone));
    EXPECT_FALSE(added->SEHoldsItem(joining));

    const std::vector<CRItem*> parentFills = Added(parent, before);
    ASSERT_EQ(parentFills.size(), c.parentFills.size());
    for (size_t i = 0; i < parentFills.size(); ++i) {
      EXPECT_TRUE(parentFills[i]->ITIsWall());
      ExpectSpan(SpanOn(doorPose, *parentFills[i]), c.parentFills[i]);
    }
    const std::vector<CRItem*> newFills = Added(added, addedBefore);
    ASSERT_EQ(newFills.size(), c.newFills.size());
    for (size_t i = 0; i < newFills.size(); ++i) ExpectSpan(SpanOn(joiningPose, *newFills[i]), c.newFills[i]);
  }
}

TEST_F(Joins, TheDoorItemFillsTheOpeningOfTheNarrowerWall) {
  CRSector* parent = AddRoom("Hall", {0, 0, 0}, kSide, 3.0f);
  ASSERT_NE(parent, nullptr);
  CRItem* door = FirstWall(parent);
  const tagItemPose doorPose = door->pose;
  const std::set<CRItem*> before = Items(parent);
  const std::string texture = (folder / "oak.bmp").string();
  CRSector* added = AddRoom("Den", {0, 0, -6}, 6.0f, 2.0f, [&](CRoomProp& r) {
    r.parentRoom = parent->id;
    r.parentDoor = door->index;
    r.pit = 1;
    r.adt = 0;
    RUSafeStrncpy(r.doorTexture, texture.c_str(), RK_TEXT - 1);
  });
  ASSERT_NE(added, nullptr);
  CRSector* result = nullptr;
  ASSERT_EQ(world->WOFinishJoin(&result), 1);
  const std::vector<CRItem*> items = Added(parent, before);
  CRItem* doorItem = ItemOfKind(parent, items, IT_KIND_SHAPE);
  ASSERT_NE(doorItem, nullptr);
  EXPECT_EQ(items.size(), 3u);  // the fill above, the fill beside and the door
  // Its shape is a new door shape beside the world file, textured with the room's door texture.
  EXPECT_EQ(fs::path(doorItem->shapeFile).parent_path(), folder);
  EXPECT_NE(std::string(doorItem->shapeFile).find("_door_Hall_0.rsf"), std::string::npos);
  EXPECT_NE(whtest::ReadFile(doorItem->shapeFile).find("oak.bmp"), std::string::npos);
  EXPECT_STREQ(doorItem->pictureFile, texture.c_str());
  // At the door's end part (8 - 6 = 2 along it), 6 wide and 2 high.
  EXPECT_FLOAT_EQ(doorItem->size, 6.0f);
  EXPECT_NEAR(doorItem->pose.position.x, doorPose.position.x - 2.0f, 1e-4);
  EXPECT_NEAR(doorItem->pose.position.y, 0.0f, 1e-4);
  // It stays where it was made: its pose is committed and is its home.
  EXPECT_EQ(std::memcmp(&doorItem->committedPose, &doorItem->pose, sizeof doorItem->pose), 0);
  EXPECT_EQ(std::memcmp(&doorItem->homePose, &doorItem->pose, sizeof doorItem->pose), 0);
}

// The door a new room gets takes the statement file the room wizard names for its sliding way,
// one the install ships in its media folder: a click on the door slides it out of the doorway.
TEST_F(Joins, TheDoorOfANewRoomSlidesOutOfTheDoorwayWhenClicked) {
  const struct {
    const char* file;
    float dy;      // how far the door goes up (down when negative), in door heights
    float across;  // how far it goes along its wall, in door widths
  } ways[] = {{"_doorup.rvc", 1, 0}, {"_doordown.rvc", -1, 0}, {"_doorleft.rvc", 0, 1}, {"_doorright.rvc", 0, 1}};
  const float height = 2.0f, width = 6.0f;
  float x = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.file);
    CRSector* parent = AddRoom("Hall", {x, 0, 0}, kSide, 3.0f);
    ASSERT_NE(parent, nullptr);
    CRItem* wall = FirstWall(parent);
    const std::set<CRItem*> before = Items(parent);
    CRSector* added = AddRoom("Den", {x, 0, -6}, width, height, [&](CRoomProp& r) {
      r.parentRoom = parent->id;
      r.parentDoor = wall->index;
      r.pit = 1;
      r.adt = 0;
      RUSafeStrncpy(r.doorTexture, (folder / "oak.bmp").c_str(), RK_TEXT - 1);
      RUSafeStrncpy(r.doorStatements, (fs::path(TALVO_BINARY_DIR) / "media" / way.file).c_str(), RK_TEXT - 1);
    });
    ASSERT_NE(added, nullptr);
    CRSector* result = nullptr;
    ASSERT_EQ(world->WOFinishJoin(&result), 1);
    CRItem* door = ItemOfKind(parent, Added(parent, before), IT_KIND_SHAPE);
    ASSERT_NE(door, nullptr);
    const D3DVECTOR at = door->pose.position;
    door->inputQueue->FIPushFIFOCommand(CMD_SELECT, -1.0f);
    // A door with statements is always active: each tick runs it on its own.
    for (int tick = 0; tick < 40; ++tick) parent->SERunItems(door, 0);
    const D3DVECTOR now = door->pose.position;
    if (way.dy != 0) EXPECT_GE((now.y - at.y) * way.dy, height) << "the door still stands in the doorway";
    if (way.across != 0) EXPECT_GE(std::hypot(now.x - at.x, now.z - at.z), width) << "the door still stands in the doorway";
    x += 40;
  }
}

// ----------------------------------------------------------------------------- the wall list

TEST_F(Joins, TheWallListNamesTheWallsADoorMeetsOrFaces) {
  CRSector* hall = AddRoom("Hall", {0, 0, 0}, kSide, 3.0f);
  // Behind the hall's first wall: a room whose third wall runs along it, the other way.
  CRSector* next = AddRoom("Next", {0, 0, -kSide}, kSide, 2.5f);
  CRSector* far = AddRoom("Far", {100, 0, 100}, kSide, 3.0f);
  ASSERT_TRUE(hall && next && far);
  const std::string list = WallList(FirstWall(hall));
  ASSERT_TRUE(fs::exists(list)) << list;
  EXPECT_TRUE(world->WOIsOwnWallList(list.c_str()));
  EXPECT_EQ(BlockOf(list, Walls(next)[2]), 0) << "the wall that meets it comes first";
  for (CRItem* wall : Walls(far)) EXPECT_EQ(BlockOf(list, wall), -1);
  const std::string text = whtest::ReadFile(list);
  EXPECT_EQ(text.rfind("[SEC][4]Next\r\n[SID][", 0), 0u) << text;

  CRSector* room = nullptr;
  CRItem* wall = nullptr;
  EXPECT_EQ(world->WOReadWallChoice(list.c_str(), 99, &room, &wall), 0);
  EXPECT_EQ(world->WOReadWallChoice((folder / "none").c_str(), 0, &room, &wall), 0);

  // A wall that meets and faces nothing leaves no file behind.
  const std::string none = WallList(Walls(far)[3]);
  EXPECT_EQ(none, "(none)");

  // The request's own file, when it names one.
  char named[WO_TEXT] = "";
  RUSafeStrncpy(named, (folder / "walls.txt").c_str(), WO_TEXT - 1);
  CItemProp record;
  record.IPInitialise();
  FirstWall(hall)->ITFillRecord(&record);
  ASSERT_EQ(world->WOWriteWallList(&record, named), 1);
  EXPECT_EQ(fs::path(named), folder / "walls.txt");
  EXPECT_EQ(whtest::ReadFile(named), text);
  EXPECT_TRUE(world->WOIsOwnWallList(named));

  // Only the engine's own lists are deleted.
  const std::string other = whtest::WriteFile(folder / "other.txt", "[SEC][4]Next\n");
  EXPECT_FALSE(world->WOIsOwnWallList(other.c_str()));
  EXPECT_EQ(world->WODeleteWallList(other.c_str()), 0);
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(world->WODeleteWallList(list.c_str()), 1);
  EXPECT_FALSE(fs::exists(list));
  EXPECT_FALSE(world->WOIsOwnWallList(list.c_str()));
}

// In the default world the Study lies behind the Hall's wall at z 12. The Study's walls on that line
// beside the Hall's wall face nothing: they are not offered, and a join room to one of them (named
// by a list the engine did not write) is not built, so no room without a floor appears.
TEST(JoinsInTheDefaultWorld, WallsOnTheDoorsOwnLineAreNotJoinedAcrossAGap) {
  RunningEngine engine{64, 48, "Mock"};
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1) << engine.InfoMessage();
  CRWorld* world = WHState().world;
  CRSector *hall = nullptr, *study = nullptr;
  CRItem* door = nullptr;
  ASSERT_TRUE(world->WOFindRoom(1, &hall) && world->WOFindRoom(2, &study));
  ASSERT_TRUE(hall->SEFindItemByName("[Hall] Wall 3", &door));  // x -12 to -8 at z 12
  CItemProp record;
  record.IPInitialise();
  door->ITFillRecord(&record);
  char list[WO_TEXT] = "";
  ASSERT_EQ(world->WOWriteWallList(&record, list), 1);
  std::vector<std::string> listed;
  CRSector* room = nullptr;
  CRItem* wall = nullptr;
  for (int i = 0; world->WOReadWallChoice(list, i, &room, &wall); ++i) listed.push_back(wall->name);
  EXPECT_EQ(listed, std::vector<std::string>{"[Study] Wall 2"}) << "only the wall it meets";
  world->WODeleteWallList(list);

  CRItem* beside = nullptr;
  ASSERT_TRUE(study->SEFindItemByName("[Study] Wall 3", &beside));  // x -4 to -8, from 2.5 up
  const fs::path own = whtest::FreshFolder("beside") / "walls.txt";
  const std::string id = std::to_string(beside->index);
  whtest::WriteFile(own, "[SEC][5]Study\r\n[SID][1]2\r\n[WID][" + std::to_string(id.size()) + "]" + id +
                             "\r\n[WAL][14][Study] Wall 3\r\n");
  CRoomProp answer;
  answer.RPInitialise();
  RUSafeStrncpy(answer.name, "Nowhere", RK_ROOMNAME - 1);
  answer.walls = 4;
  answer.wallLength = 4.0f;
  answer.wallHeight = 4.0f;
  answer.parentRoom = hall->id;
  answer.parentDoor = door->index;
  answer.pit = 1;
  answer.joinMode = 2;
  answer.joinIndex = 0;
  RUSafeStrncpy(answer.joinFile, own.c_str(), RK_TEXT - 1);
  int rooms = 0;
  for (CRSector* r = world->WOFirstRoom(); r; r = r->next) ++rooms;
  EXPECT_EQ(world->WOJoinRoom(&answer), 0);
  int after = 0;
  for (CRSector* r = world->WOFirstRoom(); r; r = r->next) ++after;
  EXPECT_EQ(after, rooms);
  EXPECT_TRUE(hall->SEHoldsItem(door));
  answer.RPTerminate();
}

// ------------------------------------------------------------------------------ direct joins

struct DirectCase {
  const char* what;
  D3DVECTOR wallRoomAt;
  float wallRoomHeight;
  std::vector<Span> doorFills;  // along the door from its start
  std::vector<Span> wallFills;  // along the chosen wall from its start
  float doorAt, doorWidth, doorHeight;
};

TEST_F(Joins, TwoRoomsWhoseWallsMeetAreJoinedDirectly) {
  const DirectCase cases[] = {
      {"a lower wall: the door room fills above it", {0, 0, -kSide}, 2.5f, {{0, 8, 2.5f, 3.0f}}, {}, 0, 8, 2.5f},
      {"shifted by 2: each room fills the part the other lacks", {2, 0, -kSide}, 3.0f, {{6, 8, 0, 3}}, {{6, 8, 0, 3}},
       0, 6, 3.0f},
  };
  float x = 0.0f;
  for (const DirectCase& c : cases) {
    SCOPED_TRACE(c.what);
    CRSector* hall = AddRoom("Hall", {x, 0, 0}, kSide, 3.0f);
    CRSector* next = AddRoom("Next", {x + c.wallRoomAt.x, 0, c.wallRoomAt.z}, kSide, c.wallRoomHeight);
    x += 100.0f;
    ASSERT_TRUE(hall && next);
    CRItem* door = FirstWall(hall);
    CRItem* wall = Walls(next)[2];
    const tagItemPose doorPose = door->pose, wallPose = wall->pose;
    const int doorId = door->index;
    const std::set<CRItem*> hallBefore = Items(hall), nextBefore = Items(next);
    const std::string list = WallList(door);
    CRoomProp answer;
    answer.RPInitialise();
    JoinAnswer(answer, hall, door, list, BlockOf(list, wall));
    answer.adt = 0;
    int rooms = 0;
    for (CRSector* r = world->WOFirstRoom(); r; r = r->next) ++rooms;
    ASSERT_EQ(world->WOJoinRoom(&answer), 1);
    int after = 0;
    for (CRSector* r = world->WOFirstRoom(); r; r = r->next) ++after;
    EXPECT_EQ(after, rooms) << "no room is made";
    EXPECT_EQ(hall->stepKind, 0);

    CRSector* result = nullptr;
    ASSERT_EQ(world->WOFinishJoin(&result), 1);
    EXPECT_EQ(result, next);
    CRItem* gone = nullptr;
    EXPECT_FALSE(hall->SEFindItem(doorId, &gone));
    EXPECT_FALSE(next->SEHoldsItem(wall));
    std::vector<CRItem*> hallAdded = Added(hall, hallBefore);
    CRItem* doorItem = ItemOfKind(hall, hallAdded, IT_KIND_SHAPE);
    ASSERT_NE(doorItem, nullptr);
    std::erase(hallAdded, doorItem);
    ASSERT_EQ(hallAdded.size(), c.doorFills.size());
    for (size_t i = 0; i < hallAdded.size(); ++i) ExpectSpan(SpanOn(doorPose, *hallAdded[i]), c.doorFills[i]);
    const std::vector<CRItem*> nextAdded = Added(next, nextBefore);
    ASSERT_EQ(nextAdded.size(), c.wallFills.size());
    for (size_t i = 0; i < nextAdded.size(); ++i) ExpectSpan(SpanOn(wallPose, *nextAdded[i]), c.wallFills[i]);
    // The door stands in the opening both walls share.
    EXPECT_NEAR(doorItem->pose.position.x, doorPose.position.x - c.doorAt, 1e-4);
    EXPECT_FLOAT_EQ(doorItem->size, std::max(c.doorWidth, c.doorHeight));
    answer.RPTerminate();
  }
}

// -------------------------------------------------------------------------- three-room joins

TEST_F(Joins, AJoinRoomIsBuiltBetweenADoorAndAWallAcrossAGap) {
  CRSector* hall = AddRoom("Hall", {0, 0, 0}, kSide, 3.0f);
  CRSector* far = AddRoom("Far", {0, 0, -12}, kSide, 2.0f);  // its third wall 4 behind the door
  ASSERT_TRUE(hall && far);
  CRItem* door = FirstWall(hall);
  CRItem* wall = Walls(far)[2];
  const tagItemPose doorPose = door->pose;
  const std::set<CRItem*> hallBefore = Items(hall), farBefore = Items(far);
  const std::string list = WallList(door);
  const int block = BlockOf(list, wall);
  ASSERT_GE(block, 0);

  // An answer naming a file the engine did not write is not joined, and the file stays.
  const std::string foreign = whtest::WriteFile(folder / "foreign.txt", whtest::ReadFile(list));
  CRoomProp answer;
  PassageAnswer(answer);
  answer.position = {0, 0, -2};
  JoinAnswer(answer, hall, door, foreign, block);
  EXPECT_EQ(RAPAddRoomFromRecord(&answer), 2);
  EXPECT_EQ(engine.InfoMessage(), 77u);
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_EQ(Items(hall), hallBefore);

  // The engine's own list: the join room is made and the list deleted.
  RUSafeStrncpy(answer.joinFile, list.c_str(), RK_TEXT - 1);
  ASSERT_EQ(RAPAddRoomFromRecord(&answer), 1);
  EXPECT_FALSE(fs::exists(list));
  int joinRoomId = 0, item = 0, wallRoomId = 0, wallId = 0;
  ASSERT_TRUE(engine.Display().RDRetrieveJoinSectorIDs(&wallRoomId, &wallId));
  EXPECT_EQ(wallRoomId, far->id);
  EXPECT_EQ(wallId, wall->index);
  ASSERT_TRUE(engine.Display().RDRetrieveNewSectorIDs(&item, &item, &joinRoomId, &item));
  CRSector* passage = nullptr;
  ASSERT_TRUE(world->WOFindRoom(joinRoomId, &passage));
  EXPECT_TRUE(passage->customFloor);
  EXPECT_FLOAT_EQ(passage->height, 2.0f) << "from the common bottom to the lower top";
  EXPECT_EQ(passage->joinState, 2);
  const std::vector<CRItem*> passageWalls = Walls(passage);
  ASSERT_EQ(passageWalls.size(), 4u);

  CRSector* result = nullptr;
  ASSERT_EQ(world->WOFinishJoin(&result), 1);
  EXPECT_EQ(result, passage);
  EXPECT_EQ(passage->joinState, -1);
  EXPECT_FALSE(hall->SEHoldsItem(door));
  EXPECT_FALSE(far->SEHoldsItem(wall));
  EXPECT_EQ(Walls(passage).size(), 2u) << "the walls on the door and on the chosen wall are open";
  // The hall fills its door above the passage's 2.0 and gets a door; the far room only a door.
  std::vector<CRItem*> hallAdded = Added(hall, hallBefore);
  CRItem* hallDoor = ItemOfKind(hall, hallAdded, IT_KIND_SHAPE);
  ASSERT_NE(hallDoor, nullptr);
  std::erase(hallAdded, hallDoor);
  ASSERT_EQ(hallAdded.size(), 1u);
  ExpectSpan(SpanOn(doorPose, *hallAdded[0]), {0, 8, 2.0f, 3.0f});
  const std::vector<CRItem*> farAdded = Added(far, farBefore);
  ASSERT_EQ(farAdded.size(), 1u);
  EXPECT_EQ(farAdded[0]->kind, IT_KIND_SHAPE);
  answer.RPTerminate();

  // Saved and loaded again, the join room stands where it was built.
  auto outline = [](CRSector* room) {
    std::vector<D3DVECTOR> corners;
    for (int more = room->floorFootprint->FPSelectFirstEdge(); more; more = room->floorFootprint->FPSelectNextEdgeNoWrap()) {
      D3DVECTOR v{};
      room->floorFootprint->FPGetEdgeFromVector(&v);
      corners.push_back(v);
    }
    return corners;
  };
  const std::vector<D3DVECTOR> built = outline(passage);
  const std::string saved = (folder / "joined.rwq").string();
  ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1);
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(saved), 1) << engine.InfoMessage();
  CRSector* loaded = nullptr;
  ASSERT_TRUE(WHState().world->WOFindRoom(joinRoomId, &loaded));
  const std::vector<D3DVECTOR> read = outline(loaded);
  ASSERT_EQ(read.size(), built.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_NEAR(read[i].x, built[i].x, 1e-3);
    EXPECT_NEAR(read[i].z, built[i].z, 1e-3);
  }
}

// The room wizard's answer as the desktop gets it: a file in this run's temporary folder. The join's
// door shapes are the world's: they go beside the world file, and the saved world finds them after
// the temporary folder is gone.
TEST_F(Joins, TheWizardsJoinKeepsItsDoorShapesBesideTheWorld) {
  CRSector* hall = AddRoom("Hall", {0, 0, 0}, kSide, 3.0f);
  CRSector* far = AddRoom("Far", {0, 0, -12}, kSide, 3.0f);
  ASSERT_TRUE(hall && far);
  CRItem* door = FirstWall(hall);
  const std::string list = WallList(door);
  const int block = BlockOf(list, Walls(far)[2]);
  ASSERT_GE(block, 0);

  CRoomProp answer;
  PassageAnswer(answer);
  JoinAnswer(answer, hall, door, list, block);
  char temp[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RSGetProcessTempName(temp), 1);
  fs::remove(temp);
  ASSERT_EQ(FFSaveRoomProp(temp, &answer), 1);
  answer.RPTerminate();
  WHHelperRequest request;
  request.file = temp;
  request.task = "NEWSPACESMITH";
  request.wallList = list;
  ASSERT_EQ(WHApplyAnswer(request), 1) << engine.InfoMessage();

  std::vector<std::string> shapes;
  for (CRSector* room = WHState().world->WOFirstRoom(); room; room = room->next)
    for (CRItem* item = room->items; item; item = item->next)
      if (item->kind == IT_KIND_SHAPE) shapes.push_back(item->shapeFile);
  ASSERT_EQ(shapes.size(), 2u) << "a door on each side";
  for (const std::string& shape : shapes) {
    EXPECT_EQ(fs::path(shape).parent_path(), folder) << shape;
    EXPECT_TRUE(fs::exists(shape)) << shape;
  }
  char name[RU_MAX_PATH + 1] = "";
  engine.Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ(fs::path(name), folder / "w.rwq") << "the world keeps its name";
}

// ------------------------------------------------------------------------- floors and ceilings

TEST_F(Joins, AFloorJoinOpenedAgainIsBuiltBackIntoTheScene) {
  CRSector* room = AddRoom("Hall", {0, 0, 0}, kSide, 3.0f);
  ASSERT_NE(room, nullptr);
  CRItem* floor = nullptr;
  ASSERT_TRUE(room->SEFindItemOfKind(IT_KIND_FLOOR, &floor));
  room->floorOpening = 1;
  CRoomProp record;
  record.RPInitialise();
  room->SEFillRecord(&record);
  record.floorJoin = 1;  // closed: the floor leaves the scene
  ASSERT_EQ(room->SEApplyJoins(&record), 1);
  EXPECT_EQ(floor->frameId, -1);
  record.floorJoin = 2;  // open: drawn again
  ASSERT_EQ(room->SEApplyJoins(&record), 1);
  EXPECT_NE(floor->frameId, -1);
  EXPECT_EQ(floor->face.tuv, 2);
  room->SEFillRecord(&record);
  EXPECT_EQ(record.floorJoin, 2);
}

// --------------------------------------------------------------------------- splitting walls

TEST_F(Joins, ASixByThreeWallSplitThreeByTwoGivesSixPanelsOfTwoByOneAndAHalf) {
  CRSector* room = AddRoom("Hall", {0, 0, 0}, 6.0f, 3.0f);
  ASSERT_NE(room, nullptr);
  CRItem* wall = FirstWall(room);
  RUSafeStrncpy(wall->pictureFile, "/pictures/brick.bmp", IT_TEXT - 1);
  const tagItemPose wallPose = wall->pose;
  const int counter = room->wallCounter;
  const std::set<CRItem*> before = Items(room);
  ASSERT_EQ(world->WOSelect(room, wall), 1);
  ASSERT_EQ(RAPSplitCurrentWall(3, 2), 1);
  EXPECT_FALSE(world->WOIsAnythingSelected());
  EXPECT_FALSE(room->SEHoldsItem(wall));
  EXPECT_EQ(room->wallCounter, counter + 6);
  const std::vector<CRItem*> panels = Added(room, before);
  ASSERT_EQ(panels.size(), 6u);
  std::set<std::pair<int, int>> cells;
  for (CRItem* panel : panels) {
    EXPECT_TRUE(panel->ITIsWall());
    EXPECT_STREQ(panel->pictureFile, "/pictures/brick.bmp");
    const Span span = SpanOn(wallPose, *panel);
    EXPECT_NEAR(span.u1 - span.u0, 2.0f, 1e-4);
    EXPECT_NEAR(span.y1 - span.y0, 1.5f, 1e-4);
    cells.insert({static_cast<int>(std::lround(span.u0 / 2.0f)), static_cast<int>(std::lround(span.y0 / 1.5f))});
  }
  EXPECT_EQ(cells.size(), 6u) << "every cell of the grid once";
  // From the top row down, each row from its last column.
  ExpectSpan(SpanOn(wallPose, *panels.front()), {4, 6, 1.5f, 3.0f});
  ExpectSpan(SpanOn(wallPose, *panels.back()), {0, 2, 0, 1.5f});
}

TEST_F(Joins, AFailedSplitKeepsTheWallAndAddsNothing) {
  CRSector* room = AddRoom("Hall", {0, 0, 0}, 6.0f, 3.0f);
  ASSERT_NE(room, nullptr);
  CRItem* wall = FirstWall(room);
  const int counter = room->wallCounter;
  const std::set<CRItem*> before = Items(room);
  for (auto [columns, rows] : {std::pair{0, 2}, {3, 0}, {-1, -1}}) EXPECT_EQ(room->SESplitWall(wall, columns, rows), 0);
  EXPECT_EQ(RAPSplitCurrentWall(2, 2), 2) << "nothing selected";
  CRItem* floor = nullptr;
  ASSERT_TRUE(room->SEFindItemOfKind(IT_KIND_FLOOR, &floor));
  EXPECT_EQ(room->SESplitWall(floor, 2, 2), 0) << "only walls split";
  WHMockDriver& mock = whtest::LoadedMockDriver();
  mock.failOrdinal = kAddFrame;
  mock.failAfter = 2;  // the third panel cannot be made
  EXPECT_EQ(room->SESplitWall(wall, 3, 2), 0);
  mock.failOrdinal = 0;
  EXPECT_TRUE(room->SEHoldsItem(wall));
  EXPECT_EQ(Items(room), before);
  EXPECT_EQ(room->wallCounter, counter);
}

}  // namespace
