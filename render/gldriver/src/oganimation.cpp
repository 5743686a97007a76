// The driver's animated textures: loading them through the shared animation store, linking the
// mesh nodes that show them, and applying each tick to those nodes and their dynamic-pool copies.
#include <cstring>

#include "corekit/comptext.h"
#include "corekit/pathtokens.h"
#include "ogstate.h"

namespace {

int TickNode(void* mesh, void* image, CPicturekitList* frame) {
  return OGTextureTick(static_cast<OGMeshNode*>(mesh), static_cast<CRAnimatedImage*>(image), frame);
}

class OGAnimationSide : public TXAnimationSide {
 public:
  // Frames named from the list's own folder are found there; other tokens stay as written.
  void TXFramePath(const char* listPath, char* path) override {
    if (std::strncmp(path, RU_TOKEN_WORLDDIR, std::strlen(RU_TOKEN_WORLDDIR)) == 0)
      RUDeRelativiseFileName(listPath, path);
  }
  // Frames get their OpenGL texture while they load, unlike still textures.
  int TXFrameStored(CRCompText* frame, int wrap) override {
    GLuint number = 0;
    return OGGetTextureNumber(&number, wrap, nullptr, frame);
  }
  AIAnimationCallBack TXTickFunction() override { return &TickNode; }
  int TXPluginColorDepth() override { return 32; }
};

OGAnimationSide g_animationSide;

void RaiseCounters(OGMeshNode* node) { TXAdvanceWaveCounters(&node->scrollWave, &node->squirm); }

// The sky: faces showing the image take its new frame; a scroll moves every sky pool vertex that
// shows the image, the wave added to the offset and scaled by the sky's first group's image.
int SkyTick(OGMeshNode* node, CRAnimatedImage* image, CPicturekitList* frame) {
  OGPool& pool = g_og.pools[OG_KIND_SKY];
  if (image->AIIsANBFileTypeClick()) {
    for (OGSkyFace& face : g_og.sky) {
      if (face.animated != image) continue;
      face.texture = frame->textureNumber;
      if (face.group >= 0 && GLuint(face.group) < pool.groups.count)
        pool.groups.data[face.group].texture = frame->textureNumber;
    }
  }
  if (image->AIIsDeltaSTClick()) {
    float ds = 0, dt = 0, as = 0, at = 0;
    int wave = 0;
    image->AIGetDeltaST(&ds, &dt, &wave);
    CRAnimatedImage* first = node->groupCount ? node->groups[0].animated : nullptr;
    if (first) first->AIGetDeltaSTSquirm(&as, &at);
    for (GLuint i = 0; i < pool.vertices.count; ++i) {
      OGVertex& v = pool.vertices.data[i];
      if (v.animated != image) continue;
      v.s = v.baseS + ds;
      v.t = v.baseT + dt;
      if (wave) {
        v.s += TXWave(v.baseS, node->scrollWave, TX_SCROLL_WAVE_PERIOD, as);
        v.t += TXWave(v.baseT, node->squirm, TX_SQUIRM_PERIOD, at);
      }
    }
  }
  RaiseCounters(node);
  return 1;
}

}  // namespace

TXAnimationStore* OGAnimationStore() {
  g_og.animations.textures = OGTextureStore();
  g_og.animations.side = &g_animationSide;
  return &g_og.animations;
}

int OGLoadAnimatedTexture(CRCompText* description) {
  return TXLoadAnimatedTexture(OGAnimationStore(), description, GL_REPEAT);
}

int OGAnimationClick() {
  if (!g_og.animations.registry) return 1;
  return g_og.animations.registry->ACClick();
}

void OGLinkAnimation(OGMeshNode* node, CRCompText* texture) {
  CRAnimatedImage* image = nullptr;
  if (!node || !texture || !texture->CTIsAnimated() || !g_og.animations.registry ||
      !g_og.animations.registry->ACFindAnimatedImage(texture, &image))
    return;
  image->AIAddMeshReference(node);
  for (GLuint i = 0; i < node->groupCount; ++i) node->groups[i].animated = image;
  for (GLuint i = 0; i < node->vertexCount; ++i) node->vertices[i].animated = image;
}

void OGUnlinkAnimation(OGMeshNode* node) {
  if (node && node->kind == OG_KIND_SKY && node->animated) OGUnlinkSkyFaces(node);
  if (!node || node->groups.empty()) return;
  CRAnimatedImage* last = nullptr;
  for (GLuint i = 0; i < node->groupCount; ++i) {
    CRAnimatedImage* image = node->groups[i].animated;
    if (image && image != last) image->AIDeleteMeshReference(node);
    last = image;
  }
}

int OGTextureTick(OGMeshNode* node, CRAnimatedImage* image, CPicturekitList* frame) {
  if (!node || !image || !frame) return 0;
  g_og.sceneChanged = 1;  // the image moved on: the next frame shows it
  if (node->kind == OG_KIND_SKY) return SkyTick(node, image, frame);
  // A hidden node has no pool copy to change.
  if (OGEffectiveKind(node) != OG_KIND_DYNAMIC) return 1;
  OGPool& pool = OGFreshPool(OG_KIND_DYNAMIC);
  const bool groupsInPool = node->firstGroup + node->groupCount <= pool.groups.count;
  const bool verticesInPool = node->baseVertex + node->vertexCount <= pool.vertices.count;

  // A new plug-in frame is converted by the first node that meets it in this tick.
  if (image->AIIsPluginClick() && !image->AIIsPluginFrameConverted() && frame->image) {
    image->AIGetPluginImage(frame->image);
    if (frame->textureNumber && g_og.context) glDeleteTextures(1, &frame->textureNumber);
    frame->ILSetTextureNumber(0);
    GLuint number = 0;
    if (frame->description) OGGetTextureNumber(&number, GL_REPEAT, nullptr, frame->description);
    image->AISetPluginFrameConverted(1);
  }
  if (image->AIIsANBFileTypeClick() || image->AIIsPluginClick()) {
    for (GLuint i = 0; i < node->groupCount; ++i) {
      if (node->groups[i].animated != image) continue;
      node->groups[i].texture = frame->textureNumber;
      if (groupsInPool) pool.groups.data[node->firstGroup + i].texture = frame->textureNumber;
    }
  }
  if (image->AIIsDeltaSTClick()) {
    float ds = 0, dt = 0, as = 0, at = 0;
    int wave = 0;
    image->AIGetDeltaST(&ds, &dt, &wave);
    image->AIGetDeltaSTSquirm(&as, &at);
    for (GLuint i = 0; i < node->vertexCount; ++i) {
      OGVertex& v = node->vertices[i];
      if (v.animated != image) continue;
      v.s = TXScrolled(v.baseS, ds, wave, node->scrollWave, TX_SCROLL_WAVE_PERIOD, as);
      v.t = TXScrolled(v.baseT, dt, wave, node->squirm, TX_SQUIRM_PERIOD, at);
      if (verticesInPool) {
        pool.vertices.data[node->baseVertex + i].s = v.s;
        pool.vertices.data[node->baseVertex + i].t = v.t;
      }
    }
  }
  RaiseCounters(node);
  return 1;
}

void OGDeleteAnimations() { TXDeleteAnimations(&g_og.animations); }
