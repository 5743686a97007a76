// CRSector: copies to and from the room property record, the floor and ceiling joins, path tokens
// and the tiling upgrade of old worlds.
#include <cstring>

#include "corekit/footprint.h"
#include "corekit/pathtokens.h"
#include "corekit/statementnorm.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "engine.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

// A join's state in [FJG] and [CJG], and in the floor's or ceiling's [TUV].
enum { kJoinNone = 0, kJoinClosed = 1, kJoinOpen = 2 };

// One list of fields serves both directions, so saving and loading cannot drift apart. That is why
// theirs is not const, even though a load only reads it.
template <typename A, typename B>
void Copy(A& mine, B& theirs, bool toRecord) {
  if (toRecord)
    theirs = mine;
  else
    mine = theirs;
}

// Taking the arrays by reference keeps their sizes known at the WHCopyText call, and lets the
// room's and the record's text differ in length.
template <std::size_t N, std::size_t M>
void CopyText(char (&mine)[N], char (&theirs)[M], bool toRecord) {
  if (toRecord)
    WHCopyText(theirs, mine);
  else
    WHCopyText(mine, theirs);
}

// One surface's picture, tilings and settings between the room's look and the record's fields.
void CopySurface(tagRoomFace& face, char (&picture)[RK_TEXT], char (&icon)[RK_ICONINDEX],
                 int& tileAcross, CRoomProp::Surface& s, bool toRecord) {
  // Picture, icon and tileAcross come as separate arguments because the record holds them as
  // fields of its own, outside its Surface; the rest, tileDown included, lies in the Surface.
  CopyText(face.picture, picture, toRecord);
  CopyText(face.iconIndex, icon, toRecord);
  Copy(face.tileAcross, tileAcross, toRecord);
  Copy(face.decal, s.decalOrLight, toRecord);
  Copy(face.stream, s.streamInterface, toRecord);
  Copy(face.channel, s.streamChannel, toRecord);
  Copy(face.sampled, s.sampled, toRecord);
  Copy(face.sampledType, s.sampledType, toRecord);
  Copy(face.sampledDirection, s.sampledDirection, toRecord);
  Copy(face.sampledDelay, s.sampledDelay, toRecord);
  Copy(face.sampledDistance, s.sampledDistance, toRecord);
  Copy(face.sampledWidth, s.sampledWidth, toRecord);
  Copy(face.sampledHeight, s.sampledHeight, toRecord);
  Copy(face.tileDown, s.tileDown, toRecord);
  Copy(face.transparency, s.transparency, toRecord);
  Copy(face.transparentColour, s.transparentColor, toRecord);
}

