// The helpers every builder makes its geometry with: faces, quads, mesh builders on frames,
// textures from image records, and registered frames.
#include "dxstate.h"

namespace {

// The unlit rule of a decal or light: an emissive white (or the face colour) material on the
// clipper path, the whole mesh builder unlit flat on the surface path.
void ApplyDecalRule(CRCompText* description, IDirect3DRMMeshBuilder* mesh, IDirect3DRMFace* face,
                    const D3DVECTOR* colour) {
  int decal = 0;
  if (!description || !description->CTGetIsDecalOrLight(&decal) || !decal) return;
  // Quality belongs to the mesh builder, so on the surface path a single decal face makes its
  // whole builder unlit.
  if (!g_rw.clipperPath) {
    mesh->SetQuality(D3DRMRENDER_UNLITFLAT);
    return;
  }
  IDirect3DRMMaterial* material = nullptr;
  if (g_rw.rm->CreateMaterial(16.0f, &material) != D3DRM_OK) return;
  // MakeFace passes no colour for a textured face, so a textured decal glows white and shows its
  // texture unchanged, while a plain one glows in its own colour.
  if (colour)
    material->SetEmissive(colour->x, colour->y, colour->z);
  else
    material->SetEmissive(1, 1, 1);
  face->SetMaterial(material);
  // Gives up the creation reference; the face holds its own from SetMaterial.
  material->Release();
}

// Steps 1 to 5 of a face: made, decal rule, three vertices, texture.
int MakeFace(CRCompText* description, IDirect3DRMMeshBuilder* mesh, IDirect3DRMTexture* texture,
             const D3DVECTOR* v0, const D3DVECTOR* v1, const D3DVECTOR* v2,
             const D3DVECTOR* colour, IDirect3DRMFace** out) {
  IDirect3DRMFace* face = nullptr;
  if (HRESULT r = mesh->CreateFace(&face); r != D3DRM_OK)
    return RWFail("CreateFace() in DXAddVectorFace()", r);
  // The texture takes precedence over the colour, both here and in the SetColorRGB call further
  // down.
  ApplyDecalRule(description, mesh, face, texture ? nullptr : colour);
  for (const D3DVECTOR* v : {v0, v1, v2})
    if (HRESULT r = face->AddVertex(v->x, v->y, v->z); r != D3DRM_OK)
      return RWFail("AddVertex() in DXAddVectorFace()", r);
  if (colour && !texture) face->SetColorRGB(colour->x, colour->y, colour->z);
  if (texture && face->SetTexture(texture) != D3DRM_OK)
    return RWFailCode("SetTexture() in DXAddVectorFace()", 403);
  *out = face;
  return 1;
}

}  // namespace

// Adds one triangle whose texture corners are picked by order from the rectangle (s0, t0) to (s1,
// t1). An untextured face gets no coordinates and is not registered for animation.
int DXAddVectorFace(CRCompText* description, IDirect3DRMMeshBuilder* mesh,
                    IDirect3DRMTexture* texture, const D3DVECTOR* v0, const D3DVECTOR* v1,
                    const D3DVECTOR* v2, int order, float s0, float t0, float s1, float t1) {
  IDirect3DRMFace* face = nullptr;
  if (!MakeFace(description, mesh, texture, v0, v1, v2, nullptr, &face)) return 0;
  if (!texture) return 1;
  float st[3][2];
  // For the rectangle 0, 0 to 1, 1 the vertices get (1,0) (0,0) (1,1) in order 0, (0,0) (0,1)
  // (1,1) in order 1, (1,1) (0,1) (0,0) in order 3 and (1,1) (0,0) (1,0) otherwise. Orders 0 and 1
  // together cover the rectangle, which DXAddQuadFaces relies on.
  switch (order) {
    case 0: st[0][0] = s1, st[0][1] = t0, st[1][0] = s0, st[1][1] = t0, st[2][0] = s1, st[2][1] = t1; break;
    case 1: st[0][0] = s0, st[0][1] = t0, st[1][0] = s0, st[1][1] = t1, st[2][0] = s1, st[2][1] = t1; break;
    case 3: st[0][0] = s1, st[0][1] = t1, st[1][0] = s0, st[1][1] = t1, st[2][0] = s0, st[2][1] = t0; break;
    default: st[0][0] = s1, st[0][1] = t1, st[1][0] = s0, st[1][1] = t0, st[2][0] = s1, st[2][1] = t0; break;
  }
  for (int k = 0; k < 3; ++k) face->SetTextureCoordinates(k, st[k][0], st[k][1]);
  DXRegisterAnimatedFace(description, face);
  return 1;
}

// Unlike the other overload, this one takes a texture coordinate pair for each vertex, in the
// order v0, v1, v2, and a colour that applies when there is no texture.
int DXAddVectorFace(CRCompText* description, float red, float green, float blue,
                    IDirect3DRMMeshBuilder* mesh, IDirect3DRMTexture* texture,
                    const D3DVECTOR* v0, const D3DVECTOR* v1, const D3DVECTOR* v2, float s0,
                    float t0, float s1, float t1, float s2, float t2) {
  const D3DVECTOR colour{red, green, blue};
  IDirect3DRMFace* face = nullptr;
  if (!MakeFace(description, mesh, texture, v0, v1, v2, &colour, &face)) return 0;
  if (!texture) return 1;
  face->SetTextureCoordinates(0, s0, t0);
  face->SetTextureCoordinates(1, s1, t1);
  face->SetTextureCoordinates(2, s2, t2);
  DXRegisterAnimatedFace(description, face);
  return 1;
}

