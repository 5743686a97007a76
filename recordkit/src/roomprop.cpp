/*
 * Defines how a room record is laid out in a tag file and fills, copies, checks and frees such
 * records. One table pairs tags with members and defaults; the defaults and the copy run over it
 * here, and the tag file reader and writer get it through RoomFields, so a new row reaches them
 * all. The floor outline is the exception: it is a heap list owned by its room and handled by hand
 * beside the table. RPInitialise drops the outline pointer without freeing it, so a record already
 * in use needs RPTerminate first.
 */
#include "recordkit/roomprop.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "corekit/filetypes.h"
#include "corekit/vectormath.h"
#include "fieldtables.h"

namespace {

using Rec = CRoomProp;

// A surface's sampled animation after its flag: type, direction, delay, distance, width, height.
#define RK_SURFACE_SAMPLED(s, t, d, i, r, w, h)               \
  RK_NUM_IF(t, Int, s.sampledType, -1, s.sampled),            \
      RK_NUM_IF(d, Float, s.sampledDirection, 0.0, s.sampled), \
      RK_NUM_IF(i, Int, s.sampledDelay, 0, s.sampled),         \
      RK_NUM_IF(r, Float, s.sampledDistance, 0.0, s.sampled),  \
      RK_NUM_IF(w, Float, s.sampledWidth, 1.0, s.sampled),     \
      RK_NUM_IF(h, Float, s.sampledHeight, 1.0, s.sampled)

// Block order. The floor outline follows [DVA]; each surface's sampled-animation group is written
// only while its flag is set ([SAA] inside the walls' group, [CSA] and [FSA] ahead of theirs).
const corekit::TagField kRoomFields[] = {
    RK_NUM("[RIX]", Int, roomIndex, -1),
    RK_NUM("[PSX]", Int, parentRoom, -1),
    RK_NUM("[PIX]", Int, parentDoor, -1),
    RK_NUM("[PIT]", Int, pit, -1),
    RK_TEXT_FIELD("[RNA]", name, ""),
    RK_TEXT_FIELD("[DNA]", folder, ""),
    RK_NUM("[WLN]", Int, nextItemNumber, 1),
    RK_NUM("[NSI]", Int, walls, 8),
    RK_NUM("[LSI]", Float, wallLength, 8.0),
    RK_NUM("[HSI]", Float, wallHeight, 3.0),
    RK_NUM("[PHY]", Int, movementMode, -1),
    RK_TEXT_FIELD("[CTX]", ceilingTexture, ""),
    RK_TEXT_FIELD("[CII]", ceilingIcon, ""),
    RK_TEXT_FIELD("[FTX]", floorTexture, ""),
    RK_TEXT_FIELD("[FII]", floorIcon, ""),
    RK_TEXT_FIELD("[WTX]", wallTexture, ""),
    RK_TEXT_FIELD("[WII]", wallIcon, ""),
    RK_TEXT_FIELD("[DTX]", doorTexture, ""),
    RK_TEXT_FIELD("[BRL]", dimensions, ""),
    RK_TEXT_FIELD("[BSL]", bsl, ""),
    RK_TEXT_FIELD("[BWL]", worldDimensions, ""),
    RK_TEXT_FIELD("[JWL]", joinFile, ""),
    RK_TEXT_FIELD("[DVA]", doorStatements, ""),
    {recordkit::kFloorVertexTag, corekit::FieldType::Custom, 0, 0, RK_OFFSET(floorVertices), -1, 0,
     nullptr},
    RK_TEXT_FIELD("[HSN]", hitSound, ""),
    RK_TEXT_FIELD("[USN]", moveSound, ""),
    RK_TEXT_FIELD("[BSN]", backgroundSound, ""),
    RK_NUM("[DSN]", Int, soundDelay, 10),
    RK_NUM("[ELH]", Float, elh, 1.0),
    RK_NUM("[TRM]", Float, maxSpeed, 0.9),
    RK_NUM("[RST]", Float, friction, 0.75),
    RK_NUM("[XCS]", Float, position.x, 0.0),
    RK_NUM("[YCS]", Float, position.y, 0.0),
    RK_NUM("[ZCS]", Float, position.z, 0.0),
    RK_NUM("[XGV]", Float, gravity.x, 0.0),
    RK_NUM("[YGV]", Float, gravity.y, 0.1),
    RK_NUM("[ZGV]", Float, gravity.z, 0.0),
    RK_NUM("[PMX]", Float, panelAcross, 0.0),
    RK_NUM("[PMY]", Float, panelUp, 0.0),
    RK_NUM("[PMZ]", Float, panelDepth, 0.0),
    RK_NUM("[SFX]", Float, forward.x, 0.0),
    RK_NUM("[SFY]", Float, forward.y, 0.0),
    RK_NUM("[SFZ]", Float, forward.z, 1.0),
    RK_NUM("[SAX]", Float, up.x, 0.0),
    RK_NUM("[SAY]", Float, up.y, 1.0),
    RK_NUM("[SAZ]", Float, up.z, 0.0),
    RK_NUM("[FPT]", Int, footprintType, 0),
    RK_NUM("[CUF]", Int, ownFloor, 0),
    RK_NUM("[WTI]", Int, wallTileAcross, 1),
    RK_NUM("[FTI]", Int, floorTileAcross, 0),
    RK_NUM("[CTI]", Int, ceilingTileAcross, 0),
    RK_NUM("[WZY]", Int, wzy, -1),
    RK_NUM("[JEN]", Int, joinMode, 0),
    RK_NUM("[FJG]", Int, floorJoin, -1),
    RK_NUM("[CJG]", Int, ceilingJoin, -1),
    RK_NUM("[JIX]", Int, joinIndex, -1),
    RK_NUM("[SKY]", Int, sky, -1),
    RK_NUM("[PRY]", Int, menuBase, 0),
    RK_NUM("[ISS]", Int, iss, 1),
    RK_NUM("[ISB]", Int, isb, 0),
    RK_NUM("[ADT]", Int, adt, 0),
    RK_NUM("[LWA]", Float, lwa, 0.0),
    RK_NUM("[WAD]", Int, worldDynamicLight, -1),
    RK_TEXT_FIELD("[WSH]", wsh, ""),
    RK_NUM("[WSE]", Int, wse, 0),
    RK_NUM("[DOM]", Int, wallSurface.decalOrLight, 0),
    RK_NUM("[RSI]", Int, wallSurface.streamInterface, 0),
    RK_NUM("[RSN]", Int, wallSurface.streamChannel, -1),
    RK_NUM_IF("[SAA]", Int, wallSurface.sampled, 0, wallSurface.sampled),
    RK_SURFACE_SAMPLED(wallSurface, "[SAT]", "[SAD]", "[SAI]", "[SAR]", "[SAW]", "[SAH]"),
    RK_NUM("[TLV]", Int, wallSurface.tileDown, 1),
    RK_NUM("[ALP]", Int, wallSurface.transparency, 0),
    RK_NUM("[ALC]", Long, wallSurface.transparentColor, 0),
    RK_NUM("[CDO]", Int, ceilingSurface.decalOrLight, 0),
    RK_NUM("[CRI]", Int, ceilingSurface.streamInterface, 0),
    RK_NUM("[CRN]", Int, ceilingSurface.streamChannel, -1),
    RK_NUM("[CSA]", Int, ceilingSurface.sampled, 0),
    RK_SURFACE_SAMPLED(ceilingSurface, "[CST]", "[CSD]", "[CSI]", "[CSR]", "[CSW]", "[CSH]"),
    RK_NUM("[CTL]", Int, ceilingSurface.tileDown, 1),
    RK_NUM("[CLP]", Int, ceilingSurface.transparency, 0),
    RK_NUM("[CLC]", Long, ceilingSurface.transparentColor, 0),
    RK_NUM("[FDO]", Int, floorSurface.decalOrLight, 0),
    RK_NUM("[PME]", Int, panelEnabled, 0),
    RK_NUM("[BON]", Int, bon, 0),
    RK_NUM("[PMS]", Int, panelMissingFace, 0),
    RK_NUM("[PMT]", Int, panelMultiplier, 1),
    RK_NUM("[FRI]", Int, floorSurface.streamInterface, 0),
    RK_NUM("[FRN]", Int, floorSurface.streamChannel, -1),
    RK_NUM("[FSA]", Int, floorSurface.sampled, 0),
    RK_SURFACE_SAMPLED(floorSurface, "[FTS]", "[FSD]", "[FSI]", "[FSR]", "[FSW]", "[FSH]"),
    RK_NUM("[FTL]", Int, floorSurface.tileDown, 1),
    RK_NUM("[FLP]", Int, floorSurface.transparency, 0),
    RK_NUM("[FLC]", Long, floorSurface.transparentColor, 0),
    RK_UNTAGGED(Int, spare, 0, 0),
};
constexpr size_t kRoomFieldCount = sizeof kRoomFields / sizeof kRoomFields[0];

// Deletes the vertices before the list, since the list is needed to walk them and they are owned
// through it. The pointer is taken by reference and nulled, so a second call does nothing.
void FreeVertices(CRGenList*& list) {
  if (!list) return;
  D3DVECTOR* v = nullptr;
  for (int more = list->GLFirst(&v); more; more = list->GLNext(&v)) delete v;
  delete list;
  list = nullptr;
}

// folder, then the name of a media file.
void MediaPath(char* out, const char* folder, const char* file) {
  // At most RK_TEXT - 1 characters are kept, so out needs RK_TEXT bytes and a longer path is cut.
  // No separator is added: the file argument brings its own backslash.
  std::snprintf(out, RK_TEXT, "%s%s", folder, file);
}

}  // namespace

