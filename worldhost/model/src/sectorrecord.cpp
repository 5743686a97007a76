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

// One surface's picture, tilings and settings between the room's look and the record's fields.
void CopySurface(tagRoomFace& face, char (&picture)[RK_TEXT], char (&icon)[RK_ICONINDEX],
                 int& tileAcross, CRoomProp::Surface& s, bool toRecord) {
  // In each call the room's field stands first and the record's second; toRecord true writes the
  // second from the first, false the first from the second. Picture, icon and tileAcross come as
  // separate arguments because the record keeps them outside its Surface.
  WHCopyField(face.picture, picture, toRecord);
  WHCopyField(face.iconIndex, icon, toRecord);
  WHCopyField(face.tileAcross, tileAcross, toRecord);
  WHCopyField(face.decal, s.decalOrLight, toRecord);
  WHCopyField(face.stream, s.streamInterface, toRecord);
  WHCopyField(face.channel, s.streamChannel, toRecord);
  WHCopyField(face.sampled, s.sampled, toRecord);
  WHCopyField(face.sampledType, s.sampledType, toRecord);
  WHCopyField(face.sampledDirection, s.sampledDirection, toRecord);
  WHCopyField(face.sampledDelay, s.sampledDelay, toRecord);
  WHCopyField(face.sampledDistance, s.sampledDistance, toRecord);
  WHCopyField(face.sampledWidth, s.sampledWidth, toRecord);
  WHCopyField(face.sampledHeight, s.sampledHeight, toRecord);
  WHCopyField(face.tileDown, s.tileDown, toRecord);
  WHCopyField(face.transparency, s.transparency, toRecord);
  WHCopyField(face.transparentColour, s.transparentColor, toRecord);
}

// The walls' panel shape between the room's look and the record's fields.
void CopyPanel(tagRoomPanel& panel, CRoomProp& record, bool toRecord) {
  WHCopyField(panel.enabled, record.panelEnabled, toRecord);
  WHCopyField(panel.missingFace, record.panelMissingFace, toRecord);
  WHCopyField(panel.profileX, record.panelAcross, toRecord);
  WHCopyField(panel.profileY, record.panelUp, toRecord);
  WHCopyField(panel.profileZ, record.panelDepth, toRecord);
  WHCopyField(panel.multiplier, record.panelMultiplier, toRecord);
}

// The fields that go both ways unchanged.
void CopyCommon(CRSector& room, CRoomProp& record, bool toRecord) {
  // One list serves both directions, so a field added here is both filled and restored. Values
  // that need more than a plain copy, such as the dynamic light, the sky's zones, the joins and
  // the footprint type, stay out of it and are handled by the callers.
  WHCopyField(room.id, record.roomIndex, toRecord);
  WHCopyField(room.parentRoom, record.parentRoom, toRecord);
  WHCopyField(room.parentDoor, record.parentDoor, toRecord);
  WHCopyField(room.joinKind, record.pit, toRecord);
  WHCopyField(room.name, record.name, toRecord);
  WHCopyField(room.gatherFolder, record.folder, toRecord);
  WHCopyField(room.position, record.position, toRecord);
  WHCopyField(room.direction, record.forward, toRecord);
  WHCopyField(room.up, record.up, toRecord);
  WHCopyField(room.pull, record.gravity, toRecord);
  WHCopyField(room.eyeLevel, record.elh, toRecord);
  WHCopyField(room.wallCounter, record.nextItemNumber, toRecord);
  WHCopyField(room.sides, record.walls, toRecord);
  WHCopyField(room.untagged, record.spare, toRecord);
  WHCopyField(room.sideLength, record.wallLength, toRecord);
  WHCopyField(room.height, record.wallHeight, toRecord);
  WHCopyField(room.motionMode, record.movementMode, toRecord);
  WHCopyField(room.look.sky, record.sky, toRecord);
  WHCopyField(room.stepKind, record.adt, toRecord);
  // This is the number that SEClearJoinKind and SEIsJoinKind2 work on; the record's floorJoin and
  // ceilingJoin are separate and come from JoinState.
  WHCopyField(room.joinState, record.joinMode, toRecord);
  WHCopyField(room.iss, record.iss, toRecord);
  WHCopyField(room.isb, record.isb, toRecord);
  WHCopyField(room.terminalSpeed, record.maxSpeed, toRecord);
  WHCopyField(room.speedFactor, record.friction, toRecord);
  tagRoomFace* faces = room.look.face;
  CopySurface(faces[RAP_SURFACE_CEILING], record.ceilingTexture, record.ceilingIcon,
              record.ceilingTileAcross, record.ceilingSurface, toRecord);
  CopySurface(faces[RAP_SURFACE_FLOOR], record.floorTexture, record.floorIcon,
              record.floorTileAcross, record.floorSurface, toRecord);
  CopySurface(faces[RAP_SURFACE_WALL], record.wallTexture, record.wallIcon, record.wallTileAcross,
              record.wallSurface, toRecord);
  WHCopyField(room.doorTexture, record.doorTexture, toRecord);
  WHCopyField(room.doorStatements, record.doorStatements, toRecord);
  WHCopyField(room.hitSound, record.hitSound, toRecord);
  WHCopyField(room.walkSound, record.moveSound, toRecord);
  WHCopyField(room.backgroundSounds, record.backgroundSound, toRecord);
  WHCopyField(room.soundChance, record.soundDelay, toRecord);
  WHCopyField(room.lwa, record.lwa, toRecord);
  WHCopyField(room.wse, record.wse, toRecord);
  WHCopyField(room.wsh, record.wsh, toRecord);
  WHCopyField(room.zoneList, record.dimensions, toRecord);
  CopyPanel(room.look.wallPanel, record, toRecord);
  WHCopyField(room.customFloor, record.ownFloor, toRecord);
}