int DXAddQuadFaces(CRCompText* description, IDirect3DRMMeshBuilder* mesh,
                   IDirect3DRMTexture* texture, const D3DVECTOR* a, const D3DVECTOR* b,
                   const D3DVECTOR* c, const D3DVECTOR* d, int tilingS, int tilingT, int mode) {
  // Tiling sets how often the texture repeats: 3 by 2 runs s from 0 to 3 and t from 0 to 2.
  float s0 = 0, t0 = 0, s1 = float(tilingS), t1 = float(tilingT);
  // Mode 2 ignores the tiling and shows the image once, drawn in by 0.005 at each border so that
  // the coordinates stay clear of the wrap at 0 and 1.
  if (mode == 2) s0 = t0 = 0.005f, s1 = t1 = 0.995f;
  auto face = [&](const D3DVECTOR* p, const D3DVECTOR* q, const D3DVECTOR* r, int order) {
    return DXAddVectorFace(description, mesh, texture, p, q, r, order, s0, t0, s1, t1);
  };
  if (mode == 0) {
    // The two triangles share the edge b-d and agree on its coordinates: b gets (s0, t0) and d
    // gets (s1, t1) in both. Changing one order alone would break the picture along that edge.
    if (!face(a, b, d, 0) || !face(b, c, d, 1)) return 0;
    if (!g_rw.backFaces) return 1;
    // The back side is wound the other way and split along a-c. Corner a moves from s1 to s0, so
    // the picture is not mirrored when seen from behind.
    return face(a, d, c, 1) && face(b, a, c, 0);
  }
  // Modes other than 0 get just this winding, whatever g_rw.backFaces says.
  return face(b, a, c, 0) && face(a, d, c, 1);
}

// A failure after creation leaves the builder in *out, so the caller should start with a null
// pointer and clean up whatever it finds there, as DXAddMeshBuilderToFrame does.
int DXAddMeshNoRelease(IDirect3DRMFrame* frame, IDirect3DRMMeshBuilder** out) {
  if (!frame || !g_rw.rm) return 0;
  if (g_rw.rm->CreateMeshBuilder(out) != D3DRM_OK)
    return RWFailCode("createMeshBuilder() in DXAddMeshNoRelease()", 132);
  if ((*out)->SetPerspective(1) != D3DRM_OK) return 0;
  if (frame->AddVisual(*out) != D3DRM_OK)
    return RWFailCode("AddVisual() in DXAddMeshNoRelease()", 131);
  return 1;
}

// The creation reference of the texture goes to the caller, who has to release it or hand it on.
int DXLoadImagenoRelease(D3DRMIMAGE* image, IDirect3DRMTexture** out) {
  if (!g_rw.rm) return RWFail("CreateTexture() in DXLoadImagenoRelease()", RM_E_FAIL);
  if (HRESULT r = g_rw.rm->CreateTexture(image, out); r != D3DRM_OK)
    return RWFail("CreateTexture() in DXLoadImagenoRelease()", r);
  return 1;
}

int DXAddMeshBuilderToFrame(int frameId, int* meshId) {
  IDirect3DRMFrame* frame = nullptr;
  if (!DXGetFrame(frameId, &frame)) return 0;
  IDirect3DRMMeshBuilder* mesh = nullptr;
  if (!DXAddMeshNoRelease(frame, &mesh)) {
    if (mesh) {
      frame->DeleteVisual(mesh);
      mesh->Release();
    }
    return 0;
  }
  const int registered = DXRegisterMeshBuilder(mesh, meshId, frame);
  // The app data carries the frame's id, which RWGetFirstFrameFromXY returns when this mesh is
  // picked.
  mesh->SetAppData(static_cast<uint32_t>(frameId));
  // A successful registration hands the creation reference to the record. On failure nobody else
  // has it, so it is released here, after the visual has left the frame.
  if (!registered) {
    frame->DeleteVisual(mesh);
    mesh->Release();
  }
  return registered;
}

// Creates a frame at x, y, z relative to the parent and registers it. The id is written on success
// alone, so the caller's variable survives a failure.
int DXAddChildFrame(int parentId, int* frameId, float x, float y, float z) {
  const DXObjectRecord* parent = DXFindRecord(DX_KIND_FRAME, parentId);
  if (!parent || !parent->frame) return 0;
  IDirect3DRMFrame* frame = nullptr;
  if (!DXAddFrameNoRelease(parent->frame, &frame, x, y, z)) {
    // The frame can exist although the call failed, namely when positioning it went wrong; it must
    // then leave the parent as well as lose its reference.
    if (frame) {
      parent->frame->DeleteChild(frame);
      frame->Release();
    }
    return 0;
  }
  int id = -1;
  if (!DXRegisterFrame(frame, &id)) {
    parent->frame->DeleteChild(frame);
    frame->Release();
    return 0;
  }
  *frameId = id;
  return 1;
}