namespace recordkit {
// Hands out the array itself, not a copy. RecordWatch in the tag file reader finds a field's
// number by subtracting the table's start from a field pointer, which works only while both come
// from this one array.
FieldTable RoomFields() { return {kRoomFields, kRoomFieldCount}; }
}  // namespace recordkit

int CRoomProp::RPInitialise() {
  corekit::SetFieldDefaults(kRoomFields, kRoomFieldCount, this);
  // Overwrites the pointer whatever it held, so an outline still attached here would leak.
  floorVertices = nullptr;
  return 1;
}

int CRoomProp::RPTerminate() {
  FreeVertices(floorVertices);
  return 1;
}

// The vertices are added one at a time because each room deletes its own; sharing the list would
// delete them twice. A source without an outline ends the copy after the table's fields. On a 0
// return the fields and any earlier vertices have already been copied.
int CRoomProp::RPCopyFrom(const CRoomProp* other) {
  if (other == this) return 1;
  corekit::CopyFields(kRoomFields, kRoomFieldCount, this, other);
  if (!other->floorVertices) return 1;
  D3DVECTOR* v = nullptr;
  // The walk moves the source list's current position, although the source room is const.
  for (int more = other->floorVertices->GLFirst(&v); more; more = other->floorVertices->GLNext(&v))
    if (!RUUpdateVertexList(&floorVertices, v)) return 0;
  return 1;
}

