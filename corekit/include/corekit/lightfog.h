// The light of the sun or moon, the ambient light, an item's own light, and the world's fog and
// background. Plain value records that the world engine fills and the render drivers draw from.
#pragma once
#include <cstdint>

class CRLight {
 public:
  CRLight() {}
  ~CRLight() {}

  int LHInitialise();
  int LHTerminate();

  int LHIsDynamicLight() const;
  int LHSetDynamicLight(int flag);
  int LHIsMobileLight() const;
  int LHSetMobileLight(int flag);
  int LHIsGlobalLight() const;
  int LHSetGlobalLight(int flag);
  int LHIsLightItemVisible() const;
  int LHSetLightItemVisible(int flag);
  int LHSetLightColor(uint32_t color);
  int LHGetLightColor(uint32_t* color) const;
  int LHSetLightAttenuation(float value);
  int LHGetLightAttenuation(float* value) const;
  int LHSetLuminosity(float value);
  int LHGetLuminosity(float* value) const;
  int LHSetSourceShape(int shape);
  int LHGetSourceShape(int* shape) const;
  int LHSetUpDownAngle(float angle);
  int LHGetUpDownAngle(float* angle) const;
  int LHSetLeftRightAngle(float angle);
  int LHGetLeftRightAngle(float* angle) const;
  int LHSetForwardsBackwardsAngle(float angle);
  int LHGetForwardsBackwardsAngle(float* angle) const;

  // Copies everything but whether the carrying item is drawn, which belongs to this item.
  int LHCopyFrom(const CRLight* other);

 private:
  int dynamic;
  int mobile;
  int global;
  int itemVisible;
  uint32_t color;
  float attenuation;
  float luminosity;
  int sourceShape;
  float upDown;
  float leftRight;
  float forwardsBackwards;
};

class CRFog {
 public:
  CRFog() {}
  ~CRFog() {}

  int FGInitialise();
  int FGTerminate();

  int FGIsFogEnabled() const;
  int FGSetFogEnabled(int flag);
  int FGSetFogColor(uint32_t color);
  int FGGetFogColor(uint32_t* color) const;
  int FGSetFogStartDistance(float value);
  int FGGetFogStartDistance(float* value) const;
  int FGSetFogAttenuation(float value);
  int FGGetFogAttenuation(float* value) const;
  int FGSetClipDistanceWithFog(float value);
  int FGGetClipDistanceWithFog(float* value) const;
  int FGSetBackgroundColor(uint32_t color);
  int FGGetBackgroundColor(uint32_t* color) const;

  int FGCopyFrom(const CRFog* other);

 private:
  int enabled;
  uint32_t fogColor;
  float startDistance;
  float attenuation;
  float clipDistance;
  uint32_t background;
};
