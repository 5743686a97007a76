// Joining a new room to the world: the list of walls of other rooms that the room wizard may join
// the new room to, the wizard's answer applied (a room hung on the door, the door joined straight
// to a wall that lines up with it, or a join room built between the two), and the finish of the
// join from the room links that the display record keeps (joinsteps.cpp builds the steps).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "corekit/footprint.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "corekit/vectormath.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "platform/sys/paths.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "texts.h"
#include "wallgeometry.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

enum { kIdText = 32, kLineText = RU_MAX_PATH + 1 };
constexpr int kThreeRoomJoin = 2;  // [JEN] of a join room still waiting for its steps

bool StartsWith(const char* line, const char* tag) { return std::strncmp(line, tag, std::strlen(tag)) == 0; }

void CutLineEnd(char* line) {
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

// The room with id roomId and its item itemId.
bool FindRoomItem(CRWorld& world, int roomId, int itemId, CRSector*& room, CRItem*& item) {
  return world.WOFindRoom(roomId, &room) && room->SEFindItem(itemId, &item);
}

D3DVECTOR Level(const D3DVECTOR& v) { return {v.x, 0.0f, v.z}; }

// Two horizontal directions on one line: a zero vector (the points coincide) lies on any line.
bool Parallel(const D3DVECTOR& a, const D3DVECTOR& b) {
  if (whwall::Length(a) == 0.0f || whwall::Length(b) == 0.0f) return true;
  return RUIsParallelVectorAPPROX(&a, &b) != 0;
}

}  // namespace

// ------------------------------------------------------------------------------- the wall list

int CRWorld::WOWriteWallList(CItemProp* record, char* path) {
  if (!record || !path) return 0;
  // The caller's file, or a new temporary one.
  const bool named = path[0] != '\0';
  if (!named && !RSGetTempName(path)) return 0;
  const std::string name = path;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(platform::sys::NativePath(path).c_str(), "w"), &std::fclose);
  int listed = 0;
  CRSector* home = nullptr;
  CRItem* wall = nullptr;
  if (file && WOFindRoom(record->roomIndex, &home) && home->SEFindItem(record->itemIndex, &wall)) {
    for (CRSector* room = m_firstRoom; room; room = room->next) {
      if (room->id == record->roomIndex) continue;
      for (CRItem* other = room->items; other; other = other->next) {
        if (!other->ITIsWall()) continue;
        if (WOWallsMeet(wall, other) || room->SEFacesWall(record, other)) listed += room->SEWriteWallLines(file.get(), other);
      }
    }
  }
  const bool opened = file != nullptr;
  const bool written = opened && std::fflush(file.get()) == 0 && !std::ferror(file.get());
  file.reset();
  if (!listed || !written) {
    // A file that could not be opened is not ours to delete, unless it was made here.
    if (opened || !named) std::remove(platform::sys::NativePath(name.c_str()).c_str());
    if (!named) path[0] = '\0';
    return 0;
  }
  m_wallLists.push_back(name);
  return 1;
}

int CRWorld::WOIsOwnWallList(const char* path) {
  if (!path || !path[0]) return 0;
  return std::find(m_wallLists.begin(), m_wallLists.end(), path) != m_wallLists.end() ? 1 : 0;
}

int CRWorld::WODeleteWallList(const char* path) {
  if (!WOIsOwnWallList(path)) return 0;
  std::remove(platform::sys::NativePath(path).c_str());
  std::erase(m_wallLists, std::string(path));
  return 1;
}

int CRWorld::WOReadWallChoice(const char* path, int index, CRSector** room, CRItem** wall) {
  if (!path || !room || !wall) return 0;
  *room = nullptr;
  *wall = nullptr;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(platform::sys::NativePath(path).c_str(), "r"), &std::fclose);
  if (!file) return 0;
  char line[kLineText + 2];
  char roomText[kIdText + 1] = "", wallText[kIdText + 1] = "";
  int block = -1;
  bool found = false;
  while (!found && std::fgets(line, sizeof line, file.get())) {
    CutLineEnd(line);
    if (StartsWith(line, "[SEC]")) {
      ++block;
      roomText[0] = wallText[0] = '\0';
    } else if (StartsWith(line, "[SID]")) {
      RUExtractField("[SID]", line, roomText, kIdText);
    } else if (StartsWith(line, "[WID]")) {
      RUExtractField("[WID]", line, wallText, kIdText);
    } else if (StartsWith(line, "[WAL]") && block == index) {
      found = true;
    }
  }
  int roomId = 0, wallId = 0;
  if (!found || !RUSafeATOI(roomText, &roomId) || !RUSafeATOI(wallText, &wallId)) return 0;
  CRSector* chosen = nullptr;
  CRItem* item = nullptr;
  if (!FindRoomItem(*this, roomId, wallId, chosen, item)) return 0;
  *room = chosen;
  *wall = item;
  return 1;
}

// ------------------------------------------------------------------------------------ geometry

int CRWorld::WOWallsAlign(CRItem* a, CRItem* b) {
  if (!a || !b) return 0;
  const D3DVECTOR runA = Level(a->pose.front), runB = Level(b->pose.front);
  const D3DVECTOR between = Level({b->pose.position.x - a->pose.position.x, 0.0f, b->pose.position.z - a->pose.position.z});
  if (!Parallel(runA, runB) || !Parallel(between, runA)) return 0;
  const D3DVECTOR a1 = whwall::Start(*a), a2 = whwall::End(*a), b1 = whwall::Start(*b), b2 = whwall::End(*b);
  return RUIsCoExtensive(&a1, &a2, &b1, &b2) ? 1 : 0;
}

