// The stored form of one room: a prism with a flat floor and ceiling and equal walls, with its
// textures, sounds, door, sky, surface options, joins to other rooms and an optional floor
// outline. Each field notes its tag in a [SECT] block of a tag file. The record owns its list of
// floor vertices.
#pragma once
#include <cstdint>

#include "corekit/d3dtypes.h"
#include "corekit/genlist.h"
#include "recordkit/itemprop.h"

enum { RK_ROOMNAME = 65 };

// What a room may be: its number of walls, its wall length and its wall height (a height may be 0).
inline constexpr int kRoomFewestWalls = 3;
inline constexpr int kRoomMostWalls = 64;
inline constexpr float kRoomShortestWall = 1.0f;
inline constexpr float kRoomLongestWall = 256.0f;
inline constexpr float kRoomHighestWall = 256.0f;

class CRoomProp {
 public:
  CRoomProp() {}
  ~CRoomProp() { RPTerminate(); }
  CRoomProp(const CRoomProp&) = delete;
  CRoomProp& operator=(const CRoomProp&) = delete;

  // Sets the defaults; forgets (does not free) a floor outline: call RPTerminate first.
  int RPInitialise();
  int RPTerminate();  // frees the floor outline
  // Copies every field and appends copies of the other's floor vertices to this room's.
  int RPCopyFrom(const CRoomProp* other);
  // A starter room showing the media files of folder.
  int RPSeedProperties(const char* folder);
  int RPSeedDesktop();
  // A name, the three surfaces' pictures, kRoomFewestWalls to kRoomMostWalls walls, and wall
  // length and height within their bounds as a file holds them (six decimals).
  int RPIsObjectViable() const;
  int RPIsDirectoryViable() const;
  int RPSetFirstBuild();
  // The room behind a door item.
  int RPMakeChildOf(const CItemProp* door);

  int roomIndex;                 // [RIX]
  int parentRoom;                // [PSX] the room whose door leads here
  int parentDoor;                // [PIX] that door item in the parent room
  int pit;                       // [PIT]
  char name[RK_ROOMNAME];        // [RNA]
  char folder[RK_TEXT];          // [DNA] the folder the room shows
  D3DVECTOR position;            // [XCS] [YCS] [ZCS]
  float elh;                     // [ELH]
  D3DVECTOR forward;             // [SFX] [SFY] [SFZ]
  D3DVECTOR up;                  // [SAX] [SAY] [SAZ]
  D3DVECTOR gravity;             // [XGV] [YGV] [ZGV]
  int nextItemNumber;            // [WLN]
  int walls;                     // [NSI]
  int spare;                     // kept and copied, never written
  float wallLength;              // [LSI]
  float wallHeight;              // [HSI]
  int wallTileAcross;            // [WTI]
  int floorTileAcross;           // [FTI]
  int ceilingTileAcross;         // [CTI]
  int movementMode;              // [PHY]
  char ceilingTexture[RK_TEXT];  // [CTX]
  char ceilingIcon[RK_ICONINDEX];  // [CII]
  char floorTexture[RK_TEXT];    // [FTX]
  char floorIcon[RK_ICONINDEX];  // [FII]
  char wallTexture[RK_TEXT];     // [WTX]
  char wallIcon[RK_ICONINDEX];   // [WII]
  char hitSound[RK_TEXT];        // [HSN] bumping into a wall
  char moveSound[RK_TEXT];       // [USN]
  char backgroundSound[RK_TEXT];  // [BSN]
  char doorTexture[RK_TEXT];     // [DTX]
  char doorStatements[RK_TEXT];  // [DVA]
  int adt;                       // [ADT]
  int sky;                       // [SKY] 1: the ceiling is a sky face
  int soundDelay;                // [DSN] frames between background sounds, on average
  int iss;                       // [ISS]
  int isb;                       // [ISB]
  float maxSpeed;                // [TRM]
  float friction;                // [RST]
  float lwa;                     // [LWA]
  int worldDynamicLight;         // [WAD] filled in for helper programs
  int wse;                       // [WSE]
  char wsh[RK_TEXT];             // [WSH]

  // One surface's texture options; the walls', the ceiling's and the floor's, each with its tags.
  struct Surface {
    int decalOrLight;      // [DOM] [CDO] [FDO]
    int streamInterface;   // [RSI] [CRI] [FRI]
    int streamChannel;     // [RSN] [CRN] [FRN]
    int sampled;           // [SAA] [CSA] [FSA]
    int sampledType;       // [SAT] [CST] [FTS]
    float sampledDirection;  // [SAD] [CSD] [FSD]
    int sampledDelay;      // [SAI] [CSI] [FSI]
    float sampledDistance;  // [SAR] [CSR] [FSR]
    float sampledWidth;    // [SAW] [CSW] [FSW]
    float sampledHeight;   // [SAH] [CSH] [FSH]
    int tileDown;          // [TLV] [CTL] [FTL]
    int transparency;      // [ALP] [CLP] [FLP]
    int32_t transparentColor;  // [ALC] [CLC] [FLC]
  } wallSurface, ceilingSurface, floorSurface;

  int joinMode;                  // [JEN] 2: joined on adding, then [JWL] is deleted
  int joinIndex;                 // [JIX]
  int floorJoin;                 // [FJG]
  int ceilingJoin;               // [CJG]
  char joinFile[RK_TEXT];        // [JWL]
  int footprintType;             // [FPT] of the floor outline
  int ownFloor;                  // [CUF] the room has its own floor outline
  int wzy;                       // [WZY]
  int bon;                       // [BON]
  char dimensions[RK_TEXT];      // [BRL] first: the dimension entered with the room
  char worldDimensions[RK_TEXT];  // [BWL]
  char bsl[RK_TEXT];             // [BSL]
  int panelEnabled;              // [PME]
  int panelMissingFace;          // [PMS]
  float panelAcross;             // [PMX]
  float panelUp;                 // [PMY]
  float panelDepth;              // [PMZ]
  int panelMultiplier;           // [PMT]
  int menuBase;                  // [PRY]
  // [FVE] the floor outline: D3DVECTOR copies that the record owns; none when null.
  CRGenList* floorVertices = nullptr;
};
