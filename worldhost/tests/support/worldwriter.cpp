/*
 * Writes a world file front to back: the constructor opens it and writes the world block, and each
 * later call appends its records. A record gets its defaults first, then the caller's function may
 * change it, and only then is it written. Call Close before loading the file, so that buffered
 * records reach it.
 */
#include "support/worldwriter.h"

#include "corekit/texthelp.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
#include "support/enginehome.h"
#include "support/glsession.h"

namespace whtest {

WorldWriter::WorldWriter(const std::filesystem::path& path, const std::function<void(CWorldProp&)>& fillWorld)
    : file_(std::fopen(path.c_str(), "wb"), &std::fclose),
      texture_(WriteFile(path.parent_path() / "grey.bmp", SolidBmp(0x808080))) {
  CWorldProp world;
  world.WPInitialise();
  world.WPSetBuildNumbers(1, 0, 0, 480, -1);
  if (fillWorld) fillWorld(world);
  FFWriteWorldProp(file_.get(), &world);
}

void WorldWriter::Room(const char* name, float side, int walls, const std::function<void(CRoomProp&)>& fillRoom) {
  CRoomProp room;
  room.RPInitialise();
  RUSafeStrncpy(room.name, name, RK_ROOMNAME - 1);
  room.walls = walls;
  room.wallLength = side;
  for (char* texture : {room.wallTexture, room.floorTexture, room.ceilingTexture})
    RUSafeStrncpy(texture, texture_.c_str(), RK_TEXT - 1);
  if (fillRoom) fillRoom(room);
  FFWriteRoomProp(file_.get(), &room);
  CItemProp user;
  user.IPInitialise();
  user.IPSetToTheUser(side);
  user.roomIndex = -1;
  // With the default side of 8 this is (-4, 1.4, 1).
  user.position = {-side / 2, 1.4f, 1.0f};
  user.forward = {0, 0, 1};
  FFWriteItemProp(file_.get(), &user);
}

void WorldWriter::Item(const std::function<void(CItemProp&)>& fill) {
  CItemProp item;
  item.IPInitialise();
  // The numbers run on from 100 across all rooms, so items differ unless fill sets the index
  // itself.
  item.itemIndex = next_++;
  item.roomIndex = -1;
  RUSafeStrncpy(item.title, "Thing", RK_TEXT - 1);
  item.scale = 1.0f;
  item.forward = {0, 0, -1};
  item.up = {0, 1, 0};
  fill(item);
  FFWriteItemProp(file_.get(), &item);
}

}  // namespace whtest
