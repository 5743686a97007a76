/*
 * Copies surface, panel and light settings between items, room looks, item records and the corekit
 * objects that describe them. Texture settings pass through one SurfaceValues: ItemValues,
 * RoomValues or FromText fills it, then ToText or the receiving function writes it out. Panel and
 * light settings are copied straight across. Nothing is kept between calls, so their order is
 * free. The exported functions return 1 on success, and 0 with nothing written when a pointer is
 * null or a surface number is out of range.
 */
#include "worldhost/surfaces.h"

#include <cmath>
#include <memory>
#include <new>

#include "corekit/comptext.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"
#include "recordkit/itemprop.h"
#include "texts.h"
#include "worldhost/item.h"

namespace {

// A surface's settings whoever keeps them: items, rooms and item records each map their own
// fields to and from this one form.
struct SurfaceValues {
  char picture[RU_MAX_PATH + 1] = "";
  // Filled only by FromText; ItemValues and RoomValues leave it empty, and ToText never reads it.
  char texture[RU_MAX_PATH + 1] = "";
  char iconIndex[RU_MAX_ICONINDEX + 1] = "";
  int sky = 0;
  // The defaults stand wherever a source has no such setting: RoomValues, for one, leaves sky at 0
  // for its caller to fill in.
  int tileAcross = 1, tileDown = 1;
  int decal = 0, stream = 0, channel = -1;
  int sampled = 0, sampledType = -1;
  float sampledDirection = 0;
  int sampledDelay = 0;
  float sampledDistance = 0, sampledWidth = 1, sampledHeight = 1;
  int transparency = 0;
  uint32_t transparentColour = 0;
};

// The values into a description: source and texture both the picture.
void ToText(const SurfaceValues& v, bool withSky, CRCompText* text) {
  text->CTSetSource(v.picture);
  text->CTSetTexture(v.picture);
  text->CTSetIconIndex(v.iconIndex);
  // Without withSky the flag already in the description stays as it was, rather than being
  // cleared.
  if (withSky) text->CTSetIsSkyFace(v.sky);
  text->CTSetIsDecalOrLight(v.decal);
  text->CTSetIsStreamInterface(v.stream);
  text->CTSetStreamChannelID(v.channel);
  text->CTSetIsTransparency(v.transparency);
  text->CTSetTransparencyColor(v.transparentColour);
  text->CTSetTiling(v.tileAcross, v.tileDown);
  text->CTSetIsSampledAnimation(v.sampled);
  text->CTSetSampledAnimType(v.sampledType);
  text->CTSetSampledAnimDirection(v.sampledDirection);
  text->CTSetSampledAnimDelay(v.sampledDelay);
  text->CTSetSampledAnimDistance(v.sampledDistance);
  text->CTSetSampledAnimWidth(v.sampledWidth);
  text->CTSetSampledAnimHeight(v.sampledHeight);
}

// The counterpart of ToText, except that source and texture are read into separate fields, so a
// caller can choose between them. A setting added to SurfaceValues needs a line here, in ToText
// and in each mapping below, or it is lost on the way.
SurfaceValues FromText(CRCompText* text) {
  SurfaceValues v;
  text->CTGetSource(v.picture);
  text->CTGetTexture(v.texture);
  text->CTGetIconIndex(v.iconIndex);
  text->CTGetIsSkyFace(&v.sky);
  text->CTGetIsDecalOrLight(&v.decal);
  text->CTGetIsStreamInterface(&v.stream);
  text->CTGetStreamChannelID(&v.channel);
  text->CTGetIsTransparency(&v.transparency);
  text->CTGetTransparencyColor(&v.transparentColour);
  text->CTGetTiling(&v.tileAcross, &v.tileDown);
  text->CTGetIsSampledAnimation(&v.sampled);
  text->CTGetSampledAnimType(&v.sampledType);
  text->CTGetSampledAnimDirection(&v.sampledDirection);
  text->CTGetSampledAnimDelay(&v.sampledDelay);
  text->CTGetSampledAnimDistance(&v.sampledDistance);
  text->CTGetSampledAnimWidth(&v.sampledWidth);
  text->CTGetSampledAnimHeight(&v.sampledHeight);
  return v;
}

SurfaceValues ItemValues(const CRItem& item) {
  SurfaceValues v;
  WHCopyText(v.picture, item.pictureFile);
  WHCopyText(v.iconIndex, item.iconIndex);
  // An item has no sky flag of its own here: its function stands for it, and RAPTextureToItem maps
  // it back.
  v.sky = item.function == IT_FUNCTION_ALWAYS_SHOWN;
  v.tileAcross = item.tileAcross;
  const tagItemFace& f = item.face;
  // The two tiling counts live apart: across on the item itself, down in its face.
  v.tileDown = f.tlv;
  v.decal = f.dom;
  v.stream = f.rsi;
  v.channel = f.rsn;
  v.sampled = f.saa;
  v.sampledType = f.sat;
  v.sampledDirection = f.sad;
  v.sampledDelay = f.sai;
  v.sampledDistance = f.sar;
  v.sampledWidth = f.saw;
  v.sampledHeight = f.sah;
  v.transparency = f.alp;
  v.transparentColour = static_cast<uint32_t>(f.alc);
  return v;
}

// Leaves sky at 0, because that setting belongs to the whole room look and not to a face;
// RAPRoomToTexture adds it for the ceiling.
SurfaceValues RoomValues(const tagRoomFace& f) {
  SurfaceValues v;
  WHCopyText(v.picture, f.picture);
  WHCopyText(v.iconIndex, f.iconIndex);
  v.tileAcross = f.tileAcross;
  v.tileDown = f.tileDown;
  v.decal = f.decal;
  v.stream = f.stream;
  v.channel = f.channel;
  v.sampled = f.sampled;
  v.sampledType = f.sampledType;
  v.sampledDirection = f.sampledDirection;
  v.sampledDelay = f.sampledDelay;
  v.sampledDistance = f.sampledDistance;
  v.sampledWidth = f.sampledWidth;
  v.sampledHeight = f.sampledHeight;
  v.transparency = f.transparency;
  v.transparentColour = static_cast<uint32_t>(f.transparentColour);
  return v;
}

// Guards each index into room->face, which RAPInitRoomLook walks over the same range from 0 to
// RAP_SURFACES - 1.
bool IsSurface(int surface) { return surface >= 0 && surface < RAP_SURFACES; }

}  // namespace

