#include "corekit/comptext.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "corekit/filetypes.h"
#include "corekit/texthelp.h"
#include "textcopy.h"

namespace {

// Equal ignoring case, with '/' and '\' alike; two empty texts are equal.
bool SameName(const char* a, const char* b) {
  size_t len = std::strlen(a);
  return len == std::strlen(b) && RUstrNIcmp(a, b, static_cast<int>(len));
}

template <size_t N>
int SetText(char (&field)[N], const char* text) {
  corekit::CopyBounded(field, text ? text : "", N - 1);
  return 1;
}

template <size_t N>
int GetText(const char (&field)[N], char* out) {
  std::memcpy(out, field, std::strlen(field) + 1);
  return 1;
}

// Bit for bit: -0.0 is written apart from 0.0, and a NaN is the same as itself.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

template <class T>
int Put(T* out, T value) {
  *out = value;
  return 1;
}

}  // namespace

int CRCompText::CTInitialise() {
  source[0] = texture[0] = iconIndex[0] = displayText[0] = '\0';
  isSkyFace = isDecalOrLight = isStreamInterface = 0;
  streamChannel = -1;
  isSampled = 0;
  sampledType = -1;
  sampledDirection = 0.0f;
  sampledDelay = 0;
  sampledDistance = sampledWidth = sampledHeight = 1.0f;
  isTransparency = 0;
  transparentColor = 0xD0D0D0;
  tileAcross = tileDown = 1;
  return 1;
}

int CRCompText::CTTerminate() { return 1; }

int CRCompText::CTSetSource(const char* text) { return SetText(source, text); }
int CRCompText::CTGetSource(char* out) const { return GetText(source, out); }
int CRCompText::CTSetTexture(const char* text) { return SetText(texture, text); }
int CRCompText::CTGetTexture(char* out) const { return GetText(texture, out); }
int CRCompText::CTSetIconIndex(const char* text) { return SetText(iconIndex, text); }
int CRCompText::CTGetIconIndex(char* out) const { return GetText(iconIndex, out); }
int CRCompText::CTSetDisplayText(const char* text) { return SetText(displayText, text); }
int CRCompText::CTGetDisplayText(char* out) const { return GetText(displayText, out); }

int CRCompText::CTSetIsSkyFace(int flag) { return Put(&isSkyFace, flag); }
int CRCompText::CTGetIsSkyFace(int* flag) const { return Put(flag, isSkyFace); }
int CRCompText::CTSetIsDecalOrLight(int flag) { return Put(&isDecalOrLight, flag); }
int CRCompText::CTGetIsDecalOrLight(int* flag) const { return Put(flag, isDecalOrLight); }
int CRCompText::CTSetIsStreamInterface(int flag) { return Put(&isStreamInterface, flag); }
int CRCompText::CTGetIsStreamInterface(int* flag) const { return Put(flag, isStreamInterface); }
int CRCompText::CTSetStreamChannelID(int id) { return Put(&streamChannel, id); }
int CRCompText::CTGetStreamChannelID(int* id) const { return Put(id, streamChannel); }
int CRCompText::CTSetIsSampledAnimation(int flag) { return Put(&isSampled, flag); }
int CRCompText::CTGetIsSampledAnimation(int* flag) const { return Put(flag, isSampled); }
int CRCompText::CTSetSampledAnimType(int type) { return Put(&sampledType, type); }
int CRCompText::CTGetSampledAnimType(int* type) const { return Put(type, sampledType); }
int CRCompText::CTSetSampledAnimDirection(float d) { return Put(&sampledDirection, d); }
int CRCompText::CTGetSampledAnimDirection(float* d) const { return Put(d, sampledDirection); }
int CRCompText::CTSetSampledAnimDelay(int delay) { return Put(&sampledDelay, delay); }
int CRCompText::CTGetSampledAnimDelay(int* delay) const { return Put(delay, sampledDelay); }
int CRCompText::CTSetSampledAnimDistance(float d) { return Put(&sampledDistance, d); }
int CRCompText::CTGetSampledAnimDistance(float* d) const { return Put(d, sampledDistance); }
int CRCompText::CTSetSampledAnimWidth(float w) { return Put(&sampledWidth, w); }
int CRCompText::CTGetSampledAnimWidth(float* w) const { return Put(w, sampledWidth); }
int CRCompText::CTSetSampledAnimHeight(float h) { return Put(&sampledHeight, h); }
int CRCompText::CTGetSampledAnimHeight(float* h) const { return Put(h, sampledHeight); }
int CRCompText::CTSetIsTransparency(int flag) { return Put(&isTransparency, flag); }
int CRCompText::CTGetIsTransparency(int* flag) const { return Put(flag, isTransparency); }
int CRCompText::CTSetTransparencyColor(uint32_t c) { return Put(&transparentColor, c); }
int CRCompText::CTGetTransparencyColor(uint32_t* c) const { return Put(c, transparentColor); }

