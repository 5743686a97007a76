// Room geometry: a room's frame in the scene, its outline, floor footprint and bounds, and for a
// new room its wall panels, floor and ceiling made as ordinary items (so that a saved world holds
// them), joined to the room it hangs on. Rooms read from a world file bring their architecture
// items along; only the outline, the footprints and the bounds are derived again.
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/errorids.h"
#include "corekit/footprint.h"
#include "corekit/panels.h"
#include "corekit/sound.h"
#include "corekit/talvoinfo.h"
#include "corekit/vectormath.h"
#include "doorbound.h"
#include "engine.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordsin.h"
#include "report.h"
#include "texts.h"
#include "wizrequests.h"
#include "worldnames.h"
#include "viewkit/viewkit.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/recordrules.h"
#include "worldhost/sector.h"
#include "worldhost/surfaces.h"
#include "worldhost/world.h"

using namespace corekit::enginemsg;

namespace {

enum { kWallString = 2, kFloorString = 3, kCeilingString = 4 };
enum { kJoinBelow = 2, kJoinAbove = 3 };
enum { kOpeningHidden = 1 };  // [TUV] of a floor or ceiling that opens into the next room
constexpr D3DVECTOR kOutsideOffset{-291.7f, 0.0f, -315.2f};

D3DVECTOR Plus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DVECTOR Minus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

std::string TableString(int id) {
  char text[RU_MAX_PATH + 1] = "";
  RULoadString(id, text, sizeof text);
  return text;
}

// An architecture item's record: kind, place, vectors, name, size 1 and the room's zones.
void ArchitectureRecord(CItemProp* record, const CRSector& room, int kind, const D3DVECTOR& at,
                        const D3DVECTOR& front, const D3DVECTOR& up, const std::string& name) {
  record->IPInitialise();
  record->shapeType = kind;
  record->roomIndex = room.id;
  record->position = at;
  record->forward = front;
  record->up = up;
  record->scale = 1.0f;
  WHCopyText(record->title, name.c_str());
  WHCopyText(record->dimensions, room.zoneList);
}

// The room's look for one surface, into an item record.
void SurfaceToRecord(const CRSector& room, int surface, CItemProp* record) {
  CRCompText text;
  text.CTInitialise();
  RAPRoomToTexture(&room.look, &text, surface);
  RAPTextureToItemRecord(&text, record);
  // A floor or ceiling has no panel shape of its own: it takes a plain panel's, never whatever the
  // memory held.
  CRCompPanel panel;
  panel.CPInitialise();
  RAPRoomToPanel(&room.look, &panel, surface);
  RAPPanelToItemRecord(&panel, record);
}

// The room's heading: the angle of its direction about the up axis.
float Heading(const D3DVECTOR& direction) {
  double angle = 0.0;
  RUGetRotationalAngle(direction.z, direction.x, &angle);
  return static_cast<float>(angle);
}

}  // namespace

int CRSector::SEAddToScene(int scene, CRFootPrint* outline) {
  sceneFrame = scene;
  if (!WHDriver().VVAddFrameAndMeshBuilder(scene, &roomFrame, &roomMesh, position.x, position.y, position.z))
    return 0;
  if (!SEApplyOrientation()) return 0;
  if (!SEBuild(id == -1 ? 1 : 0, outline)) return 0;
  WHSetInfoType(0);
  return 1;
}

int CRSector::SEBuild(int isNew, CRFootPrint* outline) {
  SESetOutsidePoint(kOutsideOffset.x, kOutsideOffset.y, kOutsideOffset.z);
  if (!(outline ? SEBuildOutlined(isNew, outline) : SEBuildRegular(isNew))) return 0;
  if (!SESetCeiling(isNew, look.sky) || !SEAddFloor(isNew)) return 0;
  floorFootprint->FPSetAllEdgeResist(0);
  return SEJoinParent(isNew);
}

