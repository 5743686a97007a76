#include "common/surfaceoptions.h"

#include "common/iconextra.h"
#include "corekit/comptext.h"

namespace common {

void SurfaceToOptions(const CRCompText& surface, CIconExtra& options) {
  int flag = 0, type = 0, delay = 0, channel = 0;
  float value = 0;
  uint32_t colour = 0;
  surface.CTGetIsDecalOrLight(&flag), options.IESetNoModulate(flag);
  surface.CTGetIsStreamInterface(&flag), options.IESetIsStreamInterface(flag);
  surface.CTGetStreamChannelID(&channel), options.IESetStreamChannelID(channel);
  surface.CTGetIsSampledAnimation(&flag), options.IESetIsSampledAnimation(flag);
  surface.CTGetSampledAnimType(&type), options.IESetSampledAnimType(type);
  surface.CTGetSampledAnimDirection(&value), options.IESetSampledAnimDirection(value);
  surface.CTGetSampledAnimDelay(&delay), options.IESetSampledAnimDelay(delay);
  surface.CTGetSampledAnimDistance(&value), options.IESetSampledAnimDistance(value);
  surface.CTGetSampledAnimWidth(&value), options.IESetSampledAnimWidth(value);
  surface.CTGetSampledAnimHeight(&value), options.IESetSampledAnimHeight(value);
  surface.CTGetIsTransparency(&flag), options.IESetIsTransparency(flag);
  surface.CTGetTransparencyColor(&colour), options.IESetTransparencyColor(colour);
}

void OptionsToSurface(const CIconExtra& options, CRCompText& surface) {
  int flag = 0, type = 0, delay = 0, channel = 0;
  float value = 0;
  uint32_t colour = 0;
  options.IEGetNoModulate(flag), surface.CTSetIsDecalOrLight(flag);
  options.IEGetIsStreamInterface(flag), surface.CTSetIsStreamInterface(flag);
  options.IEGetStreamChannelID(channel), surface.CTSetStreamChannelID(channel);
  options.IEGetIsSampledAnimation(flag), surface.CTSetIsSampledAnimation(flag);
  options.IEGetSampledAnimType(type), surface.CTSetSampledAnimType(type);
  options.IEGetSampledAnimDirection(value), surface.CTSetSampledAnimDirection(value);
  options.IEGetSampledAnimDelay(delay), surface.CTSetSampledAnimDelay(delay);
  options.IEGetSampledAnimDistance(value), surface.CTSetSampledAnimDistance(value);
  options.IEGetSampledAnimWidth(value), surface.CTSetSampledAnimWidth(value);
  options.IEGetSampledAnimHeight(value), surface.CTSetSampledAnimHeight(value);
  options.IEGetIsTransparency(flag), surface.CTSetIsTransparency(flag);
  options.IEGetTransparencyColor(colour), surface.CTSetTransparencyColor(colour);
}

}  // namespace common