// Clears the whole look first, then sets the fields whose starting value is not zero. Whatever the
// room held before is lost.
int RAPInitRoomLook(tagRoomLook* room) {
  if (!room) return 0;
  *room = tagRoomLook{};
  for (int s = 0; s < RAP_SURFACES; ++s) {
    tagRoomFace& f = room->face[s];
    // Only the wall starts with a tiling of 1 by 1; the other surfaces start at 0 by 0.
    const int tiling = s == RAP_SURFACE_WALL ? 1 : 0;
    f.tileAcross = f.tileDown = tiling;
    f.channel = -1;
    f.sampledType = -1;
    f.sampledWidth = f.sampledHeight = 1.0f;
  }
  // Neither of the values RAPTextureToRoom stores, 0 and 1; RAPRoomToTexture takes it as no sky,
  // since it tests for 1.
  room->sky = -1;
  room->wallPanel.multiplier = 1;
  return 1;
}

// Makes both objects or neither. On success the caller owns the two raw pointers and must delete
// them; on failure the caller's pointers are left untouched.
int RAPNewPanelAndTexture(CRCompPanel** panel, CRCompText** text) {
  if (!panel || !text) return 0;
  // The nothrow form gives null instead of an exception, and the unique_ptr frees one object if
  // the other could not be made.
  std::unique_ptr<CRCompPanel> newPanel(new (std::nothrow) CRCompPanel);
  std::unique_ptr<CRCompText> newText(new (std::nothrow) CRCompText);
  if (!newPanel || !newText) return 0;
  newPanel->CPInitialise();
  newText->CTInitialise();
  *panel = newPanel.release();
  *text = newText.release();
  return 1;
}

int RAPItemToTexture(CRItem* item, CRCompText* text) {
  if (!item || !text) return 0;
  ToText(ItemValues(*item), true, text);
  return 1;
}