int CRSector::SEAddWallPanel(const D3DVECTOR corners[4]) {
  CRCompText text;
  text.CTInitialise();
  RAPRoomToTexture(&look, &text, RAP_SURFACE_WALL);
  CRCompPanel panel;
  panel.CPInitialise();
  RAPRoomToPanel(&look, &panel, RAP_SURFACE_WALL);
  return SEAddWallPanelLike(&text, &panel, corners);
}

int CRSector::SEAddWallPanelLike(CRCompText* texture, CRCompPanel* panel, const D3DVECTOR corners[4]) {
  CRWorld* world = WHState().world;
  if (roomMesh == -1 || !world) {
    WHSetInfoMessage(kMsgNoMeshBuilder);
    return 0;
  }
  // corners: bottom start, top start, bottom end, top end.
  CItemProp record;
  char name[RU_MAX_PATH + 1];
  std::snprintf(name, sizeof name, "[%s] %s %d", this->name, TableString(kWallString).c_str(), wallCounter++);
  SEWrittenChanged();  // [WLN]
  ArchitectureRecord(&record, *this, IT_KIND_WALL, corners[0], Minus(corners[2], corners[0]),
                     Minus(corners[1], corners[0]), name);
  RAPTextureToItemRecord(texture, &record);
  RAPPanelToItemRecord(panel, &record);
  WHCopyText(record.collisionSound, hitSound);
  return world->WOAddItem(this, &record);
}

int CRSector::SEBuildRegular(int isNew) {
  SEResetBox();
  const int n = sides;
  const float L = sideLength;
  const float angle = Heading(direction);
  D3DVECTOR p = position, previous{0, 0, 0}, offset{0, 0, 0};
  floorOutline->FPDeleteAllEdges();
  floorFootprint->FPDeleteAllEdges();
  bool failed = false;
  for (int i = 0; i < n && !failed; ++i) {
    p = Plus(p, previous);
    const double a = 2.0 * std::numbers::pi * i / n;
    const D3DVECTOR r{static_cast<float>(std::cos(a) * -L), 0.0f, static_cast<float>(std::sin(a) * L)};
    if (!floorOutline->FPAddVertex(&offset)) failed = true;
    offset = Plus(offset, r);
    D3DVECTOR e;
    RUVectorRotate(&e, &r, &up, angle);
    const D3DVECTOR top{0.0f, height, 0.0f};
    const D3DVECTOR corners[4] = {p, Plus(p, top), Plus(p, e), Plus(Plus(p, e), top)};
    if (isNew && !SEAddWallPanel(corners)) failed = true;
    SEExtendBox(&corners[1]);
    SEExtendBox(&corners[0]);
    if (!floorFootprint->FPAddVertex(&corners[0])) failed = true;
    previous = e;
  }
  SECloseBox();
  floorFootprint->FPUpdateEdgeLineEquations();
  return failed ? 0 : 1;
}

int CRSector::SEBuildOutlined(int isNew, CRFootPrint* outline) {
  SEResetBox();
  floorOutline->FPDeleteAllEdges();
  floorFootprint->FPDeleteAllEdges();
  if (!outline->FPSelectFirstEdge()) return 0;
  do {
    D3DVECTOR from{}, to{};
    outline->FPGetEdgeFromVector(&from);
    outline->FPGetEdgeToVector(&to);
    if (!floorOutline->FPAddVertex(&from)) return 0;
    const D3DVECTOR e = Minus(to, from);
    const D3DVECTOR top{0.0f, height, 0.0f};
    const D3DVECTOR corners[4] = {from, Plus(from, top), Plus(from, e), Plus(Plus(from, e), top)};
    if (isNew && !SEAddWallPanel(corners)) return 0;
    SEExtendBox(&corners[1]);
    SEExtendBox(&corners[0]);
    if (!floorFootprint->FPAddVertex(&corners[0])) return 0;
  } while (outline->FPSelectNextEdgeNoWrap());
  SECloseBox();
  // The outline drawn as floor and ceiling holds room coordinates.
  const D3DVECTOR back{-position.x, -position.y, -position.z};
  floorOutline->FPTranslate(&back);
  floorOutline->FPRotateHorizontal(-Heading(direction));
  floorFootprint->FPUpdateEdgeLineEquations();
  return 1;
}

