#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corekit/vectormath.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
#include "testfiles.h"

TEST(ItemProp, FreshDefaults) {
  CItemProp item;
  item.IPInitialise();
  EXPECT_EQ(item.itemIndex, -1);
  EXPECT_STREQ(item.iconIndex, "1");
  EXPECT_FLOAT_EQ(item.position.y, 1.4f);
  EXPECT_EQ(item.position.z, 1.0f);
  EXPECT_EQ(item.lightColor, 0xD0D0D0);
  EXPECT_EQ(item.lightSpread, 60.0f);
  EXPECT_EQ(item.recordedSize, -1);
  EXPECT_EQ(item.panelMultiplier, 1);
  EXPECT_EQ(item.sampledWidth, 1.0f);
  EXPECT_EQ(item.slh, -1.0f);
  EXPECT_EQ(item.forward.z, 1.0f);
  EXPECT_EQ(item.runtimeValue, -1);
  EXPECT_EQ(item.views[2].up.y, 1.0f);
  EXPECT_EQ(item.IPIsObjectViable(), 0);  // no title
  std::strcpy(item.title, "Plan");
  EXPECT_EQ(item.IPIsObjectViable(), 1);
  item.scale = 0.0f;
  EXPECT_EQ(item.IPIsObjectViable(), 0);
}

TEST(ItemProp, UserAndSidekinFigures) {
  struct Case {
    float s;
    float x, z;
  };
  for (Case c : {Case{3.0f, -1.4f, 1.4f}, Case{9.0f, -3.0f, 3.0f}}) {
    CItemProp user;
    user.IPInitialise();
    user.IPSetToTheUser(c.s);
    EXPECT_FLOAT_EQ(user.position.x, c.x) << c.s;
    EXPECT_FLOAT_EQ(user.position.y, 1.4f);
    EXPECT_FLOAT_EQ(user.position.z, c.z) << c.s;
    EXPECT_EQ(user.IPIsThisTheUser(), 1);
    EXPECT_STREQ(user.title, " You, The User ");
    EXPECT_FLOAT_EQ(user.forward.x, -0.3f);
  }
  CItemProp sidekin;
  sidekin.IPInitialise();
  sidekin.IPSetToSidekin(3.0f);
  EXPECT_EQ(sidekin.IPIsThisSidekin(), 1);
  EXPECT_FLOAT_EQ(sidekin.position.x, -1.5f);  // no clamping
  EXPECT_FLOAT_EQ(sidekin.position.z, 1.5f);
}

TEST(ItemProp, CopyLeavesReloadAndRunTimeState) {
  CItemProp from, to;
  from.IPInitialise();
  to.IPInitialise();
  std::strcpy(from.title, "Lamp");
  from.forceReload = 1;
  from.lightOn = 1;
  from.spare[1] = 7;
  std::strcpy(from.shapeInUse, "lamp.rsf");
  from.runtimeValue = 4;
  from.IPSetCOGChanged(1);
  from.views[0].position.x = 5.0f;
  from.runtimeScaleB = 2.0f;
  to.IPCopyFrom(&from);
  EXPECT_STREQ(to.title, "Lamp");
  EXPECT_EQ(to.lightOn, 1);
  EXPECT_EQ(to.spare[1], 7);
  EXPECT_STREQ(to.shapeInUse, "lamp.rsf");
  EXPECT_EQ(to.runtimeScaleB, 2.0f);
  EXPECT_EQ(to.IPIsForceReload(), 0);
  EXPECT_EQ(to.runtimeValue, -1);
  EXPECT_EQ(to.IPIsCOGChanged(), 0);
  EXPECT_EQ(to.views[0].position.x, 0.0f);
}

TEST(ItemProp, Architecture) {
  CItemProp item;
  item.IPInitialise();
  for (int type : {0, 1, 2, 3, 4, 9}) {
    item.shapeType = type;
    EXPECT_EQ(item.IPIsThisArchitecture(), type >= 1 && type <= 3 ? 1 : 0) << type;
  }
}

namespace {

void ViableRoom(CRoomProp& room) {
  room.RPInitialise();
  room.RPSeedProperties("/media");
}

std::vector<D3DVECTOR> Vertices(const CRoomProp& room) {
  std::vector<D3DVECTOR> out;
  if (!room.floorVertices) return out;
  D3DVECTOR* v = nullptr;
  for (int more = room.floorVertices->GLFirst(&v); more; more = room.floorVertices->GLNext(&v))
    out.push_back(*v);
  return out;
}

}  // namespace

