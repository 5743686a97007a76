#include "recordkit/worldprop.h"

#include <cstddef>
#include <cstdio>
#include <new>

#include "fieldtables.h"

namespace {

using Rec = CWorldProp;

// Block order; the marker lines follow the last field.
const corekit::TagField kWorldFields[] = {
    RK_NUM("[MAP]", Int, mapView, 0),
    RK_NUM("[ICN]", Int, itemCount, 0),
    RK_NUM("[SNO]", Int, sno, 1),
    RK_NUM("[ACD]", Int, animationDelay, 3),
    RK_TEXT_FIELD("[NAM]", name, ""),
    RK_TEXT_FIELD("[FTY]", iconTypeFile, ""),
    RK_TEXT_FIELD("[FNT]", font, ""),
    RK_TEXT_FIELD("[RWN]", savedAs, ""),
    RK_TEXT_FIELD("[UUF]", userShape, ""),
    RK_TEXT_FIELD("[UEF]", userStatements, ""),
    RK_TEXT_FIELD("[MUF]", sidekinShape, ""),
    RK_TEXT_FIELD("[DEX]", failSafeTexture, ""),
    RK_TEXT_FIELD("[DEI]", failSafeIcon, ""),
    RK_TEXT_FIELD("[UBR]", release, ""),
    RK_TEXT_FIELD("[UBS]", build, ""),
    RK_TEXT_FIELD("[UBF]", further, ""),
    RK_NUM("[BAK]", Int, backFaces, 1),
    RK_NUM("[WLT]", Int, sunDynamic, 0),
    RK_NUM("[WLM]", Int, sunMobile, -1),
    RK_NUM("[LON]", Int, sunGlobal, -1),
    RK_NUM("[WIR]", Int, wireFrame, 0),
    RK_NUM("[LCL]", Long, sunColor, 0xFFFFFF),
    RK_NUM("[LAT]", Float, sunAttenuation, 0.0),
    RK_NUM("[LUM]", Long, ambientColor, 0xA0A0A0),
    RK_NUM("[LSH]", Int, ambientShown, 1),
    RK_NUM("[WLU]", Float, sunUpDown, 0.0),
    RK_NUM("[WLL]", Float, sunLeftRight, 0.0),
    RK_NUM("[WLF]", Float, sunForwardsBackwards, 1.0),
    RK_NUM("[FGA]", Int, fogOn, 0),
    RK_NUM("[WDM]", Int, wdm, -1),
    RK_NUM("[PRY]", Int, menuBase, 0),
    RK_NUM("[FGC]", Long, fogColor, 0x802020),
    RK_NUM("[FGD]", Float, fogStart, 0.0),
    RK_NUM("[FGN]", Float, fogAttenuation, 0.0),
    RK_NUM("[FGF]", Float, fogClipDistance, 0.0),
    RK_NUM("[WBG]", Long, background, 0x802020),
};
constexpr size_t kWorldFieldCount = sizeof kWorldFields / sizeof kWorldFields[0];

template <size_t N>
void PutNumber(char (&field)[N], int value) {
  std::snprintf(field, N, "%d", value);
}

}  // namespace

namespace recordkit {
FieldTable WorldFields() { return {kWorldFields, kWorldFieldCount}; }
}  // namespace recordkit

int CWorldProp::WPInitialise() {
  corekit::SetFieldDefaults(kWorldFields, kWorldFieldCount, this);
  delete markers;  // a second initialise must not leak the first list
  markers = new (std::nothrow) CRMarkerList;
  if (!markers) return 0;
  markers->MLInitialise();
  return 1;
}

int CWorldProp::WPTerminate() {
  delete markers;
  markers = nullptr;
  return 1;
}

int CWorldProp::WPCopyFrom(const CWorldProp* other) {
  if (other == this) return 1;
  corekit::CopyFields(kWorldFields, kWorldFieldCount, this, other);
  if (!markers) {
    markers = new (std::nothrow) CRMarkerList;
    if (!markers) return 0;
    markers->MLInitialise();
  }
  markers->MLCreateListFromList(other->markers);
  return 1;
}

int CWorldProp::WPSetBuildNumbers(int a, int b, int c, int d, int e) {
  PutNumber(release, a);
  PutNumber(build, d);
  if (e != -1) PutNumber(further, e);
  return 1;
}