int CRWorld::WOWallsMeet(CRItem* a, CRItem* b) {
  if (!a || !b) return 0;
  if (whwall::Bottom(*a) > whwall::Top(*b) || whwall::Bottom(*b) > whwall::Top(*a)) return 0;
  return WOWallsAlign(a, b);
}

int CRWorld::WOMakeJoinOutline(CRFootPrint** outline, CRItem* door, CRItem* wall) {
  if (!outline || !door || !wall) return 0;
  const float bottom = std::max(whwall::Bottom(*door), whwall::Bottom(*wall));
  const float top = std::min(whwall::Top(*door), whwall::Top(*wall));
  auto made = std::make_unique<CRFootPrint>();
  made->FPInitialise();
  // The join room's first wall lies on the door: the room builder opens its first wall towards
  // the room it hangs on. Its third wall lies on the chosen wall.
  const D3DVECTOR corners[] = {whwall::End(*door), whwall::Start(*door), whwall::End(*wall), whwall::Start(*wall)};
  for (const D3DVECTOR& corner : corners)
    if (!made->FPAddVertex(corner.x, bottom, corner.z)) return 0;
  made->FPSet3DBoxFromVertices();
  made->FPSetClearance(top, bottom);
  *outline = made.release();
  return 1;
}

int CRWorld::WOSetJoinOutline(CRoomProp* record, CRFootPrint* outline) {
  if (!record || !outline) return 0;
  CRGenList* vertices = nullptr;
  if (!WOVertexListFromFootprint(outline, &vertices)) return 0;
  record->RPTerminate();  // frees the outline it had
  record->floorVertices = vertices;
  record->ownFloor = 1;
  float top = 0.0f, bottom = 0.0f;
  outline->FPGetClearance(&top, &bottom);
  record->wallHeight = top - bottom;
  D3DVECTOR* first = nullptr;
  if (vertices->GLFirst(&first)) record->position.y = first->y;
  return 1;
}

// --------------------------------------------------------------------------------- the answer

int CRWorld::WOJoinRoom(CRoomProp* record) {
  if (!record) return 0;
  CRSector *chosen = nullptr, *parent = nullptr;
  CRItem *wall = nullptr, *door = nullptr;
  if (!WOReadWallChoice(record->joinFile, record->joinIndex, &chosen, &wall)) return 0;
  if (!FindRoomItem(*this, record->parentRoom, record->parentDoor, parent, door)) return 0;
  CRDisplay* display = WHState().display;
  if (WOWallsAlign(wall, door)) {
    // The two rooms meet: the door room takes the doors' settings and the steps join them directly.
    parent->stepKind = record->adt;
    WHCopyText(parent->doorStatements, record->doorStatements);
    WHCopyText(parent->doorTexture, record->doorTexture);
    if (display) display->RDStoreOldSectorIDs(parent->id, door->index, chosen->id, wall->index);
    return 1;
  }
  // A join room is built only to a wall that faces the door across a gap: to any other (one on
  // the door's own line, which an old or foreign list may name) it would have no floor.
  CItemProp doorRecord;
  doorRecord.IPInitialise();
  if (!door->ITFillRecord(&doorRecord) || !chosen->SEFacesWall(&doorRecord, wall)) return 0;
  CRFootPrint* made = nullptr;
  if (!WOMakeJoinOutline(&made, door, wall)) return 0;
  const std::unique_ptr<CRFootPrint> outline(made);
  if (!WOSetJoinOutline(record, outline.get())) return 0;
  if (display) display->RDStoreJoinSectorIDs(chosen->id, wall->index);
  return WOAddRoom(record);
}

int CRWorld::WOFinishJoin(CRSector** room) {
  const CRDisplay* display = WHState().display;
  if (!room || !display) return 0;
  *room = nullptr;
  int ids[4] = {};
  if (display->RDRetrieveNewSectorIDs(&ids[0], &ids[1], &ids[2], &ids[3])) {
    CRSector *parent = nullptr, *added = nullptr;
    CRItem *door = nullptr, *joining = nullptr;
    if (!FindRoomItem(*this, ids[0], ids[1], parent, door) || !FindRoomItem(*this, ids[2], ids[3], added, joining))
      return 0;
    int wallIds[2] = {};
    int done = 0;
    if (added->joinState == kThreeRoomJoin && display->RDRetrieveJoinSectorIDs(&wallIds[0], &wallIds[1])) {
      CRSector* chosen = nullptr;
      CRItem* wall = nullptr;
      if (!FindRoomItem(*this, wallIds[0], wallIds[1], chosen, wall)) return 0;
      added->SEClearJoinKind();
      done = WOStepsThreeRooms(parent, door, added, joining, chosen, wall);
    } else {
      done = WOStepsTwoRooms(parent, door, added, joining);
    }
    if (done) *room = added;
    return done;
  }
  if (display->RDRetrieveOldSectorIDs(&ids[0], &ids[1], &ids[2], &ids[3])) {
    CRSector *doorRoom = nullptr, *wallRoom = nullptr;
    CRItem *door = nullptr, *wall = nullptr;
    if (!FindRoomItem(*this, ids[0], ids[1], doorRoom, door) || !FindRoomItem(*this, ids[2], ids[3], wallRoom, wall))
      return 0;
    const int done = WOStepsDirect(doorRoom, door, wallRoom, wall);
    wallRoom->gatherFolder[0] = '\0';
    *room = wallRoom;
    return done;
  }
  return 0;
}