TEST(RoomProp, SeedAndViability) {
  CRoomProp room;
  ViableRoom(room);
  EXPECT_STREQ(room.name, "Desktop Room");
  EXPECT_STREQ(room.wallTexture, "/media\\FWW01.bmp");
  EXPECT_STREQ(room.doorStatements, "/media\\_doorup.rvc");
  EXPECT_EQ(room.wallLength, 10.0f);
  EXPECT_EQ(room.RPIsObjectViable(), 1);

  struct Case {
    const char* what;
    void (*change)(CRoomProp&);
    int viable;
  };
  const Case cases[] = {
      {"2 walls", [](CRoomProp& r) { r.walls = 2; }, 0},
      {"65 walls", [](CRoomProp& r) { r.walls = 65; }, 0},
      {"64 walls", [](CRoomProp& r) { r.walls = 64; }, 1},
      {"length 0.5", [](CRoomProp& r) { r.wallLength = 0.5f; }, 0},
      {"length 300", [](CRoomProp& r) { r.wallLength = 300.0f; }, 0},
      {"height 257", [](CRoomProp& r) { r.wallHeight = 257.0f; }, 0},
      {"height 0", [](CRoomProp& r) { r.wallHeight = 0.0f; }, 1},
      {"no ceiling", [](CRoomProp& r) { r.ceilingTexture[0] = '\0'; }, 0},
      {"no floor", [](CRoomProp& r) { r.floorTexture[0] = '\0'; }, 0},
      {"no walls", [](CRoomProp& r) { r.wallTexture[0] = '\0'; }, 0},
      {"no name", [](CRoomProp& r) { r.name[0] = '\0'; }, 0},
  };
  for (const Case& c : cases) {
    CRoomProp r;
    ViableRoom(r);
    c.change(r);
    EXPECT_EQ(r.RPIsObjectViable(), c.viable) << c.what;
  }

  rktest::ScratchFolder scratch;
  std::strcpy(room.folder, scratch.path.c_str());
  EXPECT_EQ(room.RPIsDirectoryViable(), 1);
  std::strcpy(room.folder, (scratch / "missing").c_str());
  EXPECT_EQ(room.RPIsDirectoryViable(), 0);
}

TEST(RoomProp, ChildOfADoor) {
  CItemProp door;
  door.IPInitialise();
  door.position = {1, 0, 2};
  door.forward = {0, 0, 3};
  door.up = {0, 2, 0};
  door.roomIndex = 4;
  door.itemIndex = 6;
  door.topClearance = 2.5f;
  door.bottomClearance = 0.5f;
  std::strcpy(door.roomDimensions, "2,3");
  door.panelEnabled = 1;
  door.panelDepth = 0.25f;
  CRoomProp room;
  room.RPInitialise();
  room.roomIndex = 9;
  room.RPMakeChildOf(&door);
  EXPECT_EQ(room.parentRoom, 4);
  EXPECT_EQ(room.parentDoor, 6);
  EXPECT_EQ(room.roomIndex, -1);
  EXPECT_EQ(room.position.x, 1.0f);
  EXPECT_EQ(room.position.y, 0.0f);
  EXPECT_EQ(room.position.z, 5.0f);
  EXPECT_EQ(room.wallLength, 3.0f);
  EXPECT_EQ(room.wallHeight, 2.0f);
  EXPECT_FLOAT_EQ(room.forward.x, -1.0f);
  EXPECT_FLOAT_EQ(room.forward.z, 0.0f);
  EXPECT_FLOAT_EQ(room.up.y, 1.0f);
  EXPECT_STREQ(room.dimensions, "2,3");
  EXPECT_EQ(room.panelEnabled, 1);
  EXPECT_EQ(room.panelDepth, 0.25f);
}

TEST(RoomProp, CopyAppendsFloorVertices) {
  CRoomProp from, to;
  from.RPInitialise();
  to.RPInitialise();
  const D3DVECTOR a{1, 0, 1}, b{2, 0, 2}, c{3, 0, 3};
  RUUpdateVertexList(&to.floorVertices, &a);
  RUUpdateVertexList(&from.floorVertices, &b);
  RUUpdateVertexList(&from.floorVertices, &c);
  std::strcpy(from.name, "Hall");
  from.ceilingSurface.sampled = 1;
  to.RPCopyFrom(&from);
  EXPECT_STREQ(to.name, "Hall");
  EXPECT_EQ(to.ceilingSurface.sampled, 1);
  std::vector<D3DVECTOR> v = Vertices(to);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].x, 1.0f);
  EXPECT_EQ(v[1].x, 2.0f);
  EXPECT_EQ(v[2].x, 3.0f);
  EXPECT_NE(to.floorVertices, from.floorVertices);
  to.RPTerminate();
  EXPECT_EQ(to.floorVertices, nullptr);
}

TEST(WorldProp, BuildNumbersAndCopy) {
  CWorldProp world;
  ASSERT_EQ(world.WPInitialise(), 1);
  std::strcpy(world.further, "3");
  world.WPSetBuildNumbers(1, 0, 4, 480, -1);
  EXPECT_STREQ(world.release, "1");
  EXPECT_STREQ(world.build, "480");
  EXPECT_STREQ(world.further, "3");
  world.WPSetBuildNumbers(1, 0, 4, 480, 7);
  EXPECT_STREQ(world.further, "7");

  CWorldProp from;
  from.WPInitialise();
  std::strcpy(from.name, "Town");
  from.fogColor = 0x112233;
  tagMarkerItem m;
  from.markers->MLInitMarker(&m);
  for (int i = 0; i < 3; ++i) {
    m.indexNumber = i;
    from.markers->MLAddMarker(&m);
  }
  world.markers->MLAddMarker(&m);
  world.WPCopyFrom(&from);
  EXPECT_STREQ(world.name, "Town");
  EXPECT_EQ(world.fogColor, 0x112233);
  int count = 0;
  tagMarkerItem* each = nullptr;
  for (int more = world.markers->MLSelectFirstMarker(&each); more;
       more = world.markers->MLSelectNextMarker(&each))
    ++count;
  EXPECT_EQ(count, 3);
  EXPECT_NE(world.markers, from.markers);
}