// The fields that go both ways unchanged.
void CopyCommon(CRSector& room, CRoomProp& record, bool toRecord) {
  // A field added to room and record must be listed here, or it is lost both on save and on load.
  // Values that need working out or live outside the room (joins, world light, sky zones,
  // footprint type) are left to the callers. On load, the room also takes over the record's index
  // as its id.
  Copy(room.id, record.roomIndex, toRecord);
  Copy(room.parentRoom, record.parentRoom, toRecord);
  Copy(room.parentDoor, record.parentDoor, toRecord);
  Copy(room.joinKind, record.pit, toRecord);
  CopyText(room.name, record.name, toRecord);
  CopyText(room.gatherFolder, record.folder, toRecord);
  Copy(room.position, record.position, toRecord);
  Copy(room.direction, record.forward, toRecord);
  Copy(room.up, record.up, toRecord);
  Copy(room.pull, record.gravity, toRecord);
  Copy(room.eyeLevel, record.elh, toRecord);
  Copy(room.wallCounter, record.nextItemNumber, toRecord);
  Copy(room.sides, record.walls, toRecord);
  Copy(room.untagged, record.spare, toRecord);
  Copy(room.sideLength, record.wallLength, toRecord);
  Copy(room.height, record.wallHeight, toRecord);
  Copy(room.motionMode, record.movementMode, toRecord);
  Copy(room.look.sky, record.sky, toRecord);
  Copy(room.stepKind, record.adt, toRecord);
  Copy(room.joinState, record.joinMode, toRecord);
  Copy(room.iss, record.iss, toRecord);
  Copy(room.isb, record.isb, toRecord);
  Copy(room.terminalSpeed, record.maxSpeed, toRecord);
  Copy(room.speedFactor, record.friction, toRecord);
  tagRoomFace* faces = room.look.face;
  // The face index and the record's fields must name the same surface in each call; a mix-up would
  // still round-trip unnoticed, but put the wrong picture on screen after loading an existing
  // world.
  CopySurface(faces[RAP_SURFACE_CEILING], record.ceilingTexture, record.ceilingIcon,
              record.ceilingTileAcross, record.ceilingSurface, toRecord);
  CopySurface(faces[RAP_SURFACE_FLOOR], record.floorTexture, record.floorIcon,
              record.floorTileAcross, record.floorSurface, toRecord);
  CopySurface(faces[RAP_SURFACE_WALL], record.wallTexture, record.wallIcon, record.wallTileAcross,
              record.wallSurface, toRecord);
  CopyText(room.doorTexture, record.doorTexture, toRecord);
  CopyText(room.doorStatements, record.doorStatements, toRecord);
  CopyText(room.hitSound, record.hitSound, toRecord);
  CopyText(room.walkSound, record.moveSound, toRecord);
  CopyText(room.backgroundSounds, record.backgroundSound, toRecord);
  Copy(room.soundChance, record.soundDelay, toRecord);
  Copy(room.lwa, record.lwa, toRecord);
  Copy(room.wse, record.wse, toRecord);
  CopyText(room.wsh, record.wsh, toRecord);
  CopyText(room.zoneList, record.dimensions, toRecord);
  tagRoomPanel& panel = room.look.wallPanel;
  Copy(panel.enabled, record.panelEnabled, toRecord);
  Copy(panel.missingFace, record.panelMissingFace, toRecord);
  Copy(panel.profileX, record.panelAcross, toRecord);
  Copy(panel.profileY, record.panelUp, toRecord);
  Copy(panel.profileZ, record.panelDepth, toRecord);
  Copy(panel.multiplier, record.panelMultiplier, toRecord);
  Copy(room.customFloor, record.ownFloor, toRecord);
}

// A join's state for the record: none without an opening, open while the item has a frame.
int JoinState(bool opening, CRSector& room, int kind) {
  if (!opening) return kJoinNone;
  CRItem* item = nullptr;
  // An opening whose item is absent counts as closed, just like an item without a frame.
  return room.SEFindItemOfKind(kind, &item) && item->ITHasFrame() ? kJoinOpen : kJoinClosed;
}

// State 0 leaves the item as it is, its tuv included, and a room without an item of this kind is
// passed over silently.
void ApplyJoin(CRSector& room, int kind, int state) {
  CRItem* item = nullptr;
  if (!room.SEFindItemOfKind(kind, &item)) return;
  if (state == kJoinOpen) {
    item->face.tuv = kJoinOpen;
    // Building the floor or ceiling into the scene is the room builder's; a frame it lacks
    // comes with the next build of the room.
  } else if (state == kJoinClosed) {
    item->face.tuv = kJoinClosed;
    // Only a frame that exists is taken out of the scene, so closing a join that is already closed
    // does no harm.
    if (item->ITHasFrame()) item->ITRemoveFrame(room.sceneFrame);
  }
}

// A texture (list) path: the path, a writable copy under a menu base, and the list's own tokens.
void ExpandTexture(char* path, const char* token, const char* folder) {
  // The token is replaced first, so the two later calls work on the path with the folder already
  // in it.
  RUSubstitute4Variable(path, token, folder);
  RUReMapDeRelativiseANB(path);
  RUDeRelativiseANB(path, token, folder);
}

}  // namespace

int CRSector::SEFillRecord(CRoomProp* record) {
  if (!record) return 0;
  CopyCommon(*this, *record, true);
  CRWorld* world = WHState().world;
  // Refreshed from the world at each save and kept in the room as well; without a world it becomes
  // 0.
  worldDynamicLight = world ? world->WOIsFirstLightDynamic() : 0;
  record->worldDynamicLight = worldDynamicLight;
  WHCopyText(record->bsl, WHState().skyZoneList);
  // Emptied first, so that without a world no list from an earlier use of the record remains.
  record->worldDimensions[0] = '\0';
  if (world) world->WOCollectRoomLists(record->worldDimensions);
  // Joins are worked out from the openings and the items' present frames, not copied from a stored
  // state. With a floor opening, a framed floor item gives 2 and a frameless one 1; without the
  // opening it is 0.
  record->floorJoin = JoinState(floorOpening, *this, IT_KIND_FLOOR);
  record->ceilingJoin = JoinState(ceilingOpening, *this, IT_KIND_CEILING);
  if (floorFootprint) floorFootprint->FPGetType(&record->footprintType);
  return 1;
}

