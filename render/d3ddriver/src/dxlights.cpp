// Lights, fog and ambience (ordinal 37 and its re-application by ordinal 33), and the spot lights
// that the builders hang on items' frames.
#include <algorithm>
#include <cmath>
#include <new>

#include "dxstate.h"

namespace {

// Turns ambience settings into retained-mode scene state: at most one ambient and one directional
// light, each on its own frame under the root, plus fog, background colour and the viewport's back
// plane. RWSetAmbience copies the caller's settings into g_rw, then passes the caller's objects to
// RWApplyAmbience, which settles the lights before the fog. Spot lights belong to mesh records
// instead, so RWAttachSpotLight has to run before RWSetSpotLight can find one.
constexpr float kDefaultBack = 750.0f, kFogMargin = 20.0f;
constexpr float kDegreesPerRadian = 57.29577951308232f;
constexpr float kShortUp = 0.001f;

// Red sits in the lowest byte: 0xFF8000 gives r = 0, g = 128/255 (about 0.502) and b = 1.
void Colour(uint32_t c, float* r, float* g, float* b) {
  *r = (c & 255) / 255.0f;
  *g = ((c >> 8) & 255) / 255.0f;
  *b = ((c >> 16) & 255) / 255.0f;
}

// Takes a frame that the root holds (and the state's reference on it) out of the scene.
void DropLight(IDirect3DRMLight*& light, IDirect3DRMFrame*& frame) {
  RWRelease(light);
  // The frame is asked for its parent, so this has to come before the frame's own reference is
  // given up.
  if (frame) RWRemoveChildFrame(frame->GetParent(), frame);
  RWRelease(frame);
}

int RemoveAmbientLight() {
  if (!g_rw.ambient) return 0;
  // If the light cannot be detached, light and frame both stay in g_rw, so the state still matches
  // the scene.
  if (g_rw.ambientFrame->DeleteLight(g_rw.ambient) != D3DRM_OK) return 0;
  DropLight(g_rw.ambient, g_rw.ambientFrame);
  return 1;
}

int RemoveDirectionalLight() {
  // An absent light counts as success here, while RemoveAmbientLight returns 0 for one;
  // RWApplyAmbience ignores both results.
  if (!g_rw.directional) return 1;
  if (g_rw.directionalFrame->DeleteLight(g_rw.directional) != D3DRM_OK) return 0;
  DropLight(g_rw.directional, g_rw.directionalFrame);
  return 1;
}

int SetAmbientLight(IDirect3DRMFrame* root, const CRLight& light) {
  // The frame can outlive a failed attempt to make the light, in which case the next call reuses
  // it. DXAddFrameNoRelease may fail after creating the frame, hence the clean-up branch.
  if (!g_rw.ambientFrame) {
    IDirect3DRMFrame* frame = nullptr;
    if (DXAddFrameNoRelease(root, &frame, 0, 0, 0)) {
      frame->SetOrientation(root, 1, 0, 0, 0, 0, 1);
      g_rw.ambientFrame = frame;
    } else if (frame) {
      root->DeleteChild(frame);
      frame->Release();
    }
  }
  // An existing light keeps its old colour. A new colour takes effect because RWApplyAmbience
  // removes the light before calling this.
  if (g_rw.ambient) return 1;
  if (!g_rw.ambientFrame) return 0;
  uint32_t c = 0;
  light.LHGetLightColor(&c);
  float r = 0, g = 0, b = 0;
  Colour(c, &r, &g, &b);
  IDirect3DRMLight* made = nullptr;
  if (g_rw.rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, r, g, b, &made) != D3DRM_OK) return 0;
  if (g_rw.ambientFrame->AddLight(made) != D3DRM_OK) {
    made->Release();
    return 0;
  }
  g_rw.ambient = made;
  return 1;
}

