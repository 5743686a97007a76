// The driver's sides of the shared texture and animation stores (ordinals 22, 35 and 36): texture
// objects made from the loaded images, and the list of faces that show animated textures.
#include <list>
#include <vector>

#include "dxstate.h"

namespace {

// A face that shows an animated texture, with the texture coordinates it had when it joined (all
// of its vertices', so that a scroll never walks a shorter list than the face has).
struct DXAnimatedFace {
  IDirect3DRMFace* face;
  IDirect3DRMMeshBuilder* mesh;
  CRAnimatedImage* image;
  std::vector<float> base;  // u, v per vertex
};

std::list<DXAnimatedFace> g_faces;

int Tick(void* mesh, void* animated, CPicturekitList* frame) {
  auto* entry = static_cast<DXAnimatedFace*>(mesh);
  auto* image = static_cast<CRAnimatedImage*>(animated);
  if (!entry || !image || !frame) return 0;
  // A new plug-in frame is converted once, by the first face that meets it in this tick.
  if (image->AIIsPluginClick() && !image->AIIsPluginFrameConverted() && frame->image) {
    image->AIGetPluginImage(frame->image);
    if (frame->textureObject) frame->textureObject->Changed(1, 1);
    image->AISetPluginFrameConverted(1);
  }
  if ((image->AIIsANBFileTypeClick() || image->AIIsPluginClick()) && frame->textureObject)
    entry->face->SetTexture(frame->textureObject);
  if (image->AIIsDeltaSTClick()) {
    float ds = 0, dt = 0;
    int wave = 0;
    image->AIGetDeltaST(&ds, &dt, &wave);
    for (size_t k = 0; k * 2 + 1 < entry->base.size(); ++k)
      entry->face->SetTextureCoordinates(static_cast<int>(k), entry->base[k * 2] + ds,
                                         entry->base[k * 2 + 1] + dt);
  }
  return 1;
}

class DXTextureSide : public TXDriverSide {
 public:
  void TXSetComment(const char* text) override { RWSetComment(text); }
  void TXSetErrorCode(unsigned code) override { RWSetError(code); }
  int TXMakeTextureObject(CPicturekitList* record, CRCompText*,
                          IDirect3DRMTexture** out) override {
    *out = nullptr;
    return record->image && DXLoadImagenoRelease(record->image, out);
  }
  // A transparent colour (0x00BBGGRR in the description) keys the texture as 0x00RRGGBB.
  void TXRecordLoaded(CPicturekitList* record, CRCompText* description) override {
    int transparent = 0;
    uint32_t colour = 0;
    if (!record->textureObject || !description->CTGetIsTransparency(&transparent) ||
        !transparent || !description->CTGetTransparencyColor(&colour))
      return;
    record->textureObject->SetDecalTransparency(1);
    record->textureObject->SetDecalTransparentColor(((colour & 255) << 16) | (colour & 0xFF00) |
                                                    ((colour >> 16) & 255));
  }
  void TXPrepareSkyFailSafe(CRCompText* skyFailSafe, CRCompText* face) override {
    int across = 1, down = 1;
    face->CTGetTiling(&across, &down);
    skyFailSafe->CTSetTiling(across, down);
  }
};

class DXAnimationSide : public TXAnimationSide {
 public:
  AIAnimationCallBack TXTickFunction() override { return &Tick; }
  int TXPluginColorDepth() override { return 16; }
  int TXWholeFrameDescriptions() override { return 1; }
};

DXTextureSide g_textureSide;
DXAnimationSide g_animationSide;

}  // namespace

TXTextureStore* DXTextureStore() {
  g_rw.textures.side = &g_textureSide;
  g_rw.textures.bitmap = g_rw.bitmap.get();
  g_rw.textures.icon = g_rw.icon.get();
  return &g_rw.textures;
}

TXAnimationStore* DXAnimationStore() {
  g_rw.animations.textures = DXTextureStore();
  g_rw.animations.side = &g_animationSide;
  return &g_rw.animations;
}

IDirect3DRMTexture* DXFindTexture(CRCompText* description) {
  CPicturekitList* found = nullptr;
  if (!description || !GILFindTexture(&g_rw.textures.head, description, &found)) return nullptr;
  return found->textureObject;
}

int RWLoadTexture(CRCompText* description) {
  if (!description) return 0;
  RWEnter();
  if (description->CTIsAnimated()) return TXLoadAnimatedTexture(DXAnimationStore(), description, 0);
  return TXLoadStaticTexture(DXTextureStore(), description);
}

int RWSetFailSafeTexture(CRCompText* description) {
  if (!RWLoadTexture(description)) return 0;
  return TXKeepFailSafeTexture(DXTextureStore(), description);
}

void DXRegisterAnimatedFace(CRCompText* description, IDirect3DRMFace* face) {
  CRAnimatedImage* image = nullptr;
  if (!description || !face || !description->CTIsAnimated() || !g_rw.animations.registry ||
      !g_rw.animations.registry->ACFindAnimatedImage(description, &image))
    return;
  DXAnimatedFace entry{face, face->GetOwner(), image, {}};
  for (int k = 0; k < face->GetVertexCount(); ++k) {
    float u = 0, v = 0;
    face->GetTextureCoordinates(k, &u, &v);
    entry.base.insert(entry.base.end(), {u, v});
  }
  g_faces.push_back(std::move(entry));
  image->AIAddMeshReference(&g_faces.back());
}

void DXRemoveMeshBuilderFaces(IDirect3DRMMeshBuilder* mesh) {
  for (auto it = g_faces.begin(); it != g_faces.end();) {
    if (it->mesh != mesh) {
      ++it;
      continue;
    }
    it->image->AIDeleteMeshReference(&*it);
    it = g_faces.erase(it);
  }
}

void DXDeleteAnimations() {
  g_faces.clear();
  TXDeleteAnimations(&g_rw.animations);
}

void DXDeleteAllTextures() {
  for (CPicturekitList* r = g_rw.textures.head; r; r = r->next) RWRelease(r->textureObject);
  GILDeleteAllTextures(&g_rw.textures.head);
}

int RWAnimationClick();
