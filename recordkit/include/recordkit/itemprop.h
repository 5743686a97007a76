// The stored form of one item of a room: an icon that opens a target, a 3D shape, a picture, a
// light, a door; also the user's figure, the companion figure (the Sidekin) and the request record
// handed to a helper program. Plain data: each field notes the tag it is stored under in an [ITEM]
// block of a tag file; fields without a tag are never written.
#pragma once
#include <cstdint>

#include "corekit/d3dtypes.h"
#include "corekit/limits.h"

enum { RK_TEXT = RU_MAX_PATH + 1, RK_ICONINDEX = RU_MAX_ICONINDEX + 1 };

class CItemProp {
 public:
  CItemProp() {}
  ~CItemProp() { IPTerminate(); }

  int IPInitialise();
  int IPTerminate();
  int IPInitIndices();  // [ITI] and [IPS] to -1
  // Copies everything but the force-reload flag and the run-time state.
  int IPCopyFrom(const CItemProp* other);

  int IPIsSelected() const;
  int IPIsThisTheUser() const;
  int IPIsThisSidekin() const;
  int IPIsThisArchitecture() const;
  int IPIsObjectViable() const;  // has a title and a scale above 0 as a file holds it (six decimals)
  int IPSetCOGChanged(int flag);
  int IPIsCOGChanged() const;
  int IPSetForceReload(int flag);
  int IPIsForceReload() const;
  // Make this the user's figure or the companion figure in a room whose walls are s long.
  int IPSetToTheUser(float s);
  int IPSetToSidekin(float s);

  int spare[2];                   // kept and copied, never written
  int itemIndex;                  // [ITI] within its room; 0 the user's figure, 1 the Sidekin
  int roomIndex;                  // [IPS]
  int groupIndex;                 // [IGP]
  char title[RK_TEXT];            // [INA]
  char target[RK_TEXT];           // [TGT] the file, program or address that opening opens
  char workingFolder[RK_TEXT];    // [WDR]
  char iconType[RK_TEXT];         // [FTY] an entry of the file-type list
  D3DVECTOR position;             // [XCO] [YCO] [ZCO]
  float topClearance;             // [UCL]
  float bottomClearance;          // [DCL]
  float zoom;                     // [UZO] of the view in use (the user's figure)
  float walkingZoom;              // [SZO]
  float mapZoom;                  // [MZO]
  char command[RK_TEXT];          // [CMD]
  char statementFile[RK_TEXT];    // [RVC]
  char selectedShapeFile[RK_TEXT];  // [SSS] shape shown while selected
  char textureFile[RK_TEXT];      // [PIF] source and texture of the item's surface
  char iconIndex[RK_ICONINDEX];   // [PIX]
  char shapeFile[RK_TEXT];        // [XFL] empty: drawn as a cube
  char collisionSound[RK_TEXT];   // [COS]
  char selectionSound[RK_TEXT];   // [SES]
  char openingSound[RK_TEXT];     // [OPS]
  char deletionSound[RK_TEXT];    // [XDS]
  int shapeType;                  // [SPT] 1 to 3 architecture; 9 while a shape file is given
  int wtp;                        // [WTP]
  int tileAcross;                 // [TLE]
  int function;                   // [FUN] 2: the texture is a sky face
  int footprintDetail;            // [FPD] none, box or following the shape
  int runWhileAway;               // [ALA] statements run while the room is not active
  int forceReload;                // [RLO]
  float scale;                    // [DSF]
  int selected;                   // [SEL]
  int isg;                        // [ISG]
  D3DVECTOR forward;              // [FFX] [FFY] [FFZ]
  D3DVECTOR up;                   // [FAX] [FAY] [FAZ]
  int footprintType;              // [FPT]
  char iconTypeFile[RK_TEXT];     // [FTF]
  int wse;                        // [WSE]
  char wsh[RK_TEXT];              // [WSH]
  int lightOn;                    // [LOF] the item is a light source
  int32_t lightColor;             // [LCL]
  float lightAttenuation;         // [LAT]
  float lightSpread;              // [LUM] cone angle in degrees, the light's luminosity
  int lightShape;                 // [LSH]
  int lightCubeVisible;           // [LCC]
  int decalOrLight;               // [DOM]
  int streamInterface;            // [RSI]
  int streamChannel;              // [RSN]
  int streamFlag;                 // [RSE]
  int streamItemChannel;          // [RSX]
  int streamCommand;              // [RSC]
  int sampled;                    // [SAA] sampled animation of the texture
  int sampledType;                // [SAT]
  float sampledDirection;         // [SAD]
  int sampledDelay;               // [SAI]
  float sampledDistance;          // [SAR]
  float sampledWidth;             // [SAW]
  float sampledHeight;            // [SAH]
  int transparency;               // [ALP]
  int32_t transparentColor;       // [ALC]
  int tileDown;                   // [TLV]
  float slh;                      // [SLH]
  float shv;                      // [SHV]
  int worldDynamicLight;          // [WAD] filled in for helper programs
  int nsi;                        // [NSI]
  int tuv;                        // [TUV]
  int centreOfGravity;            // [WCG] the item's position is the world's centre
  int panelEnabled;               // [MPE]
  int panelMissingFace;           // [MPS]
  float panelAcross;              // [MPX]
  float panelUp;                  // [MPY]
  float panelDepth;               // [MPZ]
  int panelMultiplier;            // [MPT]
  int sizeCheck;                  // [VRB]
  int32_t recordedSize;           // [VRL] size of the target program; -1 none
  char dimensions[RK_TEXT];       // [BID] comma-separated; empty means all
  char roomDimensions[RK_TEXT];   // [BRD] given to the room behind a door
  char worldDimensions[RK_TEXT];  // [BWD]
  int menuBase;                   // [PRY]
  char font[RK_TEXT];             // [FON] font file of the title tips

  // Run-time state, never written.
  char shapeInUse[RK_TEXT];
  int runtimeValue;
  int cogChanged;
  D3DVECTOR centreOfGravityPoint;  // a fixed item's shape centre, as an offset from its position
  struct View {
    D3DVECTOR position, direction, up;
  } views[3];
  float runtimeScaleA;
  float runtimeScaleB;
  int runtimeFlag;
};
