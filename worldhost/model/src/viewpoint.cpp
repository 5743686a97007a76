#include "worldhost/viewpoint.h"

#include "engine.h"
#include "viewkit/viewkit.h"
#include "worldhost/item.h"
#include "worldhost/location.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr float kEyeLevel = 1.4f;
// The driver's transform gives (x s, y s, depth, w) with s = width / 6.8, undivided: a point's
// pixel lies 6.8 / 2 pixels from the middle for each unit of x / w, whatever the width.
constexpr double kPixelsPerUnit = 6.8 / 2.0;

}  // namespace

int RAPViewRoom(int roomId) {
  WHEngineState& state = WHState();
  CRSector* room = nullptr;
  if (!state.world || !state.user || !state.world->WOFindRoom(roomId, &room) || !room) return 2;
  const float x = (room->boundsMax.x + room->boundsMin.x) / 2.0f;
  const float z = (room->boundsMax.z + room->boundsMin.z) / 2.0f;
  CRItem* user = state.user;
  user->ITSetPosition(x, room->position.y + kEyeLevel, z);
  user->ITSetDirection(&room->direction, &room->up);
  user->ITApplyPosition();
  user->ITApplyOrientation();
  state.currentRoom = room;
  if (state.location) state.location->LOEnterRoom(room, &user->pose.position, &user->pose.front);
  return 1;
}

int RAPRenderFrame() {
  if (!WHHasDriver()) return 2;
  return WHDriver().VVRenderScene() ? 1 : 2;
}

int RAPWorldToView(float x, float y, float z, int width, int height, int* px, int* py) {
  D3DVECTOR world{x, y, z};
  D3DRMVECTOR4D screen{};
  if (!WHHasDriver() || !WHDriver().VVTransform(&screen, &world) || screen.w <= 0) return 2;
  if (px) *px = static_cast<int>(width / 2.0 + kPixelsPerUnit * screen.x / screen.w);
  if (py) *py = static_cast<int>(height / 2.0 - kPixelsPerUnit * screen.y / screen.w);
  return 1;
}