// A join's state for the record: none without an opening, open while the item has a frame.
int JoinState(bool opening, CRSector& room, int kind) {
  // The opening flag decides first: without it the answer is 0 even if the item has a frame. With
  // it, a room that has no item of this kind counts as closed, the same as an item without a
  // frame.
  if (!opening) return kJoinNone;
  CRItem* item = nullptr;
  return room.SEFindItemOfKind(kind, &item) && item->ITHasFrame() ? kJoinOpen : kJoinClosed;
}

// Brings the floor or ceiling item to the recorded state. State 2 sets tuv to 2 and builds the
// look if there is no frame yet; state 1 sets tuv to 1 and removes a frame that is there. State 0
// leaves tuv and frame as they are, though item and room are still marked as changed. A room
// without such an item is left alone.
void ApplyJoin(CRSector& room, int kind, int state) {
  CRItem* item = nullptr;
  if (!room.SEFindItemOfKind(kind, &item)) return;
  // The item's [TUV], and the room's [FJG] or [CJG], which tells whether it has a frame.
  item->ITWrittenChanged();
  room.SEWrittenChanged();
  if (state == kJoinOpen) {
    item->face.tuv = kJoinOpen;
    // An opening drawn again: a floor or ceiling without a frame is built into the scene.
    CRWorld* world = WHState().world;
    // Without a world nothing is built here: tuv says open, but JoinState, which goes by the
    // frame, still reports closed.
    if (!item->ITHasFrame() && world) world->WOBuildItemLook(&room, item);
  } else if (state == kJoinClosed) {
    item->face.tuv = kJoinClosed;
    if (item->ITHasFrame()) item->ITRemoveFrame(room.sceneFrame);
  }
}

// A texture (list) path: the path, a writable copy under a menu base, and the list's own tokens.
void ExpandTexture(char* path, const char* token, const char* folder) {
  // The three steps work in turn on the same buffer, each on what the one before left there.
  RUSubstitute4Variable(path, token, folder);
  RUReMapDeRelativiseANB(path);
  RUDeRelativiseANB(path, token, folder);
}

}  // namespace

// Fills the record from the live room, and returns 0 only for a null record. It is not read-only
// for the room, whose own worldDynamicLight is brought up to date on the way.
int CRSector::SEFillRecord(CRoomProp* record) {
  if (!record) return 0;
  CopyCommon(*this, *record, true);
  CRWorld* world = WHState().world;
  worldDynamicLight = world ? world->WOIsFirstLightDynamic() : 0;
  record->worldDynamicLight = worldDynamicLight;
  WHCopyText(record->bsl, WHState().skyZoneList);
  // Emptied first, so that a record used before does not keep its former list when there is no
  // world to collect from.
  record->worldDimensions[0] = '\0';
  if (world) world->WOCollectRoomLists(record->worldDimensions);
  // Worked out from the openings and frames as they are now, not copied from a field. That is why
  // SESetFromRecord does not take them back and SEApplyJoins has to.
  record->floorJoin = JoinState(floorOpening, *this, IT_KIND_FLOOR);
  record->ceilingJoin = JoinState(ceilingOpening, *this, IT_KIND_CEILING);
  // A room without a footprint leaves the record's former type standing, so a caller that reuses a
  // record must initialise it first, as WHRefreshSnapshots does.
  if (floorFootprint) floorFootprint->FPGetType(&record->footprintType);
  return 1;
}

