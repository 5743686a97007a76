/*
 * Builds a world in memory, without a file, and points the engine's shared state at it. The
 * constructor lays out the rooms, then makes the user and puts it into the first. The Add helpers
 * finish an item's place and collision outline before the room receives it, and Run then drives it
 * by a queued command. The destructor takes the world apart and clears the world and user
 * pointers.
 */
#include "support/worldfixture.h"

#include "corekit/commandfifo.h"
#include "corekit/filetypes.h"
#include "corekit/footprint.h"
#include "engine.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"

namespace whtest {

namespace {

constexpr float kRoomSide = 10.0f;
constexpr float kUserHalfHeight = 1.4f;

CRItem* NewItem(int rootFrame) {
  auto* item = new CRItem;
  item->ITInitialise(rootFrame);
  item->ITCreateParts();
  return item;
}

}  // namespace

WorldFixture::WorldFixture(int count) {
  world.WOInitialise();
  world.sceneFrame = driver.RootFrame();
  WHState().world = &world;
  for (int i = 0; i < count; ++i) {
    auto* room = new CRSector;
    room->SESetDefaults(driver.RootFrame());
    room->SECreateFootprints();
    room->id = 1000 + i;
    // Room i covers x from 10 * i to 10 * i + 10: room 1 runs from 10 to 20 and shares the edge at
    // x = 10 with room 0.
    room->position = {kRoomSide * i, 0.0f, 0.0f};
    const float x0 = kRoomSide * i, x1 = x0 + kRoomSide;
    for (const D3DVECTOR& v : {D3DVECTOR{x0, 0, 0}, D3DVECTOR{x1, 0, 0}, D3DVECTOR{x1, 0, kRoomSide},
                               D3DVECTOR{x0, 0, kRoomSide}})
      room->floorFootprint->FPAddVertex(&v);
    room->floorFootprint->FPUpdateVertexDependencies();
    // The rooms start at x = 0 and z = 0 and grow upwards, so this point is outside them whatever
    // their count.
    room->SESetOutsidePoint(-291.7f, 0.0f, -315.2f);
    room->SEResetBox();
    for (const D3DVECTOR& v : {D3DVECTOR{x0, -0.1f, -0.1f}, D3DVECTOR{x1, 5.0f, kRoomSide + 0.1f}})
      room->SEExtendBox(&v);
    room->SECloseBox();
    world.WOAddRoomToList(room);
    rooms.push_back(room);
  }
  user = NewItem(driver.RootFrame());
  user->ITSetToTheUser("");
  WHState().user = user;
  // Needs a count of at least 1, since front() of an empty vector is undefined.
  WHState().currentRoom = rooms.front();
  rooms.front()->SEAdoptItem(user);
  PlaceUser(2.0f, 5.0f);
}

WorldFixture::~WorldFixture() {
  // A test may have moved the user on, so each room is asked. The user has to leave its room
  // before the rooms are deleted, because it is deleted separately below.
  for (CRSector* room : rooms)
    if (room->SEHoldsItem(user)) room->SEDetachItem(user);
  world.WODeleteAllRooms();
  delete user;
  WHState().world = nullptr;
  WHState().user = nullptr;
}

void WorldFixture::PlaceUser(float x, float z, D3DVECTOR front) {
  user->ITSetPosition(x, kUserHalfHeight, z);
  const D3DVECTOR up{0.0f, 1.0f, 0.0f};
  user->ITSetDirection(&front, &up);
  // The outline of the former place is cleared before a new one is made for this position and
  // direction.
  user->footprint->FPDeleteAllEdges();
  user->ITUpdateFootprint(nullptr);
}

CRItem* WorldFixture::AddBox(CRSector* room, float x0, float z0, float x1, float z1, float height) {
  CRItem* item = NewItem(driver.RootFrame());
  item->kind = IT_KIND_SHAPE;
  item->collisionMode = IT_COLLISION_OUTLINE;
  // The position is the middle of the box while the outline keeps the corners as given: corners
  // (2, 3) and (4, 7) put the item at (3, 0, 5).
  item->ITSetPosition((x0 + x1) / 2, 0.0f, (z0 + z1) / 2);
  CRFootPrint* fp = item->footprint.get();
  for (const D3DVECTOR& v : {D3DVECTOR{x0, 0, z0}, D3DVECTOR{x1, 0, z0}, D3DVECTOR{x1, 0, z1}, D3DVECTOR{x0, 0, z1}})
    fp->FPAddVertex(&v);
  fp->FPUpdateVertexDependencies();
  fp->FPSetAllEdgeResist(1);
  fp->FPSet2DBoxFromVertices();
  fp->FPSetClearance(height, 0.0f);
  fp->plane.inUse = 0;
  room->SEAppendItem(item);
  return item;
}

CRItem* WorldFixture::AddShape(CRSector* room, const char* file, float x, float z, D3DVECTOR front, float size,
                               int mode) {
  CRItem* item = NewItem(driver.RootFrame());
  item->ITSetCurrentShape(file);
  item->collisionMode = mode;
  item->ITSetSize(size);
  item->ITSetPosition(x, 0.0f, z);
  const D3DVECTOR up{0.0f, 1.0f, 0.0f};
  item->ITSetDirection(&front, &up);
  // A mesh file brings its own triangles; a shape file needs its generator prepared, before the
  // outline is updated.
  if (!RUFileHasEnding(file, ".rav")) item->ITPrepareShapeGenerator();
  item->ITUpdateFootprint(nullptr);
  room->SEAppendItem(item);
  return item;
}

CRItem* WorldFixture::AddWall(CRSector* room, float x0, float z0, float x1, float z1) {
  CRItem* wall = NewItem(driver.RootFrame());
  wall->kind = IT_KIND_WALL;
  wall->collisionMode = IT_COLLISION_OUTLINE;
  const D3DVECTOR position{x0, 0.0f, z0}, run{x1 - x0, 0.0f, z1 - z0}, rise{0.0f, 3.0f, 0.0f};
  wall->ITSetPosition(position.x, position.y, position.z);
  // Run and rise are passed at full length, not as unit vectors: a wall from (0, 0) to (0, 10) has
  // the run (0, 0, 10).
  wall->ITSetDirection(&run, &rise);
  wall->ITUpdateFootprint(room->floorFootprint.get());
  room->SEAppendItem(wall);
  return wall;
}

CRItem* WorldFixture::AddDoorway(CRSector* room, float x, int toRoom) {
  CRItem* doorway = AddWall(room, x, 0.0f, x, kRoomSide);
  CRFootPrint* fp = doorway->footprint.get();
  // AddWall makes a solid wall, so the resistance is taken off its edges afterwards; the loop then
  // sets the access on each selected edge in turn.
  fp->FPSetAllEdgeResist(0);
  for (int e = fp->FPSelectFirstEdge(); e; e = fp->FPSelectNextEdgeNoWrap()) {
    fp->FPSetThisEdgeSectorAccess(toRoom);
    fp->FPSetThisEdgeItemAccess(3);
  }
  return doorway;
}

void WorldFixture::Run(CRSector* room, CRItem* item, int command, float magnitude, const char* text) {
  item->inputQueue->FIPushFIFOCommand(command, magnitude, text, 0);
  // This runs the room's items, not just the one given, so commands waiting in others of the room
  // may act as well.
  room->SERunItems(nullptr, 0);
}

}  // namespace whtest