// Direction (lr, s, ud) and up (lr, 1 - s, ud), negated when forwards-backwards is above 0. The up
// vector never has zero length: when it would be shorter than the tolerance it is any vector
// across the direction.
void DirectionalVectors(const CRLight& light, D3DVECTOR* direction, D3DVECTOR* up) {
  float lr = 0, ud = 0, fb = 1.0f;
  light.LHGetLeftRightAngle(&lr);
  light.LHGetUpDownAngle(&ud);
  if (!light.LHGetForwardsBackwardsAngle(&fb)) fb = 1.0f;
  // With lr = 0.6 and ud = 0, s is 0.8, giving direction (0.6, 0.8, 0) and up (0.6, 0.2, 0) before
  // any negation. The clamp keeps the root real when the squares add up to more than 1: 0.8 and
  // 0.8 would give -0.28.
  const float s = std::sqrt(std::max(0.0f, 1 - (lr * lr + ud * ud)));
  *direction = {lr, s, ud};
  *up = {lr, 1 - s, ud};
  // With lr = ud = 0, s is 1 and up comes out as (0, 0, 0), which cannot orient a frame; it
  // becomes (1, 0, 0).
  if (std::sqrt(up->x * up->x + up->y * up->y + up->z * up->z) < kShortUp) {
    // Across the direction: (1, 0, 0) unless the direction runs along x.
    *up = std::fabs(lr) < 0.9f ? D3DVECTOR{1, 0, 0} : D3DVECTOR{0, 0, 1};
  }
  if (fb > 0) {
    *direction = {-direction->x, -direction->y, -direction->z};
    *up = {-up->x, -up->y, -up->z};
  }
}

int SetDirectionalLight(IDirect3DRMFrame* root, const CRLight& light) {
  // Light and frame are stored together or not at all. Later calls skip this block and just
  // recolour and turn the existing pair.
  if (!g_rw.directional) {
    IDirect3DRMFrame* frame = nullptr;
    IDirect3DRMLight* made = nullptr;
    if (DXAddFrameNoRelease(root, &frame, 5, 5, 5) &&
        g_rw.rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 1, 1, 1, &made) == D3DRM_OK &&
        frame->AddLight(made) == D3DRM_OK) {
      g_rw.directional = made;
      g_rw.directionalFrame = frame;
    } else {
      RWRelease(made);
      if (frame) root->DeleteChild(frame);
      RWRelease(frame);
    }
  }
  if (!g_rw.directional || !g_rw.directionalFrame) return 0;
  uint32_t c = 0;
  if (!light.LHGetLightColor(&c)) return 0;
  float r = 0, g = 0, b = 0;
  Colour(c, &r, &g, &b);
  g_rw.directional->SetColorRGB(r, g, b);
  D3DVECTOR direction{}, up{};
  DirectionalVectors(light, &direction, &up);
  g_rw.directionalFrame->SetOrientation(root, direction.x, direction.y, direction.z, up.x, up.y,
                                        up.z);
  return 1;
}

}  // namespace

// The three settings objects must not be null. The result reports the root lookup and the back
// plane; failures in setting the lights do not show in it.
int RWApplyAmbience(CRLight* scene, CRLight* ambient, CRFog* fog) {
  IDirect3DRMFrame* root = nullptr;
  if (!g_rw.rm || !DXGetFrame(g_rw.rootFrame, &root)) return 0;
  float back = kDefaultBack;
  if (scene->LHIsDynamicLight()) {
    // Removed even when it is about to be made again, since SetAmbientLight leaves an existing
    // light untouched.
    RemoveAmbientLight();
    if (scene->LHIsGlobalLight())
      SetDirectionalLight(root, *scene);
    else
      RemoveDirectionalLight();
    if (ambient->LHIsDynamicLight()) SetAmbientLight(root, *ambient);
  } else {
    RemoveDirectionalLight();
    RemoveAmbientLight();
    // Without dynamic lighting the scene gets one full white ambient light (1, 1, 1) in place of
    // the caller's two.
    CRLight white;
    white.LHInitialise();
    white.LHSetDynamicLight(1);
    white.LHSetLightColor(0xFFFFFF);
    SetAmbientLight(root, white);
  }
  if (!g_rw.mapView && fog->FGIsFogEnabled()) {
    float start = 0, end = 0, density = 0;
    uint32_t c = 0;
    fog->FGGetFogStartDistance(&start);
    fog->FGGetClipDistanceWithFog(&end);
    fog->FGGetFogAttenuation(&density);
    fog->FGGetFogColor(&c);
    root->SetSceneFogEnable(1);
    root->SetSceneFogMode(D3DRMFOG_LINEAR);
    // The scene fog colour wants red in bits 16 to 23, so the red and blue bytes change places:
    // 0x0000FF becomes 0xFF0000.
    root->SetSceneFogColor(((c & 255) << 16) | (c & 0xFF00) | ((c >> 16) & 255));
    root->SetSceneFogParams(start, end, density);
    // The back plane lies 20 beyond the farther fog distance: start 100 and end 400 give 420.
    // Without fog it stays at 750.
    back = std::max(start, end) + kFogMargin;
  } else {
    root->SetSceneFogEnable(0);
  }
  uint32_t background = 0;
  if (fog->FGGetBackgroundColor(&background)) {
    float r = 0, g = 0, b = 0;
    Colour(background, &r, &g, &b);
    root->SetSceneBackgroundRGB(r, g, b);
  }
  return g_rw.viewport && g_rw.viewport->SetBack(back) == D3DRM_OK;
}