int RAPTextureToItem(CRCompText* text, CRItem* item) {
  if (!text || !item) return 0;
  const SurfaceValues v = FromText(text);
  item->ITWrittenChanged();
  // The item takes the source name, while RAPTextureToItemRecord takes the texture name. After
  // ToText the two are the same, but a description filled elsewhere may hold different ones.
  WHCopyText(item->pictureFile, v.picture);
  WHCopyText(item->iconIndex, v.iconIndex);
  // A set flag overwrites the item's function; a clear one leaves it alone, so an item that was
  // always shown stays so.
  if (v.sky) item->function = IT_FUNCTION_ALWAYS_SHOWN;
  item->tileAcross = v.tileAcross;
  tagItemFace& f = item->face;
  f.tlv = v.tileDown;
  f.dom = v.decal;
  f.rsi = v.stream;
  f.rsn = v.channel;
  f.saa = v.sampled;
  f.sat = v.sampledType;
  f.sad = v.sampledDirection;
  f.sai = v.sampledDelay;
  f.sar = v.sampledDistance;
  f.saw = v.sampledWidth;
  f.sah = v.sampledHeight;
  f.alp = v.transparency;
  f.alc = static_cast<int32_t>(v.transparentColour);
  return 1;
}

int RAPTextureToItemRecord(CRCompText* text, CItemProp* record) {
  if (!text || !record) return 0;
  const SurfaceValues v = FromText(text);
  WHCopyText(record->textureFile, v.texture);  // the texture name, which the source only names
  WHCopyText(record->iconIndex, v.iconIndex);
  // As for an item, a clear sky flag leaves the record's function unchanged.
  if (v.sky) record->function = IT_FUNCTION_ALWAYS_SHOWN;
  record->tileAcross = v.tileAcross;
  record->tileDown = v.tileDown;
  record->decalOrLight = v.decal;
  record->streamInterface = v.stream;
  record->streamChannel = v.channel;
  record->sampled = v.sampled;
  record->sampledType = v.sampledType;
  record->sampledDirection = v.sampledDirection;
  record->sampledDelay = v.sampledDelay;
  record->sampledDistance = v.sampledDistance;
  record->sampledWidth = v.sampledWidth;
  record->sampledHeight = v.sampledHeight;
  record->transparency = v.transparency;
  record->transparentColor = static_cast<int32_t>(v.transparentColour);
  return 1;
}

int RAPRoomToTexture(const tagRoomLook* room, CRCompText* text, int surface) {
  if (!room || !text || !IsSurface(surface)) return 0;
  SurfaceValues v = RoomValues(room->face[surface]);
  const bool ceiling = surface == RAP_SURFACE_CEILING;
  // Sky applies to the ceiling alone. For the other surfaces ToText is told to skip the flag, so
  // the description keeps its own.
  v.sky = ceiling && room->sky == 1;
  ToText(v, ceiling, text);
  return 1;
}

int RAPTextureToRoom(CRCompText* text, tagRoomLook* room, int surface) {
  if (!text || !room || !IsSurface(surface)) return 0;
  const SurfaceValues v = FromText(text);
  tagRoomFace& f = room->face[surface];
  WHCopyText(f.picture, v.picture);
  WHCopyText(f.iconIndex, v.iconIndex);
  f.tileAcross = v.tileAcross;
  f.tileDown = v.tileDown;
  f.decal = v.decal;
  f.stream = v.stream;
  f.channel = v.channel;
  f.sampled = v.sampled;
  f.sampledType = v.sampledType;
  f.sampledDirection = v.sampledDirection;
  f.sampledDelay = v.sampledDelay;
  f.sampledDistance = v.sampledDistance;
  f.sampledWidth = v.sampledWidth;
  f.sampledHeight = v.sampledHeight;
  f.transparency = v.transparency;
  f.transparentColour = static_cast<int32_t>(v.transparentColour);
  // Other surfaces must not write this, as the look has one sky setting for all its faces.
  if (surface == RAP_SURFACE_CEILING) room->sky = v.sky ? 1 : 0;
  return 1;
}

int RAPItemToPanel(CRItem* item, CRCompPanel* panel) {
  if (!item || !panel) return 0;
  const tagItemMap& m = item->map;
  panel->CPSetEnabled(m.mpe);
  panel->CPSetPanelProfile(m.mpx, m.mpy, m.mpz);
  panel->CPSetMissingFace(m.mps);
  panel->CPSetTriangleMultiplier(m.mpt);
  return 1;
}

