// A small running world for the executor, collision and selection tests: rooms laid side by side
// along x (each 10 x 10, walls 3 high), the user standing in the first, and helpers for items with
// a hand-made box outline. The mock driver draws nothing; the engine state points at this world.
#pragma once

#include <memory>
#include <vector>

#include "corekit/d3dtypes.h"
#include "support/enginescope.h"
#include "support/mockdriver.h"
#include "worldhost/world.h"

class CRItem;
class CRSector;

namespace whtest {

class WorldFixture {
 public:
  explicit WorldFixture(int rooms = 1);
  ~WorldFixture();

  EngineScope& Scope() { return scope; }
  MockDriverSession& Driver() { return driver; }
  CRWorld& World() { return world; }
  CRSector* Room(int index) const { return rooms[index]; }
  CRItem* User() const { return user; }

  // A new item of the room with a square outline from (x0, z0) to (x1, z1), floor to height; solid.
  CRItem* AddBox(CRSector* room, float x0, float z0, float x1, float z1, float height);
  // A shape (".rsf") or mesh (".rav") item of the room standing at (x, z) on the floor, facing
  // front, size large, colliding by mode (IT_COLLISION_...).
  CRItem* AddShape(CRSector* room, const char* file, float x, float z, D3DVECTOR front, float size, int mode);
  // A solid wall from (x0, z0) to (x1, z1) along the floor, 3 high.
  CRItem* AddWall(CRSector* room, float x0, float z0, float x1, float z1);
  // A passable wall across the room at x, from z 0 to 10, leading into room toRoom.
  CRItem* AddDoorway(CRSector* room, float x, int toRoom);
  // Puts the user at floor level at (x, z) facing front.
  void PlaceUser(float x, float z, D3DVECTOR front = {1.0f, 0.0f, 0.0f});
  // Queues a command in the item's input and runs the room once (as the world step does).
  void Run(CRSector* room, CRItem* item, int command, float magnitude, const char* text = "");

 private:
  EngineScope scope;
  MockDriverSession driver;
  CRWorld world;
  std::vector<CRSector*> rooms;
  CRItem* user = nullptr;
};

}  // namespace whtest
