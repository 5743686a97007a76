#include "records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "corekit/markers.h"
#include "corekit/texthelp.h"
#include "layout.h"
#include "recordkit/tagfile.h"

namespace {

using wmlayout::kDoorFrom;
using wmlayout::kDoorHeight;
using wmlayout::kDoorTo;
using wmlayout::kSide;
constexpr int kFirstWallId = 10;      // architecture items; icons and shapes from 100 up

std::string InWorld(const char* file) { return std::string("?TALVORWQDIR?\\") + file; }

void Copy(char* field, const std::string& text) { RUSafeStrncpy(field, text.c_str(), RK_TEXT - 1); }

struct RoomPlan {
  int id;
  const char* name;
  D3DVECTOR position;
  float height;
  const char* wall;
  const char* floor;
  const char* ceiling;  // the sky's stem for a room under the sky
  int sky;
  int doorWall;         // the wall (0 to 3) that holds the doorway to the parent, -1 none
  int parent;           // [PSX]
  std::vector<int> childDoorWalls;  // walls that lead to rooms joined to this one
};

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

class WorldWriter {
 public:
  explicit WorldWriter(FILE* file) : file_(file) {}

  bool Room(const RoomPlan& plan, int parentDoor) {
    CRoomProp room;
    room.RPInitialise();
    room.roomIndex = plan.id;
    RUSafeStrncpy(room.name, plan.name, RK_ROOMNAME - 1);
    room.position = plan.position;
    room.walls = 4;
    room.wallLength = kSide;
    room.wallHeight = plan.height;
    Copy(room.wallTexture, InWorld(plan.wall));
    Copy(room.floorTexture, InWorld(plan.floor));
    Copy(room.ceilingTexture, InWorld(plan.ceiling));
    Copy(room.hitSound, InWorld("bump.wav"));
    Copy(room.moveSound, InWorld("step.wav"));
    room.sky = plan.sky;
    room.parentRoom = plan.parent;
    room.parentDoor = parentDoor;
    room.pit = plan.parent < 0 ? -1 : 1;  // joined through a wall
    std::snprintf(room.dimensions, sizeof room.dimensions, "%d", 1);
    room.nextItemNumber = nextId_;
    return FFWriteRoomProp(file_, &room) == 1;
  }

  // The room's four walls (a doorway wall in four pieces: two sides, the lintel and the opening,
  // which shows nothing), its floor and its ceiling, as the room builder lays a regular room out.
  bool Architecture(const RoomPlan& plan, std::vector<int>* doorIds) {
    const float L = kSide;
    const D3DVECTOR sides[4] = {{-L, 0, 0}, {0, 0, L}, {L, 0, 0}, {0, 0, -L}};
    D3DVECTOR start = plan.position;
    int counter = 1;
    for (int i = 0; i < 4; ++i) {
      const D3DVECTOR e = sides[i];
      const D3DVECTOR unit{e.x / L, e.y / L, e.z / L};
      unit_ = unit;
      const bool door = i == plan.doorWall || std::find(plan.childDoorWalls.begin(), plan.childDoorWalls.end(), i) !=
                                                  plan.childDoorWalls.end();
      auto at = [&](float along, float up) {
        return D3DVECTOR{start.x + unit.x * along, start.y + up, start.z + unit.z * along};
      };
      // Two rooms that meet share the plane of that wall; the parent room's wall, seen from both
      // sides, shows there, and the joined room's pieces are left bare so that the two never
      // fight over the same pixels.
      const bool shown = i != plan.doorWall;
      if (!door) {
        if (!Wall(plan, counter++, at(0, 0), L, 0, plan.height, true)) return false;
      } else {
        if (!Wall(plan, counter++, at(0, 0), kDoorFrom, 0, plan.height, shown) ||
            !Wall(plan, counter++, at(kDoorTo, 0), L - kDoorTo, 0, plan.height, shown) ||
            !Wall(plan, counter++, at(kDoorFrom, kDoorHeight), kDoorTo - kDoorFrom, kDoorHeight, plan.height, shown))
          return false;
        doorIds->push_back(nextId_);
        if (!Wall(plan, counter++, at(kDoorFrom, 0), kDoorTo - kDoorFrom, 0, kDoorHeight, false)) return false;
      }
      start = {start.x + e.x, start.y + e.y, start.z + e.z};
    }
    CItemProp floor;
    Architecture(&floor, plan, 2, std::string("[") + plan.name + "] Floor");
    floor.position = plan.position;
    Copy(floor.textureFile, InWorld(plan.floor));
    if (!Write(&floor)) return false;
    CItemProp ceiling;
    Architecture(&ceiling, plan, 3, std::string("[") + plan.name + "] Ceiling");
    ceiling.position = {plan.position.x, plan.position.y + plan.height, plan.position.z};
    Copy(ceiling.textureFile, InWorld(plan.ceiling));
    ceiling.function = plan.sky == 1 ? 2 : -1;
    return Write(&ceiling);
  }

