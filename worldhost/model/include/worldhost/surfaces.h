// Surfaces, panels and lights between the two forms the engine keeps them in: items and rooms hold
// them as plain fields named by the tags of their records; the render driver and the shape
// builders take them as texture descriptions (CRCompText), panel shapes (CRCompPanel) and lights
// (CRLight). Also the corner points of upright panels and regular room outlines.
//
// Functions return 1 for success and 0 otherwise.
#pragma once

#include <cstdint>

#include "corekit/d3dtypes.h"
#include "corekit/limits.h"

class CItemProp;
class CRCompPanel;
class CRCompText;
class CRItem;
class CRLight;

// A room's surfaces by number, as the converters and the room builder count them.
enum { RAP_SURFACE_CEILING = 0, RAP_SURFACE_WALL = 1, RAP_SURFACE_FLOOR = 2, RAP_SURFACES = 3 };

// One surface of a room: what it shows and how. The tags are the wall's, the ceiling's and the
// floor's.
struct tagRoomFace {
  char picture[RU_MAX_PATH + 1];         // [WTX] [CTX] [FTX]
  char iconIndex[RU_MAX_ICONINDEX + 1];  // [WII] [CII] [FII]
  int32_t tileAcross;                    // [WTI] [CTI] [FTI]
  int32_t tileDown;                      // [TLV] [CTL] [FTL]
  int32_t decal;                         // [DOM] [CDO] [FDO]
  int32_t stream;                        // [RSI] [CRI] [FRI]
  int32_t channel;                       // [RSN] [CRN] [FRN]
  int32_t sampled;                       // [SAA] [CSA] [FSA]
  int32_t sampledType;                   // [SAT] [CST] [FTS]
  float sampledDirection;                // [SAD] [CSD] [FSD]
  int32_t sampledDelay;                  // [SAI] [CSI] [FSI]
  float sampledDistance;                 // [SAR] [CSR] [FSR]
  float sampledWidth;                    // [SAW] [CSW] [FSW]
  float sampledHeight;                   // [SAH] [CSH] [FSH]
  int32_t transparency;                  // [ALP] [CLP] [FLP]
  int32_t transparentColour;             // [ALC] [CLC] [FLC]
};

// The panel shape of a room's walls.
struct tagRoomPanel {
  int32_t enabled;      // [PME]
  int32_t missingFace;  // [PMS]
  float profileX;       // [PMX]
  float profileY;       // [PMY]
  float profileZ;       // [PMZ]
  int32_t multiplier;   // [PMT]
};

// How a room looks: its three surfaces by number, whether the ceiling is a sky face, and the walls'
// panel shape. A room (CRSector) keeps one.
struct tagRoomLook {
  tagRoomFace face[RAP_SURFACES];  // RAP_SURFACE_CEILING, _WALL, _FLOOR
  int32_t sky;                     // [SKY] 1: the ceiling is a sky face; -1 unset
  tagRoomPanel wallPanel;
};

// A room's defaults: no pictures, walls tiled 1 by 1, ceiling and floor 0 by 0, no stream (channel
// -1), no sampled animation (type -1, width and height 1.0), no transparency, sky -1, wall panels
// off with a triangle multiplier of 1.
int RAPInitRoomLook(tagRoomLook* room);

// A new panel and texture description, each initialised; the caller deletes both. 0 when either
// cannot be made (nothing is handed out then).
int RAPNewPanelAndTexture(CRCompPanel** panel, CRCompText** text);

// An item's surface ([PIF] [PIX], [FUN] 2 for a sky face, [DOM] [RSI] [RSN], [ALP] [ALC], tiling
// [TLE] [TLV], the sampled animation [SAA] .. [SAH]) into a texture description (source and texture
// both [PIF]) and back. Back, a sky face makes [FUN] 2 and no sky face leaves [FUN] alone.
int RAPItemToTexture(CRItem* item, CRCompText* text);
int RAPTextureToItem(CRCompText* text, CRItem* item);
// The same into an item record, whose [PIF] is then the texture name.
int RAPTextureToItemRecord(CRCompText* text, CItemProp* record);

// A room's surface into a texture description and back; the sky flag belongs to the ceiling only.
// 0 for a surface number other than the three.
int RAPRoomToTexture(const tagRoomLook* room, CRCompText* text, int surface);
int RAPTextureToRoom(CRCompText* text, tagRoomLook* room, int surface);

// Panel shapes: an item's [MPE] [MPS] [MPX] [MPY] [MPZ] [MPT]; a room's walls (surfaces 0 and 2
// copy nothing but answer 1; other numbers 0).
int RAPItemToPanel(CRItem* item, CRCompPanel* panel);
int RAPPanelToItemRecord(CRCompPanel* panel, CItemProp* record);
int RAPRoomToPanel(const tagRoomLook* room, CRCompPanel* panel, int surface);
int RAPPanelToRoom(CRCompPanel* panel, tagRoomLook* room, int surface);

// An item's light: [LOF] [LCL] [LAT] [LUM] [LSH] [LCC].
int RAPItemToLight(CRItem* item, CRLight* light);

// The corners of an upright panel of the given height standing on the segment from base along the
// side's x and z (its y is ignored, so the top edge is level): top at base, top at the far end,
// bottom at the far end, bottom at base.
int RAPPanelCorners(const D3DVECTOR* base, const D3DVECTOR* side, float height, D3DVECTOR* first,
                    D3DVECTOR* second, D3DVECTOR* third, D3DVECTOR* fourth);

// Corner i of a regular n-sided outline of radius r, counted from (-r, 0) towards +z; y is left as
// it is. 0 for a count below 1 (out untouched).
int RAPPointOnCircle(D3DVECTOR* out, int i, int n, float r);