// Joins are not applied here: SEApplyJoins does that separately, since it needs the floor and
// ceiling items to be findable in the room.
int CRSector::SESetFromRecord(const CRoomProp* source) {
  if (!source) return 0;
  // The common copy takes both sides by reference; the record is only read here.
  CRoomProp& record = const_cast<CRoomProp&>(*source);
  // With toRecord false every copy writes to the room's side, which is what keeps the cast above
  // harmless.
  CopyCommon(*this, record, false);
  worldDynamicLight = record.worldDynamicLight;
  // The sky zones belong to the engine, not to this room, so loading any room replaces the list
  // for all of them.
  WHCopyText(WHState().skyZoneList, record.bsl);
  if (floorFootprint) floorFootprint->FPSetType(record.footprintType);
  return 1;
}

// Answers 1 even when the room has neither item; 0 means only that there was no record.
int CRSector::SEApplyJoins(const CRoomProp* record) {
  if (!record) return 0;
  ApplyJoin(*this, IT_KIND_FLOOR, record->floorJoin);
  ApplyJoin(*this, IT_KIND_CEILING, record->ceilingJoin);
  return 1;
}

// Rewrites the room's paths in place. Textures, background sounds and door statements can carry
// tokens inside lists or statements, so they get further passes after the plain substitution; the
// gather folder and the hit and walk sounds need just the one.
int CRSector::SEExpandPathTokens(const char* token, const char* folder) {
  RUSubstitute4Variable(gatherFolder, token, folder);
  for (char* texture : {look.face[RAP_SURFACE_CEILING].picture, look.face[RAP_SURFACE_FLOOR].picture,
                        look.face[RAP_SURFACE_WALL].picture, doorTexture})
    ExpandTexture(texture, token, folder);
  RUSubstitute4Variable(hitSound, token, folder);
  RUSubstitute4Variable(walkSound, token, folder);
  RUSubstitute4Variable(backgroundSounds, token, folder);
  RUDeRelativiseRSL(backgroundSounds, token, folder);
  RUSubstitute4Variable(doorStatements, token, folder);
  RUReMapDeRelativiseRCV(doorStatements);
  RUDeRelativiseRCV(doorStatements, folder);
  return 1;
}

// Takes the folder of the given file as the world folder. A null or empty path answers 0 and
// leaves the room's paths untouched.
int CRSector::SEExpandPathTokensFor(const char* path) {
  if (!path || !path[0]) return 0;
  char folder[RU_MAX_PATH + 1];
  RUGetPathFromFile(folder, path);
  return SEExpandPathTokens(RU_TOKEN_WORLDDIR, folder);
}

// Overwrites the zones of architecture items only; other items in the room keep theirs.
int CRSector::SESetArchitectureZones(const char* zones) {
  for (CRItem* item = items; item; item = item->next)
    if (item->ITIsArchitecture()) WHCopyText(item->zoneList, zones);
  return 1;
}

// Files before 424 get their vertical tiling from the horizontal one: version 423 with tileAcross
// 3 ends with tileDown 3, while 424 keeps its own value. Call it only on freshly loaded data, as a
// later call with an old version would overwrite a tileDown changed since.
int CRSector::SEUpgradeTiling(int fileVersion) {
  constexpr int kVerticalTilingVersion = 424;
  if (fileVersion < kVerticalTilingVersion)
    for (tagRoomFace& face : look.face) face.tileDown = face.tileAcross;
  return 1;
}

int CRSector::SEHasNoIndex() { return id == -1 ? 1 : 0; }

// Works on joinState, saved as joinMode; joinKind, saved as pit, is a separate field and stays
// unchanged. Afterwards SEIsJoinKind2 answers 0.
int CRSector::SEClearJoinKind() {
  joinState = -1;
  return 1;
}

int CRSector::SEIsJoinKind2() { return joinState == 2 ? 1 : 0; }

int CRSector::SEApplyOrientation() {
  // The driver gets the addresses of local copies, so the room's own vectors cannot change through
  // the call. Before graphics start, WHDriver's loader answers 0.
  D3DVECTOR front = direction, upward = up;
  return WHDriver().VVSetOrientation(roomFrame, &front, &upward);
}