// Overwrites the record's shape, placement and surfaces with the room's current ones and leaves
// its other fields as the caller set them. A later SESetFromRecord then cannot change these: for a
// room of 4 sides and a record asking for 6, the record comes back with 4, and 4 is what gets
// copied in.
int CRSector::SEKeepBuiltIn(CRoomProp* record) {
  if (!record) return 0;
  WHCopyField(sides, record->walls, true);
  WHCopyField(sideLength, record->wallLength, true);
  WHCopyField(height, record->wallHeight, true);
  WHCopyField(position, record->position, true);
  WHCopyField(direction, record->forward, true);
  WHCopyField(up, record->up, true);
  WHCopyField(customFloor, record->ownFloor, true);
  tagRoomFace* faces = look.face;
  CopySurface(faces[RAP_SURFACE_CEILING], record->ceilingTexture, record->ceilingIcon, record->ceilingTileAcross,
              record->ceilingSurface, true);
  CopySurface(faces[RAP_SURFACE_FLOOR], record->floorTexture, record->floorIcon, record->floorTileAcross,
              record->floorSurface, true);
  CopySurface(faces[RAP_SURFACE_WALL], record->wallTexture, record->wallIcon, record->wallTileAcross,
              record->wallSurface, true);
  CopyPanel(look.wallPanel, *record, true);
  return 1;
}

// Copies fields only. The joins need SEApplyJoins, and the room's frame turns to the new direction
// only through SEApplyOrientation. The record's worldDimensions are not taken back.
int CRSector::SESetFromRecord(const CRoomProp* source) {
  if (!source) return 0;
  // The common copy takes both sides by reference; the record is only read here.
  CRoomProp& record = const_cast<CRoomProp&>(*source);
  SEWrittenChanged();
  CopyCommon(*this, record, false);
  worldDynamicLight = record.worldDynamicLight;
  // This list lives in the engine state and not in the room, so one room's record replaces it for
  // the whole world.
  WHCopyText(WHState().skyZoneList, record.bsl);
  // The room's zones and the sky's are written by every block.
  if (CRWorld* world = WHState().world) world->WOSharedListsChanged();
  // Only a footprint that already exists takes the type; none is created here.
  if (floorFootprint) floorFootprint->FPSetType(record.footprintType);
  return 1;
}

// Returns 1 for any record, even when the room has no floor or ceiling item to act on.
int CRSector::SEApplyJoins(const CRoomProp* record) {
  if (!record) return 0;
  ApplyJoin(*this, IT_KIND_FLOOR, record->floorJoin);
  ApplyJoin(*this, IT_KIND_CEILING, record->ceilingJoin);
  return 1;
}

// Rewrites the room's path fields in place, so a new field that holds a path has to be added here
// too. The background sounds and door statements get further passes after the plain substitution.
int CRSector::SEExpandPathTokens(const char* token, const char* folder) {
  SEWrittenChanged();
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

// Takes the folder from a file's path, and that folder must fit in RU_MAX_PATH characters. A null
// or empty path returns 0 and leaves the room untouched.
int CRSector::SEExpandPathTokensFor(const char* path) {
  if (!path || !path[0]) return 0;
  char folder[RU_MAX_PATH + 1];
  RUGetPathFromFile(folder, path);
  return SEExpandPathTokens(RU_TOKEN_WORLDDIR, folder);
}

// Gives the same zone list to each architecture item and marks just those items as changed; other
// items keep their own lists.
int CRSector::SESetArchitectureZones(const char* zones) {
  for (CRItem* item = items; item; item = item->next)
    if (item->ITIsArchitecture()) {
      WHCopyText(item->zoneList, zones);
      item->ITWrittenChanged();
    }
  return 1;
}

// For files older than version 424 the across tiling also becomes the down tiling: at version 423
// a face with tileAcross 3 gets tileDown 3, while at 424 tileDown stays as it was. Call it with
// the version the room was read from, since an older number overwrites any tileDown set
// separately.
int CRSector::SEUpgradeTiling(int fileVersion) {
  constexpr int kVerticalTilingVersion = 424;
  if (fileVersion < kVerticalTilingVersion)
    for (tagRoomFace& face : look.face) face.tileDown = face.tileAcross;
  SEWrittenChanged();
  return 1;
}

// An id of -1 stands for a room that has no index.
int CRSector::SEHasNoIndex() { return id == -1 ? 1 : 0; }

// After this SEIsJoinKind2 answers 0, and the -1 goes into the record's joinMode at the next fill.
int CRSector::SEClearJoinKind() {
  joinState = -1;
  SEWrittenChanged();
  return 1;
}

// The 2 is a joinState value and has nothing to do with kJoinOpen.
int CRSector::SEIsJoinKind2() { return joinState == 2 ? 1 : 0; }

// Hands the driver local copies, so nothing it writes through the pointers can reach the room's
// own direction and up. The driver's result is returned as it is.
int CRSector::SEApplyOrientation() {
  D3DVECTOR front = direction, upward = up;
  return WHDriver().VVSetOrientation(roomFrame, &front, &upward);
}