  // An icon that opens target, showing picture.
  bool Icon(const RoomPlan& room, const char* title, const char* target, const char* picture, D3DVECTOR at) {
    CItemProp item;
    Item(&item, room, 0, title, at);
    Copy(item.target, target);
    Copy(item.textureFile, InWorld(picture));
    item.scale = 1.2f;
    return Write(&item);
  }

  bool Lamp(const RoomPlan& room, D3DVECTOR at) {
    CItemProp item;
    Item(&item, room, 0, "Lamp", at);
    Copy(item.textureFile, InWorld("lamp.bmp"));
    item.scale = 0.6f;
    item.lightOn = 1;
    item.lightColor = 0x90D8FF;  // colours are 0x00BBGGRR
    item.lightAttenuation = 0.05f;
    return Write(&item);
  }

  bool Shape(const RoomPlan& room, D3DVECTOR at) {
    CItemProp item;
    Item(&item, room, 9, "Totem", at);
    Copy(item.shapeFile, InWorld("totem.rsf"));
    item.scale = 3.0f;
    item.footprintDetail = 1;
    return Write(&item);
  }

  bool Figures(const RoomPlan& room) {
    CItemProp user;
    user.IPInitialise();
    user.IPSetToTheUser(kSide);
    user.roomIndex = room.id;
    user.position = {room.position.x + wmlayout::kStartX, wmlayout::kEyeHeight,
                     room.position.z + wmlayout::kStartZ};
    user.forward = {0.0f, 0.0f, 1.0f};
    CItemProp sidekin;
    sidekin.IPInitialise();
    sidekin.IPSetToSidekin(kSide);
    sidekin.roomIndex = room.id;
    return Write(&user) && Write(&sidekin);
  }

 private:
  void Item(CItemProp* item, const RoomPlan& room, int kind, const std::string& title, D3DVECTOR at) {
    item->IPInitialise();
    item->itemIndex = nextId_++;
    item->roomIndex = room.id;
    item->shapeType = kind;
    Copy(item->title, title);
    item->position = at;
    item->forward = {0.0f, 0.0f, -1.0f};  // facing the hall's entrance
    item->up = {0.0f, 1.0f, 0.0f};
    item->scale = 1.0f;
    Copy(item->selectionSound, InWorld("select.wav"));
    Copy(item->openingSound, InWorld("chime.wav"));
    std::snprintf(item->dimensions, sizeof item->dimensions, "%d", 1);
  }

  void Architecture(CItemProp* item, const RoomPlan& room, int kind, const std::string& title) {
    Item(item, room, kind, title, room.position);
    item->forward = {0.0f, 0.0f, 1.0f};
    item->selectionSound[0] = item->openingSound[0] = '\0';
  }

  // One wall panel from bottom start at, length along the side, height tall; shown or an opening.
  bool Wall(const RoomPlan& room, int counter, D3DVECTOR at, float length, float base, float top, bool shown) {
    CItemProp wall;
    char title[RK_TEXT];
    std::snprintf(title, sizeof title, "[%s] Wall %d", room.name, counter);
    Architecture(&wall, room, 1, title);
    wall.position = at;
    wall.forward = {unit_.x * length, 0.0f, unit_.z * length};
    wall.up = {0.0f, top - base, 0.0f};
    if (shown) Copy(wall.textureFile, InWorld(room.wall));
    Copy(wall.collisionSound, InWorld("bump.wav"));
    wall.tileAcross = std::max(1, static_cast<int>(std::lround(length / 3.0f)));
    wall.tileDown = std::max(1, static_cast<int>(std::lround((top - base) / 3.0f)));
    return Write(&wall);
  }

  bool Write(CItemProp* item) {
    ++written_;
    return FFWriteItemProp(file_, item) == 1;
  }