int CRSector::SEAddFloor(int isNew) {
  if (!isNew) return 1;
  CRWorld* world = WHState().world;
  if (roomMesh == -1 || !world) {
    WHSetInfoMessage(kMsgNoMeshBuilder);
    return 0;
  }
  CItemProp record;
  ArchitectureRecord(&record, *this, IT_KIND_FLOOR, position, direction, up,
                     "[" + std::string(name) + "] " + TableString(kFloorString));
  SurfaceToRecord(*this, RAP_SURFACE_FLOOR, &record);
  return world->WOAddItem(this, &record);
}

int CRSector::SESetCeiling(int isNew, int sky) {
  CRWorld* world = WHState().world;
  if (roomMesh == -1 || !world) {
    WHSetInfoMessage(kMsgNoMeshBuilder);
    return 0;
  }
  CItemProp record;
  if (isNew) {
    ArchitectureRecord(&record, *this, IT_KIND_CEILING, {position.x, boundsMax.y, position.z}, direction, up,
                       "[" + std::string(name) + "] " + TableString(kCeilingString));
  } else {
    CRSector* held = nullptr;
    CRItem* ceiling = nullptr;
    if (!world->WOFindRoom(id, &held) || held != this || !SEFindCeiling(&ceiling)) return 1;
    record.IPInitialise();
    ceiling->ITFillRecord(&record);
  }
  SurfaceToRecord(*this, RAP_SURFACE_CEILING, &record);
  record.function = sky == 1 ? IT_FUNCTION_ALWAYS_SHOWN : -1;
  if (isNew) return world->WOAddItem(this, &record);
  // An existing ceiling takes the changed record in place, as any item a record replaces: only
  // where the world's file can take it, and the old one stays otherwise.
  return RAPPutItemFromRecord(&record) == 1 ? 1 : 0;
}

int CRSector::SEJoinParent(int isNew) {
  CRWorld* world = WHState().world;
  if (!isNew || !world) return 1;
  CRSector* parent = nullptr;
  if (!world->WOFindRoom(parentRoom, &parent)) return 1;
  CRItem* door = nullptr;
  if (!parent->SEFindItem(parentDoor, &door) || !door) return 0;
  CRItem* joining = nullptr;
  if (joinKind == kJoinBelow) {
    parent->floorOpening = 1;
    ceilingOpening = 1;
    SEFindCeiling(&joining);
  } else if (joinKind == kJoinAbove) {
    parent->ceilingOpening = 1;
    floorOpening = 1;
    SEFindItemOfKind(IT_KIND_FLOOR, &joining);
  } else {
    SEFindItemOfKind(IT_KIND_WALL, &joining);
  }
  if (!joining) return 0;
  // The openings' states ([FJG] [CJG]) of both rooms.
  parent->SEWrittenChanged();
  SEWrittenChanged();
  world->WONewRoomId(this);
  SEStampItems();
  joining->ITSetWallOutline(parent->id, parent->floorFootprint.get());
  door->ITSetWallOutline(id, floorFootprint.get());
  // A floor or ceiling that became the opening is no longer drawn (a wall's doorway shows through
  // its outline).
  for (CRItem* opening : {joining, door}) {
    if (opening->kind != IT_KIND_FLOOR && opening->kind != IT_KIND_CEILING) continue;
    opening->face.tuv = kOpeningHidden;
    opening->ITWrittenChanged();
    opening->ITRemoveFrame(opening->parentFrameId);
  }
  if (CRDisplay* display = WHState().display) display->RDStoreNewSectorIDs(parent->id, door->index, id, joining->index);
  return 1;
}

// ------------------------------------------------------------------------------ the world's side

