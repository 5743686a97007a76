// What one surface shows: the picture, icon, texture list or stream plug-in on a face of a room,
// an item, a shape, a mesh triangle or the sky, and how it is drawn. A plain value record that
// every library hands around; texture lists, animations and plug-ins are shared by comparing them.
#pragma once
#include <cstdint>

#include "corekit/limits.h"

enum { RU_MAX_DISPLAYTEXT = 512 };

class CRCompText {
 public:
  CRCompText() {}
  ~CRCompText() {}

  int CTInitialise();
  int CTTerminate();

  // Texts: setters cut what does not fit; getters need a buffer of the field's width.
  int CTSetSource(const char* text);
  int CTGetSource(char* out);
  int CTSetTexture(const char* text);
  int CTGetTexture(char* out);
  int CTSetIconIndex(const char* text);
  int CTGetIconIndex(char* out);
  int CTSetDisplayText(const char* text);
  int CTGetDisplayText(char* out);

  int CTSetIsSkyFace(int flag);
  int CTGetIsSkyFace(int* flag);
  int CTSetIsDecalOrLight(int flag);
  int CTGetIsDecalOrLight(int* flag);
  int CTSetIsStreamInterface(int flag);
  int CTGetIsStreamInterface(int* flag);
  int CTSetStreamChannelID(int id);
  int CTGetStreamChannelID(int* id);
  int CTSetIsSampledAnimation(int flag);
  int CTGetIsSampledAnimation(int* flag);
  int CTSetSampledAnimType(int type);
  int CTGetSampledAnimType(int* type);
  int CTSetSampledAnimDirection(float direction);
  int CTGetSampledAnimDirection(float* direction);
  int CTSetSampledAnimDelay(int delay);
  int CTGetSampledAnimDelay(int* delay);
  int CTSetSampledAnimDistance(float distance);
  int CTGetSampledAnimDistance(float* distance);
  int CTSetSampledAnimWidth(float width);
  int CTGetSampledAnimWidth(float* width);
  int CTSetSampledAnimHeight(float height);
  int CTGetSampledAnimHeight(float* height);
  int CTSetIsTransparency(int flag);
  int CTGetIsTransparency(int* flag);
  int CTSetTransparencyColor(uint32_t color);
  int CTGetTransparencyColor(uint32_t* color);
  int CTSetTiling(int across, int down);
  int CTGetTiling(int* across, int* down);

  int CTCopyFrom(const CRCompText* other);

  // Same source file and drawn alike (texture animations are found by this).
  int CTIsTheSameSourceAs(const CRCompText* other) const;
  // Same loaded image and drawn alike (loaded textures are shared by this).
  int CTIsTheSameImageAs(const CRCompText* other) const;
  // Drawn alike; tiling counts only for sky faces and sampled animations.
  int CTIsTheSamePropertiesAs(const CRCompText* other) const;
  // Same stream plug-in.
  int CTIsTheSamePluginAs(const CRCompText* other) const;

  int CTIsAnimated() const;
  int CTIsANBFileType() const;
  int CTIsSampledAnimation() const;
  int CTIsStreamAnimation() const;

 private:
  char source[RU_MAX_PATH + 1];
  char texture[RU_MAX_PATH + 1];
  char iconIndex[RU_MAX_ICONINDEX + 1];
  char displayText[RU_MAX_DISPLAYTEXT + 1];
  int isSkyFace;
  int isDecalOrLight;
  int isStreamInterface;
  int streamChannel;
  int isSampled;
  int sampledType;
  float sampledDirection;
  int sampledDelay;
  float sampledDistance;
  float sampledWidth;
  float sampledHeight;
  int isTransparency;
  uint32_t transparentColor;
  int tileAcross;
  int tileDown;
};
