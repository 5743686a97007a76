// The surface content record (CRCompText) as the texture list uses it: created and prepared by
// each entry, copied from the surface that asked for the texture, compared by image, and asked
// whether its pixels come from a stream plug-in.
//
// The core library owns this record. Until its header is part of the core library, this is the
// record's form here, with the same names, fields and comparisons; replace this file's body with
// an include of the core library's header when that lands.
#pragma once

#include <cstring>

#include "corekit/filetypes.h"
#include "corekit/texthelp.h"

class CRCompText {
 public:
  CRCompText() {}
  ~CRCompText() {}

  int CTInitialise() {
    source[0] = texture[0] = iconIndex[0] = displayText[0] = '\0';
    skyFace = decalOrLight = streamInterface = sampled = transparency = 0;
    streamChannel = sampledType = -1;
    sampledDirection = 0.0f;
    sampledDelay = 0;
    sampledDistance = sampledWidth = sampledHeight = 1.0f;
    transparentColour = 0xD0D0D0;
    tilingAcross = tilingDown = 1;
    return 1;
  }
  int CTTerminate() { return 1; }

  int CTSetSource(const char* text) { return RUSafeStrncpy(source, text, RU_MAX_PATH), 1; }
  int CTSetTexture(const char* text) { return RUSafeStrncpy(texture, text, RU_MAX_PATH), 1; }
  int CTSetIconIndex(const char* text) {
    return RUSafeStrncpy(iconIndex, text, RU_MAX_ICONINDEX), 1;
  }
  int CTSetIsSkyFace(int on) { return skyFace = on, 1; }
  int CTSetIsStreamInterface(int on) { return streamInterface = on, 1; }
  int CTSetTiling(int across, int down) { return tilingAcross = across, tilingDown = down, 1; }

  int CTCopyFrom(const CRCompText* other) {
    if (other && other != this) *this = *other;
    return 1;
  }

  int CTIsTheSamePropertiesAs(const CRCompText* o) const {
    if (!o) return 0;
    if (skyFace != o->skyFace || decalOrLight != o->decalOrLight ||
        streamInterface != o->streamInterface || streamChannel != o->streamChannel ||
        sampled != o->sampled || transparency != o->transparency)
      return 0;
    bool sameTiling = tilingAcross == o->tilingAcross && tilingDown == o->tilingDown;
    if (skyFace && !sameTiling) return 0;
    if (sampled && (!sameTiling || sampledType != o->sampledType ||
                    sampledDirection != o->sampledDirection || sampledDelay != o->sampledDelay ||
                    sampledDistance != o->sampledDistance || sampledWidth != o->sampledWidth ||
                    sampledHeight != o->sampledHeight))
      return 0;
    if (transparency && transparentColour != o->transparentColour) return 0;
    return 1;
  }

  int CTIsTheSameImageAs(const CRCompText* o) const {
    if (!o) return 0;
    size_t n = std::strlen(texture);
    if (n != std::strlen(o->texture) || (n && !RUstrNIcmp(texture, o->texture, int(n)))) return 0;
    if (std::strcmp(iconIndex, o->iconIndex) || std::strcmp(displayText, o->displayText)) return 0;
    return CTIsTheSamePropertiesAs(o);
  }

  int CTIsStreamAnimation() const {
    return streamInterface && RUFileHasEnding(source, "_rsi.dll") ? 1 : 0;
  }

 private:
  char source[RU_MAX_PATH + 1];
  char texture[RU_MAX_PATH + 1];
  char iconIndex[RU_MAX_ICONINDEX + 1];
  char displayText[513];
  int skyFace, decalOrLight, streamInterface, streamChannel;
  int sampled, sampledType;
  float sampledDirection;
  int sampledDelay;
  float sampledDistance, sampledWidth, sampledHeight;
  int transparency;
  uint32_t transparentColour;
  int tilingAcross, tilingDown;
};
