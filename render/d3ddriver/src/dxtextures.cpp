// The driver's sides of the shared texture and animation stores (ordinals 22, 35 and 36): texture
// objects made from the loaded images, and the list of faces that show animated textures.
#include <memory>
#include <new>
#include <vector>

#include "dxstate.h"

namespace {

// A face's texture coordinates as they were before its first scroll: all of its vertices' or,
// when they cannot be had, none (the face then does not scroll).
bool SaveFaceTexCoords(DXAnimatedFace& entry) {
  try {
    // Two floats a vertex: four vertices give 8 values, with the last pair at 6 and 7. The entry
    // gets them only after the loop, so a failed allocation leaves base empty and the next
    // scrolling Tick tries again.
    std::vector<float> base(size_t(entry.face->GetVertexCount()) * 2);
    for (int k = 0; k < entry.face->GetVertexCount(); ++k)
      entry.face->GetTextureCoordinates(k, &base[k * 2], &base[k * 2 + 1]);
    entry.base = std::move(base);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The frame callback: the list is the one mesh reference of every animated image; the faces that
// show `animated` take its new frame, the plug-in's new picture (converted once) and the scroll.
int Tick(void* mesh, void* animated, CPicturekitList* frame) {
  auto* list = static_cast<DXAnimatedFaceList*>(mesh);
  auto* image = static_cast<CRAnimatedImage*>(animated);
  if (!list || !image || !frame) return 0;
  // The converted flag makes this run once for a plug-in picture, however often Tick is called
  // with it. Changed(1, 0) reports new pixels and an unchanged palette, without which the texture
  // could go on showing the old picture.
  if (image->AIIsPluginClick() && !image->AIIsPluginFrameConverted() && frame->image) {
    image->AIGetPluginImage(frame->image);
    if (frame->textureObject) frame->textureObject->Changed(1, 0);
    image->AISetPluginFrameConverted(1);
  }
  const bool newTexture =
      (image->AIIsANBFileTypeClick() || image->AIIsPluginClick()) && frame->textureObject;
  const bool scroll = image->AIIsDeltaSTClick() != 0;
  float ds = 0, dt = 0, as = 0, at = 0;
  int wave = 0;
  if (scroll) {
    image->AIGetDeltaST(&ds, &dt, &wave);
    image->AIGetDeltaSTSquirm(&as, &at);
  }
  for (DXAnimatedFace& entry : list->entries) {
    if (entry.image != image || !entry.face) continue;
    if (newTexture) entry.face->SetTexture(frame->textureObject);
    // The coordinates are saved just before the face's first scroll. Each later position is worked
    // out from that saved base and not from the shifted values, so rounding errors do not build
    // up.
    if (!scroll || (entry.base.empty() && !SaveFaceTexCoords(entry))) continue;
    for (int k = static_cast<int>(entry.base.size() / 2) - 1; k >= 0; --k) {
      const float ub = entry.base[k * 2], vb = entry.base[k * 2 + 1];
      entry.face->SetTextureCoordinates(
          k, TXScrolled(ub, ds, wave, list->scrollWave, TX_SCROLL_WAVE_PERIOD, as),
          TXScrolled(vb, dt, wave, list->squirm, TX_SQUIRM_PERIOD, at));
    }
  }
  // Advanced after the loop, so that the faces of one call share the same wave position. The
  // counters belong to the list, so ticks of different images move the same pair.
  TXAdvanceWaveCounters(&list->scrollWave, &list->squirm);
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
    // The red and blue bytes change places: 0x00112233 in the description becomes 0x00332211 here.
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

// The pointers are set again on each call because g_rw owns the bitmap and icon objects and can
// replace them between ordinals 2 and 1. Shared loader calls should get the store from here, not
// from g_rw.textures.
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

// Returns the record's own pointer without adding a reference, so the caller must not release it.
// Null can also mean that the record has no texture object.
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

DXAnimatedFaceList* DXAnimatedFaces() { return g_rw.animatedFaces.get(); }

void DXRegisterAnimatedFace(CRCompText* description, IDirect3DRMFace* face) {
  CRAnimatedImage* image = nullptr;
  if (!description || !face || !description->CTIsAnimated() || !g_rw.animations.registry ||
      !g_rw.animations.registry->ACFindAnimatedImage(description, &image))
    return;
  try {
    if (!g_rw.animatedFaces) g_rw.animatedFaces = std::make_unique<DXAnimatedFaceList>();
    // The face is held as a plain pointer with no reference added here. Its entry must therefore
    // leave through DXRemoveMeshBuilderFaces before the mesh builder's faces are destroyed, or
    // Tick would use a dead face.
    g_rw.animatedFaces->entries.push_back({face, face->GetOwner(), image, {}});
  } catch (const std::bad_alloc&) {
    return;
  }
  // The image is given the list, not the mesh builder, and Tick casts its first argument back to
  // that type.
  image->AIAddMeshReference(g_rw.animatedFaces.get());
}

// The list stays even when its last entry goes, because animated images still hold its address.
void DXRemoveMeshBuilderFaces(IDirect3DRMMeshBuilder* mesh) {
  if (!g_rw.animatedFaces) return;
  std::erase_if(g_rw.animatedFaces->entries,
                [mesh](const DXAnimatedFace& entry) { return entry.mesh == mesh; });
}

void DXDeleteAnimations() {
  g_rw.animatedFaces.reset();
  TXDeleteAnimations(&g_rw.animations);
}

void DXDeleteAllTextures() {
  // The objects go while the records can still be walked, and RWRelease clears each pointer, so
  // GILDeleteAllTextures gets records that no longer name one.
  for (CPicturekitList* r = g_rw.textures.head; r; r = r->next) RWRelease(r->textureObject);
  GILDeleteAllTextures(&g_rw.textures.head);
}

int RWAnimationClick();