int RAPPanelToItemRecord(CRCompPanel* panel, CItemProp* record) {
  if (!panel || !record) return 0;
  // Stored as exactly 0 or 1, whatever non-zero value the panel reports.
  record->panelEnabled = panel->CPIsEnabled() ? 1 : 0;
  panel->CPGetPanelProfile(&record->panelAcross, &record->panelUp, &record->panelDepth);
  panel->CPGetMissingFace(&record->panelMissingFace);
  panel->CPGetTriangleMultiplier(&record->panelMultiplier);
  return 1;
}

int RAPRoomToPanel(const tagRoomLook* room, CRCompPanel* panel, int surface) {
  if (!room || !panel || !IsSurface(surface)) return 0;
  // Only the wall has a panel. Another valid surface still counts as success, with the panel left
  // as it was, so a caller can go through all surfaces without a special case.
  if (surface != RAP_SURFACE_WALL) return 1;
  const tagRoomPanel& p = room->wallPanel;
  panel->CPSetEnabled(p.enabled);
  panel->CPSetPanelProfile(p.profileX, p.profileY, p.profileZ);
  panel->CPSetMissingFace(p.missingFace);
  panel->CPSetTriangleMultiplier(p.multiplier);
  return 1;
}

// The reverse of RAPRoomToPanel, with the same rule: for a surface other than the wall it returns
// 1 and leaves the room unchanged.
int RAPPanelToRoom(CRCompPanel* panel, tagRoomLook* room, int surface) {
  if (!panel || !room || !IsSurface(surface)) return 0;
  if (surface != RAP_SURFACE_WALL) return 1;
  tagRoomPanel& p = room->wallPanel;
  p.enabled = panel->CPIsEnabled() ? 1 : 0;
  panel->CPGetPanelProfile(&p.profileX, &p.profileY, &p.profileZ);
  panel->CPGetMissingFace(&p.missingFace);
  panel->CPGetTriangleMultiplier(&p.multiplier);
  return 1;
}

// Goes one way only: the light is set from the fields of the item's face, and the item is not
// changed.
int RAPItemToLight(CRItem* item, CRLight* light) {
  if (!item || !light) return 0;
  const tagItemFace& f = item->face;
  light->LHSetDynamicLight(f.lof);
  light->LHSetLightColor(static_cast<uint32_t>(f.lcl));
  light->LHSetLightAttenuation(f.lat);
  light->LHSetLuminosity(f.lum);
  light->LHSetSourceShape(f.lsh);
  light->LHSetLightItemVisible(f.lcc);
  return 1;
}

// Gives the corners of an upright rectangle in the order top start, top end, bottom end, bottom
// start. With base (1, 0, 2), side (3, 0, 4) and height 2.5 they are (1, 2.5, 2), (4, 2.5, 6), (4,
// 0, 6) and (1, 0, 2).
int RAPPanelCorners(const D3DVECTOR* base, const D3DVECTOR* side, float height, D3DVECTOR* first,
                    D3DVECTOR* second, D3DVECTOR* third, D3DVECTOR* fourth) {
  if (!base || !side || !first || !second || !third || !fourth) return 0;
  // Both ends are worked out before any corner is written, so an output may be the same vector as
  // base or side.
  const D3DVECTOR start = *base;
  // The y of side is ignored, which keeps the bottom edge level.
  const D3DVECTOR end = {start.x + side->x, start.y, start.z + side->z};
  *first = {start.x, start.y + height, start.z};
  *second = {end.x, end.y + height, end.z};
  *third = end;
  *fourth = start;
  return 1;
}

// Point i of n evenly spaced ones on a circle of radius r about the origin; y is left for the
// caller. An n below 1 is refused, which also keeps the division from meeting zero.
int RAPPointOnCircle(D3DVECTOR* out, int i, int n, float r) {
  if (!out || n < 1) return 0;
  constexpr double kPi = 3.1415927;
  const double angle = (static_cast<double>(i) / n) * 2.0 * kPi;
  // The minus sign starts the circle at -r on x: with n = 4 and r = 2, i = 0 gives x -2, z 0, and
  // i = 1 gives x about 0, z 2.
  out->x = static_cast<float>(std::cos(angle) * -r);
  out->z = static_cast<float>(std::sin(angle) * r);
  return 1;
}
