#include "corekit/lightfog.h"

namespace {
template <class T>
int Put(T* out, T value) {
  *out = value;
  return 1;
}
}  // namespace

int CRLight::LHInitialise() {
  dynamic = mobile = global = 0;
  itemVisible = 1;
  color = 0xFFFFFF;
  attenuation = 0.1f;
  luminosity = 1.0f;
  sourceShape = 0;
  upDown = leftRight = forwardsBackwards = 0.0f;
  return 1;
}

int CRLight::LHTerminate() { return 1; }

int CRLight::LHIsDynamicLight() const { return dynamic; }
int CRLight::LHSetDynamicLight(int flag) { return Put(&dynamic, flag); }
int CRLight::LHIsMobileLight() const { return mobile; }
int CRLight::LHSetMobileLight(int flag) { return Put(&mobile, flag); }
int CRLight::LHIsGlobalLight() const { return global; }
int CRLight::LHSetGlobalLight(int flag) { return Put(&global, flag); }
int CRLight::LHIsLightItemVisible() const { return itemVisible; }
int CRLight::LHSetLightItemVisible(int flag) { return Put(&itemVisible, flag); }
int CRLight::LHSetLightColor(uint32_t c) { return Put(&color, c); }
int CRLight::LHGetLightColor(uint32_t* c) const { return Put(c, color); }
int CRLight::LHSetLightAttenuation(float v) { return Put(&attenuation, v); }
int CRLight::LHGetLightAttenuation(float* v) const { return Put(v, attenuation); }
int CRLight::LHSetLuminosity(float v) { return Put(&luminosity, v); }
int CRLight::LHGetLuminosity(float* v) const { return Put(v, luminosity); }
int CRLight::LHSetSourceShape(int s) { return Put(&sourceShape, s); }
int CRLight::LHGetSourceShape(int* s) const { return Put(s, sourceShape); }
int CRLight::LHSetUpDownAngle(float a) { return Put(&upDown, a); }
int CRLight::LHGetUpDownAngle(float* a) const { return Put(a, upDown); }
int CRLight::LHSetLeftRightAngle(float a) { return Put(&leftRight, a); }
int CRLight::LHGetLeftRightAngle(float* a) const { return Put(a, leftRight); }
int CRLight::LHSetForwardsBackwardsAngle(float a) { return Put(&forwardsBackwards, a); }
int CRLight::LHGetForwardsBackwardsAngle(float* a) const { return Put(a, forwardsBackwards); }

int CRLight::LHCopyFrom(const CRLight* other) {
  const int keep = itemVisible;
  if (other != this) *this = *other;
  itemVisible = keep;
  return 1;
}

int CRFog::FGInitialise() {
  enabled = 0;
  fogColor = 0x000000FF;
  startDistance = 30.0f;
  attenuation = 0.4f;
  clipDistance = 40.0f;
  background = 0x00FF0000;
  return 1;
}

int CRFog::FGTerminate() { return 1; }

int CRFog::FGIsFogEnabled() const { return enabled; }
int CRFog::FGSetFogEnabled(int flag) { return Put(&enabled, flag); }
int CRFog::FGSetFogColor(uint32_t c) { return Put(&fogColor, c); }
int CRFog::FGGetFogColor(uint32_t* c) const { return Put(c, fogColor); }
int CRFog::FGSetFogStartDistance(float v) { return Put(&startDistance, v); }
int CRFog::FGGetFogStartDistance(float* v) const { return Put(v, startDistance); }
int CRFog::FGSetFogAttenuation(float v) { return Put(&attenuation, v); }
int CRFog::FGGetFogAttenuation(float* v) const { return Put(v, attenuation); }
int CRFog::FGSetClipDistanceWithFog(float v) { return Put(&clipDistance, v); }
int CRFog::FGGetClipDistanceWithFog(float* v) const { return Put(v, clipDistance); }
int CRFog::FGSetBackgroundColor(uint32_t c) { return Put(&background, c); }
int CRFog::FGGetBackgroundColor(uint32_t* c) const { return Put(c, background); }

int CRFog::FGCopyFrom(const CRFog* other) {
  if (other != this) *this = *other;
  return 1;
}
