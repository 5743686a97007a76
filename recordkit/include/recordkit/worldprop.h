// The stored form of what belongs to a whole world: its name and file, the user's supporting
// shapes and statements, the fail-safe texture, lights, fog, render options, the version that
// saved it and the go-to markers. Each field notes its tag in the [WORL] block that opens a world
// file. The record owns its marker list.
#pragma once
#include <cstdint>

#include "corekit/markers.h"
#include "recordkit/itemprop.h"

enum { RK_BUILDNUMBER = 8 };

class CWorldProp {
 public:
  CWorldProp() {}
  ~CWorldProp() { WPTerminate(); }
  CWorldProp(const CWorldProp&) = delete;
  CWorldProp& operator=(const CWorldProp&) = delete;

  // Sets the defaults and makes a new, empty marker list (0 when it cannot be made).
  int WPInitialise();
  int WPTerminate();
  int WPCopyFrom(const CWorldProp* other);
  // Release a into [UBR], build d into [UBS], e into [UBF] unless it is -1; b and c are unused.
  int WPSetBuildNumbers(int a, int b, int c, int d, int e);

  char release[RK_BUILDNUMBER];  // [UBR]
  char build[RK_BUILDNUMBER];    // [UBS]
  char further[RK_BUILDNUMBER];  // [UBF]
  int mapView;                   // [MAP] saved while the map view was on
  int sno;                       // [SNO]
  int itemCount;                 // [ICN]
  int animationDelay;            // [ACD] frames between images of animated textures
  int wireFrame;                 // [WIR]
  char name[RK_TEXT];            // [NAM]
  char savedAs[RK_TEXT];         // [RWN]
  char iconTypeFile[RK_TEXT];    // [FTY]
  char font[RK_TEXT];            // [FNT] font file of the title tips
  int backFaces;                 // [BAK]
  char failSafeTexture[RK_TEXT];  // [DEX]
  char failSafeIcon[RK_ICONINDEX];  // [DEI]
  char userShape[RK_TEXT];       // [UUF]
  char userStatements[RK_TEXT];  // [UEF]
  char sidekinShape[RK_TEXT];    // [MUF]
  int sunDynamic;                // [WLT] the world uses dynamic lighting
  int sunMobile;                 // [WLM]
  int sunGlobal;                 // [LON]
  int32_t sunColor;              // [LCL]
  float sunUpDown;               // [WLU]
  float sunLeftRight;            // [WLL]
  float sunForwardsBackwards;    // [WLF]
  float sunAttenuation;          // [LAT]
  int ambientShown;              // [LSH]
  int32_t ambientColor;          // [LUM]
  int fogOn;                     // [FGA]
  int32_t fogColor;              // [FGC]
  float fogStart;                // [FGD]
  float fogAttenuation;          // [FGN]
  float fogClipDistance;         // [FGF]
  int32_t background;            // [WBG]
  int wdm;                       // [WDM]
  int menuBase;                  // [PRY]
  CRMarkerList* markers = nullptr;
};