int CRWorld::WOAddRoom(CRoomProp* record) {
  if (!record) return 0;
  const WHWeighedWhole whole;  // the room and its architecture, by whoever brings the room in
  // The room's own block; each of its walls, floor and ceiling is weighed as it is made.
  if (!WOMayHold(nullptr, 0, 0)) return 0;
  auto room = std::make_unique<CRSector>();
  if (!room->SESetDefaults(sceneFrame) || !room->SECreateFootprints() || !room->SESetFromRecord(record)) return 0;
  if (record->pit == kJoinBelow && room->id == -1) room->position.y -= record->wallHeight;
  char worldFile[RU_MAX_PATH + 1];
  const CRDisplay* display = WHState().display;
  if (display && display->RDGetRWQFile(worldFile, sizeof worldFile) && WHIsNamedWorld(worldFile))
    room->SEExpandPathTokensFor(worldFile);
  if (readBuild != -1) room->SEUpgradeTiling(readBuild);
  std::unique_ptr<CRFootPrint> outline;
  if (record->ownFloor) {
    CRFootPrint* made = nullptr;
    if (!WOFootprintFromVertexList(record->floorVertices, &made)) {
      WHSetInfoMessage(kMsgBadRoom, ("The room \"" + std::string(record->name) +
                                     "\" has a floor outline of its own ([CUF] 1) without its corners.").c_str());
      return 0;
    }
    outline.reset(made);
  }
  // The room is in the list while its architecture is built, so that its items find it.
  CRSector* added = room.get();
  if (!added->SEAddToScene(sceneFrame, outline.get())) {
    added->SERemoveFromScene(sceneFrame);
    return 0;
  }
  WOAddRoomToList(room.release());
  record->roomIndex = added->id;
  if (!WHState().currentRoom) WHState().currentRoom = added;
  return 1;
}

int CRWorld::WOUpdateRoom(CRoomProp* record) {
  CRSector* room = nullptr;
  if (!record || !WOFindRoom(record->roomIndex, &room)) return 0;
  const WHWeighedWhole whole;
  // The room takes only what its next load takes: anything else is refused with its cause.
  if (const std::string fault = WHRoomRecordFault(*record); !fault.empty()) {
    WHSetInfoMessage(kMsgBadRoom, (WHRoomNamed(*record) + ": " + fault).c_str());
    return 0;
  }
  // The room as it stands, with its walls' zones: what an answer its world's file cannot take
  // leaves (the walls stay in the room until the answer is taken or refused).
  CRoomProp before;
  before.RPInitialise();
  room->SEFillRecord(&before);
  std::vector<std::pair<CRItem*, std::string>> zonesBefore;
  for (CRItem* item = room->items; item; item = item->next)
    if (item->ITIsArchitecture()) zonesBefore.emplace_back(item, item->zoneList);
  // What the room keeps from its build stays: a load builds it again from its walls.
  if (!room->SEKeepBuiltIn(record) || !room->SESetFromRecord(record)) return 0;
  if (record->bon) room->SESetArchitectureZones(room->zoneList);
  // The ceiling takes the room's ceiling settings, and the world's file is weighed with both: where
  // it cannot take them, the room and its ceiling go back to what they were.
  const bool ceiling = record->ceilingJoin != 1;
  int result = ceiling ? room->SESetCeiling(0, room->look.sky) : 1;
  if (result && !WHWorldFitsItsFile()) result = 0;
  if (!result && WHGetInfoMessage() == kMsgWorldFull) {
    char cause[CTalvoInfo::kMostComment + 1] = "";
    if (const CTalvoInfo* info = WHState().info) info->RIGetComment(cause);
    room->SESetFromRecord(&before);
    for (const auto& [item, zones] : zonesBefore) {
      WHCopyText(item->zoneList, zones.c_str());
      item->ITWrittenChanged();
    }
    if (ceiling) room->SESetCeiling(0, room->look.sky);
    WHSetInfoMessage(kMsgWorldFull, cause);  // the refusal, not what putting the ceiling back said
    return 0;
  }
  // What an answer that stays brings besides: the openings' states (which a file writes as 1 or 2,
  // no longer than what they replace), the room's sounds and its icons.
  room->SEApplyJoins(record);
  if (CRSound* sound = WHState().sound) sound->SOLoadBackgroundList(room->backgroundSounds, room->soundChance);
  if (room->gatherFolder[0]) WIZGatherIcons(room->gatherFolder, room->id);
  return result;
}