// The parameter hides the member of the same name, which stays at its empty default. It must not
// point into this record, because RPInitialise resets the record's texts before the paths are
// built from it.
int CRoomProp::RPSeedProperties(const char* folder) {
  RPTerminate();  // the defaults forget an outline; free it first
  RPInitialise();
  std::strcpy(name, "Desktop Room");
  position = {0.0f, 0.0f, 0.0f};
  nextItemNumber = 1;
  walls = 8;
  wallLength = 10.0f;
  wallHeight = 3.0f;
  movementMode = 0;
  wallTileAcross = 1;
  floorTileAcross = 0;
  ceilingTileAcross = 0;
  // With folder "C:\Media" this gives "C:\Media\FWC01.bmp".
  MediaPath(ceilingTexture, folder, "\\FWC01.bmp");
  MediaPath(floorTexture, folder, "\\FWF01.bmp");
  MediaPath(wallTexture, folder, "\\FWW01.bmp");
  MediaPath(hitSound, folder, "\\HIT01.wav");
  MediaPath(moveSound, folder, "\\STP01.wav");
  backgroundSound[0] = '\0';
  MediaPath(doorTexture, folder, "\\DOR01.bmp");
  MediaPath(doorStatements, folder, "\\_doorup.rvc");
  adt = 0;
  return 1;
}