int RWSetAmbience(CRLight* scene, CRLight* ambient, CRFog* fog, int wireframe) {
  RWEnter();
  int kept = 1;
  if (!g_rw.fog) {
    g_rw.fog.reset(new (std::nothrow) CRFog);
    if (g_rw.fog) g_rw.fog->FGInitialise();
  }
  // A null argument or a failed allocation clears kept but does not stop the function, so the
  // other copies and the render quality are still updated.
  if (g_rw.fog && fog) g_rw.fog->FGCopyFrom(fog); else kept = 0;
  for (auto [copy, given] : {std::pair{&g_rw.sceneLight, scene}, {&g_rw.ambientLight, ambient}}) {
    if (!*copy) {
      copy->reset(new (std::nothrow) CRLight);
      if (*copy) (*copy)->LHInitialise();
    }
    if (*copy && given) (*copy)->LHCopyFrom(given); else kept = 0;
  }
  g_rw.renderQuality = wireframe ? D3DRMRENDER_WIREFRAME : D3DRMRENDER_GOURAUD;
  if (g_rw.device) RWSetRenderQuality(g_rw.device, g_rw.renderQuality);
  // This also keeps null arguments from reaching RWApplyAmbience, which dereferences all three.
  if (!kept || !g_rw.fog || !g_rw.sceneLight || !g_rw.ambientLight) return 0;
  return RWApplyAmbience(scene, ambient, fog);
}

int RWAttachSpotLight(IDirect3DRMFrame* frame, int meshId) {
  DXObjectRecord* record = DXFindRecord(DX_KIND_MESH, meshId);
  IDirect3DRMLight* light = nullptr;
  if (!record || !g_rw.rm ||
      g_rw.rm->CreateLightRGB(D3DRMLIGHT_SPOT, 1, 1, 1, &light) != D3DRM_OK)
    return 0;
  // The new light is on the frame before the old one is touched, so a failure up to here leaves
  // the item's present spot light in place.
  if (frame->AddLight(light) != D3DRM_OK) {
    light->Release();
    return 0;
  }
  if (record->spotLight) {  // one spot per item: a second one replaces the first
    frame->DeleteLight(record->spotLight);
    record->spotLight->Release();
  }
  record->frame = frame;
  // The creation reference passes to the record, and ReleaseRecord gives it back. The frame above
  // is stored without a reference of its own.
  record->spotLight = light;
  return 1;
}

int RWSetSpotLight(int meshId, CRLight* light) {
  DXObjectRecord* record = DXFindRecord(DX_KIND_MESH, meshId);
  if (!record || !record->spotLight) return 0;
  uint32_t c = 0;
  if (light->LHGetLightColor(&c)) {
    float r = 0, g = 0, b = 0;
    Colour(c, &r, &g, &b);
    record->spotLight->SetColorRGB(r, g, b);
  }
  float luminosity = 60.0f;
  if (!light->LHGetLuminosity(&luminosity)) luminosity = 60.0f;
  // Luminosity is used as an angle in degrees: 60 becomes a penumbra of about 1.047 radians and an
  // umbra of about 0.785. DXHideLightMarkers rebuilds the umbra with the same 0.75, so the two
  // must change together.
  const float angle = luminosity / kDegreesPerRadian;
  record->spotLight->SetUmbra(0.75f * angle);
  record->spotLight->SetPenumbra(angle);
  return 1;
}
