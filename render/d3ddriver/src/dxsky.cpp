// The sky box (ordinal 27): six inward quads round the camera, unlit, from face files, a cut
// panorama or one picture; an unchanged sky is kept.
#include <new>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "drivershare/skybox.h"
#include "dxstate.h"

namespace {

// Puts a textured box round the camera. RWSetSkyTexture first gets six textures, then compares the
// description with the one kept in g_rw.sky, and replaces the mesh and frame unless the sky is the
// same. An empty source removes the sky. The half edge of 400 puts the corners about 693 units
// from the centre (400 times the square root of 3), inside the back distance of 750 that
// MakeViewport sets.
constexpr float h = 400.0f;

// The faces in build order (back, left, forward, right, up, down) with their file numbers.
struct SkyQuad {
  // Both the index into textures and the number passed to TXSkyFaceFileName, not the place in
  // kQuads: the forward quad stands third but has number 0.
  int face;
  D3DVECTOR a, b, c, d;
};
constexpr SkyQuad kQuads[TX_SKY_FACES] = {
    {2, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}},
    {3, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}},
    {0, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
    {1, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}},
    {4, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}},
    {5, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}};

int FaceFiles(CRCompText* description, IDirect3DRMTexture* textures[TX_SKY_FACES]) {
  CRCompText work;
  work.CTInitialise();
  for (int face = 0; face < TX_SKY_FACES; ++face) {
    char name[RU_MAX_PATH + 1] = "";
    if (!TXSkyFaceFileName(description, face, name)) return 0;
    work.CTCopyFrom(description);
    work.CTSetIconIndex("");
    work.CTSetSource(name);
    // An animated face that does not load as an animation is tried again as a still picture. One
    // face that fails both ways ends the whole set.
    if (!RWLoadTexture(&work) &&
        !(work.CTIsAnimated() && TXLoadStaticTexture(DXTextureStore(), &work)))
      return 0;
    if (!(textures[face] = DXFindTexture(&work))) return 0;
  }
  return 1;
}

// With cut false it only looks for faces already in the store. With cut true it cuts them from the
// stored panorama, so the description itself must have been loaded before.
int CutFaces(CRCompText* description, IDirect3DRMTexture* textures[TX_SKY_FACES], bool cut) {
  TXTextureStore* store = DXTextureStore();
  CPicturekitList* panorama = nullptr;
  if (cut && !GILFindTexture(&store->head, description, &panorama)) return 0;
  for (int face = 0; face < TX_SKY_FACES; ++face) {
    CRCompText copy;
    copy.CTInitialise();
    if (!TXNameCutSkyFace(description, face, &copy)) return 0;
    if (cut && !TXCutSkyFace(store, panorama, face, &copy, nullptr)) return 0;
    if (!(textures[face] = DXFindTexture(&copy))) return 0;
  }
  return 1;
}

int LoadSkyTextures(CRCompText* description, IDirect3DRMTexture* textures[TX_SKY_FACES]) {
  TXTextureStore* store = DXTextureStore();
  TXSetLoaderResolution(store, g_rw.skyResolution);
  char source[RU_MAX_PATH + 1] = "";
  description->CTGetSource(source);
  int ok = 0;
  if (RUFileHasSkyEnding(source)) {
    ok = FaceFiles(description, textures);
  } else if (TXLoadStaticTexture(store, description)) {
    ok = CutFaces(description, textures, false) || CutFaces(description, textures, true);
    // With no faces stored or cut, the whole picture goes on all six, over whatever a partial try
    // left in textures.
    if (!ok) {
      IDirect3DRMTexture* own = DXFindTexture(description);
      ok = own != nullptr;
      for (int face = 0; face < TX_SKY_FACES; ++face) textures[face] = own;
    }
  }
  // Reached on success and failure alike, so that later textures load at their own resolution
  // again.
  TXSetLoaderResolution(store, g_rw.textureResolution);
  return ok;
}

int RemoveSky() {
  if (g_rw.skyMesh == -1) return 1;
  if (!RWDeleteMeshBuilder(g_rw.skyMesh)) return 0;
  const int result = RWDeleteChildFrame(g_rw.rootFrame, g_rw.skyFrame);
  // The ids are cleared even when deleting the frame failed, because the mesh builder is already
  // gone.
  g_rw.skyFrame = g_rw.skyMesh = -1;
  if (g_rw.sky) g_rw.sky->CTInitialise();
  return result;
}

int BuildSkyMesh(CRCompText* description, IDirect3DRMTexture* textures[TX_SKY_FACES]) {
  IDirect3DRMMeshBuilder* mesh = nullptr;
  if (!DXGetMeshBuilder(g_rw.skyMesh, &mesh)) return 0;
  mesh->SetQuality(D3DRMRENDER_UNLITFLAT);
  // The sky stands where the camera is.
  IDirect3DRMFrame *root = nullptr, *frame = nullptr;
  if (DXGetFrame(g_rw.rootFrame, &root) && DXGetFrame(g_rw.skyFrame, &frame))
    frame->SetPosition(root, g_rw.cameraPosition.x, g_rw.cameraPosition.y, g_rw.cameraPosition.z);
  for (const SkyQuad& q : kQuads) {
    char name[RU_MAX_PATH + 1] = "";
    if ((description->CTIsANBFileType() || description->CTIsSampledAnimation()) &&
        TXSkyFaceFileName(description, q.face, name)) {
      // The description is changed in place, so that each quad of an animated sky is built with
      // its own face file.
      description->CTSetSource(name);
      if (description->CTIsSampledAnimation()) description->CTSetTexture(name);
    }
    if (!DXAddQuadFaces(description, mesh, textures[q.face], &q.a, &q.b, &q.c, &q.d, 1, 1, 2))
      return 0;
  }
  return 1;
}

}  // namespace

int RWSetSkyTexture(CRCompText* description) {
  if (!description) return 0;
  RWEnter();
  description->CTSetIsSkyFace(1);
  description->CTSetIsDecalOrLight(1);
  char source[RU_MAX_PATH + 1] = "";
  description->CTGetSource(source);
  if (!g_rw.sky) {
    g_rw.sky.reset(new (std::nothrow) CRCompText);
    if (!g_rw.sky) return 0;
    g_rw.sky->CTInitialise();
  }
  if (!source[0]) return RemoveSky();
  IDirect3DRMTexture* textures[TX_SKY_FACES] = {};
  // Loading comes before RemoveSky, so a sky that fails to load leaves the present one standing.
  if (!LoadSkyTextures(description, textures)) return 0;
  if (g_rw.skyMesh != -1 && g_rw.sky->CTIsTheSameImageAs(description)) return 1;
  RemoveSky();
  if (g_rw.skyFrame == -1 &&
      !RWAddFrameAndMeshBuilder(g_rw.rootFrame, &g_rw.skyFrame, &g_rw.skyMesh, 0, 0, 0))
    return 0;
  if (!BuildSkyMesh(description, textures)) return 0;
  g_rw.sky->CTCopyFrom(description);
  return 1;
}