 public:
  int written_ = 0;  // item blocks so far
  int nextId_ = kFirstWallId;
  D3DVECTOR unit_{};
  FILE* file_;
};

bool WriteWorldBlock(FILE* file, int items) {
  CWorldProp world;
  if (!world.WPInitialise()) return false;
  RUSafeStrncpy(world.name, "Talvo Desktop", RK_TEXT - 1);
  world.WPSetBuildNumbers(1, 0, 0, 480, -1);
  world.itemCount = items;
  Copy(world.userShape, InWorld("user.rsf"));
  Copy(world.sidekinShape, InWorld("mate.rsf"));
  world.sunColor = 0xE0F4FF;  // colours are 0x00BBGGRR: a warm white
  world.sunUpDown = -0.6f;
  world.sunLeftRight = 0.4f;
  world.sunForwardsBackwards = 1.0f;
  world.ambientColor = 0x707070;
  // Fog settings for worlds that switch it on; off here, because fog hides the garden's sky.
  world.fogOn = 0;
  world.fogColor = 0xDCD2C8;
  world.fogStart = 20.0f;
  world.fogClipDistance = 60.0f;
  world.background = 0xD88C5A;  // sky blue
  const struct {
    const char* name;
    int room;
    D3DVECTOR at;
  } markers[] = {{wmlayout::kStartMarker, 1, {wmlayout::kStartX, wmlayout::kEyeHeight, wmlayout::kStartZ}},
                 {"Garden", 3, {6.0f, 1.4f, 2.0f}}};
  int number = 1;
  for (const auto& m : markers) {
    tagMarkerItem marker;
    world.markers->MLInitMarker(&marker);
    RUSafeStrncpy(marker.name, m.name, RU_MAX_MARKERNAME);
    marker.indexNumber = number++;
    marker.room = m.room;
    marker.position = m.at;
    marker.direction = {0.0f, 0.0f, 1.0f};
    marker.up = {0.0f, 1.0f, 0.0f};
    if (!world.markers->MLAddMarker(&marker)) return false;
  }
  return FFWriteWorldProp(file, &world) == 1;
}

// The rooms and their items, into file; the number of item blocks into items.
bool WriteRooms(FILE* file, int* items) {
  RoomPlan hall{1, "Hall", {0, 0, 0}, 4.0f, "wall.bmp", "floor.bmp", "ceiling.bmp", -1, -1, -1, {2, 3}};
  RoomPlan study{2, "Study", {0, 0, 12}, 4.0f, "study.bmp", "floor.bmp", "ceiling.bmp", -1, 0, 1, {}};
  RoomPlan garden{3, "Garden", {12, 0, 0}, 2.5f, "hedge.bmp", "grass.bmp", "sky.bmp", 1, 1, 1, {}};
  WorldWriter writer(file);
  std::vector<int> hallDoors;
  if (!writer.Room(hall, -1) || !writer.Architecture(hall, &hallDoors) || hallDoors.size() != 2 ||
      !writer.Icon(hall, "Home", "~", "home.bmp", {-10.0f, 1.2f, 9.0f}) ||
      !writer.Icon(hall, "Documents", "~/Documents", "documents.bmp", {-2.0f, 1.2f, 9.0f}) ||
      !writer.Icon(hall, "Terminal", "?WINDOWSSYSDIR?\\x-terminal-emulator", "terminal.bmp",
                   {-2.0f, 1.2f, 5.0f}) ||
      !writer.Figures(hall))
    return false;
  std::vector<int> unused;
  writer.nextId_ = kFirstWallId;
  if (!writer.Room(study, hallDoors[0]) || !writer.Architecture(study, &unused) ||
      !writer.Lamp(study, {-6.0f, 3.0f, 18.0f}))
    return false;
  writer.nextId_ = kFirstWallId;
  if (!writer.Room(garden, hallDoors[1]) || !writer.Architecture(garden, &unused) ||
      !writer.Shape(garden, {6.0f, 0.0f, 9.0f}))
    return false;
  *items = writer.written_;
  return true;
}

}  // namespace

bool WMWriteWorld(const std::string& path) {
  // The world block counts the items, so the rooms go to a scratch file first.
  FilePtr rooms(std::tmpfile(), &std::fclose);
  int items = 0;
  if (!rooms || !WriteRooms(rooms.get(), &items) || std::fflush(rooms.get()) != 0) return false;
  FilePtr file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file || !WriteWorldBlock(file.get(), items)) return false;
  std::rewind(rooms.get());
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, rooms.get())) > 0)
    if (std::fwrite(buffer, 1, n, file.get()) != n) return false;
  return std::fflush(file.get()) == 0;
}