// Changes only the members set below; sizes, surface textures, sounds and the floor outline stay
// as they were, so it can run on a filled record.
int CRoomProp::RPSeedDesktop() {
  std::strcpy(name, "Desktop Room");
  position = {0.0f, 0.0f, 0.0f};
  elh = 1.0f;
  forward = {0.0f, 0.0f, 1.0f};
  up = {0.0f, 1.0f, 0.0f};
  doorTexture[0] = '\0';
  doorStatements[0] = '\0';
  adt = -1;
  nextItemNumber = 1;
  footprintType = 0;
  return 1;
}

int CRoomProp::RPIsObjectViable() const {
  // The limits are tested against what FloatAsWritten returns, not against the raw members.
  const float length = corekit::FloatAsWritten(wallLength), height = corekit::FloatAsWritten(wallHeight);
  // The conditional binds more loosely than &&, so the whole chain decides between 1 and 0. Door
  // texture, sounds and folder are not required.
  return name[0] && walls >= kRoomFewestWalls && walls <= kRoomMostWalls && length >= kRoomShortestWall &&
                 length <= kRoomLongestWall && height <= kRoomHighestWall && ceilingTexture[0] && floorTexture[0] &&
                 wallTexture[0]
             ? 1
             : 0;
}

// An empty folder gives 0 without asking the file system.
int CRoomProp::RPIsDirectoryViable() const { return folder[0] && RUIsFileDirectory(folder) ? 1 : 0; }

int CRoomProp::RPSetFirstBuild() {
  // The same value as the table's default for [RIX].
  roomIndex = -1;
  return 1;
}

// Derives a room from the door it hangs on. The door's forward vector must not be normalised
// beforehand, because its length becomes the wall length. Members not set here, such as wall count
// and textures, keep their values.
int CRoomProp::RPMakeChildOf(const CItemProp* door) {
  parentRoom = door->roomIndex;
  parentDoor = door->itemIndex;
  roomIndex = -1;
  const D3DVECTOR& p = door->position;
  const D3DVECTOR& f = door->forward;
  // The room's position is the door's moved by its whole forward vector: a door at (2, 0, 5) with
  // forward (3, 0, 4) gives (5, 0, 9).
  position = {p.x + f.x, p.y + f.y, p.z + f.z};
  nextItemNumber = 1;
  // Only the horizontal part counts, so forward (3, 0, 4) gives a wall length of 5.
  wallLength = std::sqrt(f.x * f.x + f.z * f.z);
  wallHeight = door->topClearance - door->bottomClearance;
  // A quarter turn in the horizontal plane: (3, 0, 4) becomes (-4, 0, 3), then (-0.8, 0, 0.6) once
  // normalised. The y part is carried over unturned.
  forward = {-f.z, f.y, f.x};
  RUVectorNormalise(&forward);
  up = door->up;
  RUVectorNormalise(&up);
  // The size comes from the room's array, so the door's roomDimensions must be at least as large.
  std::memcpy(dimensions, door->roomDimensions, sizeof dimensions);
  panelEnabled = door->panelEnabled;
  panelMissingFace = door->panelMissingFace;
  panelAcross = door->panelAcross;
  panelUp = door->panelUp;
  panelDepth = door->panelDepth;
  panelMultiplier = door->panelMultiplier;
  return 1;
}
