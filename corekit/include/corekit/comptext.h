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
  int CTGetSource(char* out) const;
  int CTSetTexture(const char* text);
  int CTGetTexture(char* out) const;
  int CTSetIconIndex(const char* text);
  int CTGetIconIndex(char* out) const;
  int CTSetDisplayText(const char* text);
  int CTGetDisplayText(char* out) const;

  int CTSetIsSkyFace(int flag);
  int CTGetIsSkyFace(int* flag) const;
  int CTSetIsDecalOrLight(int flag);
  int CTGetIsDecalOrLight(int* flag) const;
  int CTSetIsStreamInterface(int flag);
  int CTGetIsStreamInterface(int* flag) const;
  int CTSetStreamChannelID(int id);
  int CTGetStreamChannelID(int* id) const;
  int CTSetIsSampledAnimation(int flag);
  int CTGetIsSampledAnimation(int* flag) const;
  int CTSetSampledAnimType(int type);
  int CTGetSampledAnimType(int* type) const;
  int CTSetSampledAnimDirection(float direction);
  int CTGetSampledAnimDirection(float* direction) const;
  int CTSetSampledAnimDelay(int delay);
  int CTGetSampledAnimDelay(int* delay) const;
  int CTSetSampledAnimDistance(float distance);
  int CTGetSampledAnimDistance(float* distance) const;
  int CTSetSampledAnimWidth(float width);
  int CTGetSampledAnimWidth(float* width) const;
  int CTSetSampledAnimHeight(float height);
  int CTGetSampledAnimHeight(float* height) const;
  int CTSetIsTransparency(int flag);
  int CTGetIsTransparency(int* flag) const;
  int CTSetTransparencyColor(uint32_t color);
  int CTGetTransparencyColor(uint32_t* color) const;
  int CTSetTiling(int across, int down);
  int CTGetTiling(int* across, int* down) const;

  int CTCopyFrom(const CRCompText* other);

  // Same source file and drawn alike (texture animations are found by this).
  int CTIsTheSameSourceAs(const CRCompText* other) const;
  // Same loaded image and drawn alike (loaded textures are shared by this).
  int CTIsTheSameImageAs(const CRCompText* other) const;
  // Drawn alike; tiling counts only for sky faces and sampled animations.
  int CTIsTheSamePropertiesAs(const CRCompText* other) const;
  // Same stream plug-in.
  int CTIsTheSamePluginAs(const CRCompText* other) const;
  // Every text and every value equal: the one record could stand for both.
  int CTIsIdenticalTo(const CRCompText* other) const;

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