int CRCompText::CTSetTiling(int across, int down) {
  tileAcross = across;
  tileDown = down;
  return 1;
}

int CRCompText::CTGetTiling(int* across, int* down) const {
  *across = tileAcross;
  *down = tileDown;
  return 1;
}

int CRCompText::CTCopyFrom(const CRCompText* other) {
  if (!other) return 0;
  if (other != this) *this = *other;
  return 1;
}

int CRCompText::CTIsTheSamePropertiesAs(const CRCompText* o) const {
  if (isSkyFace != o->isSkyFace || isDecalOrLight != o->isDecalOrLight ||
      isStreamInterface != o->isStreamInterface || streamChannel != o->streamChannel ||
      isSampled != o->isSampled || isTransparency != o->isTransparency)
    return 0;
  const bool sameTiling = tileAcross == o->tileAcross && tileDown == o->tileDown;
  if (isSkyFace && !sameTiling) return 0;
  if (isSampled &&
      (!sameTiling || sampledType != o->sampledType || sampledDirection != o->sampledDirection ||
       sampledDelay != o->sampledDelay || sampledDistance != o->sampledDistance ||
       sampledWidth != o->sampledWidth || sampledHeight != o->sampledHeight))
    return 0;
  if (isTransparency && transparentColor != o->transparentColor) return 0;
  return 1;
}

int CRCompText::CTIsTheSameSourceAs(const CRCompText* o) const {
  return SameName(source, o->source) && CTIsTheSamePropertiesAs(o) ? 1 : 0;
}

int CRCompText::CTIsTheSameImageAs(const CRCompText* o) const {
  return SameName(texture, o->texture) && std::strcmp(iconIndex, o->iconIndex) == 0 &&
                 std::strcmp(displayText, o->displayText) == 0 && CTIsTheSamePropertiesAs(o)
             ? 1
             : 0;
}

int CRCompText::CTIsTheSamePluginAs(const CRCompText* o) const {
  return SameName(texture, o->texture) ? 1 : 0;
}

int CRCompText::CTIsIdenticalTo(const CRCompText* o) const {
  // The values first and texts by their first character: most records compared are alike with
  // empty or short texts, and a mesh compares one for every face it is given.
  auto sameText = [](const char* a, const char* b) {
    return a[0] == b[0] && (a[0] == '\0' || std::strcmp(a + 1, b + 1) == 0);
  };
  return isSkyFace == o->isSkyFace && isDecalOrLight == o->isDecalOrLight &&
                 isStreamInterface == o->isStreamInterface && streamChannel == o->streamChannel &&
                 isSampled == o->isSampled && sampledType == o->sampledType &&
                 SameBits(sampledDirection, o->sampledDirection) && sampledDelay == o->sampledDelay &&
                 SameBits(sampledDistance, o->sampledDistance) &&
                 SameBits(sampledWidth, o->sampledWidth) && SameBits(sampledHeight, o->sampledHeight) &&
                 isTransparency == o->isTransparency && transparentColor == o->transparentColor &&
                 tileAcross == o->tileAcross && tileDown == o->tileDown &&
                 sameText(source, o->source) && sameText(texture, o->texture) &&
                 sameText(iconIndex, o->iconIndex) && sameText(displayText, o->displayText)
             ? 1
             : 0;
}

int CRCompText::CTIsANBFileType() const {
  return RUGetFileType(source) == RFT_TEXTURELIST ? 1 : 0;
}

int CRCompText::CTIsSampledAnimation() const { return isSampled != 0 ? 1 : 0; }

int CRCompText::CTIsStreamAnimation() const {
  return isStreamInterface && RUFileHasEnding(source, "_rsi.dll") ? 1 : 0;
}

int CRCompText::CTIsAnimated() const {
  return CTIsANBFileType() || CTIsSampledAnimation() || CTIsStreamAnimation() ? 1 : 0;
}
