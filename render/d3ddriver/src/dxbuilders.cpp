// Geometry into mesh builders: the unit cube (23), panels by a vector outline (24) or a footprint
// (25), and shape and model files (26).
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "corekit/panels.h"
#include "drivershare/panelgeometry.h"
#include "drivershare/shapefiles.h"
#include "dxstate.h"

namespace {

constexpr D3DVECTOR kGreen{0, 1, 0};

// Both counts are set to 1 before the description is asked, so a null description means one tile
// each way.
void Tiling(CRCompText* texture, int* s, int* t) {
  *s = *t = 1;
  if (texture) texture->CTGetTiling(s, t);
}

// What a panel is built into: the description's tiling, the mesh builder of the id and the
// description's stored texture; false when either is missing.
struct PanelTarget {
  int S = 1, T = 1;
  IDirect3DRMMeshBuilder* mesh = nullptr;
  IDirect3DRMTexture* texture = nullptr;
  bool Find(int meshId, CRCompText* description) {
    Tiling(description, &S, &T);
    if (!DXGetMeshBuilder(meshId, &mesh)) return false;
    texture = DXFindTexture(description);
    return texture != nullptr;
  }
};

// A dynamic light gets a spot light on the item's frame, coloured and coned by its record.
void AttachLight(IDirect3DRMFrame* frame, int meshId, CRLight* light) {
  // The tests run from left to right: a spot light is attached for a dynamic light alone, and its
  // settings are applied only once attaching has succeeded.
  if (light && light->LHIsDynamicLight() && RWAttachSpotLight(frame, meshId))
    RWSetSpotLight(meshId, light);
}

int AddTriangle(CRCompText* description, IDirect3DRMMeshBuilder* mesh,
                IDirect3DRMTexture* texture, const tagBASETRIANGLE& t) {
  return DXAddVectorFace(description, kGreen.x, kGreen.y, kGreen.z, mesh, texture, &t.corner[0],
                         &t.corner[1], &t.corner[2], t.u[0], t.v[0], t.u[1], t.v[1], t.u[2],
                         t.v[2]);
}

// Takes the three s values first and then the three t values, in corner order, not as s, t pairs.
tagBASETRIANGLE Base(D3DVECTOR a, D3DVECTOR b, D3DVECTOR c, float s0, float s1, float s2,
                     float t0, float t1, float t2) {
  return tagBASETRIANGLE{{a, b, c}, {s0, s1, s2}, {t0, t1, t2}};
}

// Builds the panel as four triangles that meet at an apex instead of one flat quad. The apex lies
// at fraction p0 along z and p1 up y, with p2 as its x. For o = {0, 2, 4}, p0 = 0.25, p1 = 0.5 and
// p2 = 0.3 it is {0.3, 1, 1}.
int AddProfiledPanel(CRCompText* description, IDirect3DRMMeshBuilder* mesh,
                     IDirect3DRMTexture* texture, const D3DVECTOR& o, CRCompPanel* panel,
                     float S, float T) {
  float p0 = 0, p1 = 0, p2 = 0;
  panel->CPGetPanelProfile(&p0, &p1, &p2);
  int m = 1;
  panel->CPGetTriangleMultiplier(&m);
  const D3DVECTOR z0{0, 0, 0}, top{o.x, o.y, 0}, topEnd{o.x, o.y, o.z}, end{0, 0, o.z};
  const D3DVECTOR apex{p2, p1 * o.y, p0 * o.z};
  // Here s runs from 0 to S along z and t from 0 to T towards the top edge, so the apex takes S *
  // p0 and T * p1. With S = 2, T = 1, p0 = 0.25 and p1 = 0.5 that is (0.5, 0.5), the place the
  // same fractions have on the flat panel.
  std::vector<tagBASETRIANGLE> base = {
      Base(z0, top, apex, 0, 0, S * p0, 0, T, T * p1),
      Base(z0, apex, end, 0, S * p0, S, 0, T * p1, 0),
      Base(top, topEnd, apex, 0, S, S * p0, T, T, T * p1),
      Base(topEnd, end, apex, S, S, S * p0, T, 0, T * p1)};
  if (g_rw.backFaces) {
    // The back repeats the four triangles with two corners swapped, which reverses their winding,
    // and runs s the other way so the texture is mirrored to match. With S = 2 and p0 = 0.25 the
    // apex has s = 1.5 here, against 0.5 on the front.
    const float q = 1 - p0;
    base.push_back(Base(z0, apex, top, S, S * q, S, 0, T * p1, T));
    base.push_back(Base(z0, end, apex, S, 0, S * q, 0, 0, T * p1));
    base.push_back(Base(top, apex, topEnd, S, S * q, 0, T, T * p1, T));
    base.push_back(Base(topEnd, apex, end, 0, S * q, 0, T, T * p1, 0));
  }
  std::vector<tagBASETRIANGLE> leaves;
  // The depth the panel asks for is capped at GX_MAX_SPLIT_DEPTH. The leaves of the base triangles
  // are gathered first and added to the mesh afterwards.
  for (const tagBASETRIANGLE& t : base) GXSplitToDepth(t, std::min(m, int(GX_MAX_SPLIT_DEPTH)), &leaves);
  for (const tagBASETRIANGLE& t : leaves) AddTriangle(description, mesh, texture, t);
  return 1;
}

// One fan face of a footprint: the points in the order given, from the first.
int AddFan(CRCompText* description, IDirect3DRMMeshBuilder* mesh, IDirect3DRMTexture* texture,
           const std::vector<GXOutlinePoint>& points, bool direction1) {
  // A point has one s but a t for each direction; one choice serves the whole fan, so neighbouring
  // triangles agree along their shared edges.
  auto t = [&](const GXOutlinePoint& p) { return direction1 ? p.tDirection1 : p.tDirection0; };
  // Five points give the triangles (0,1,2), (0,2,3) and (0,3,4). Fewer than three points add
  // nothing and still return 1.
  for (size_t k = 2; k < points.size(); ++k) {
    const GXOutlinePoint &a = points[0], &b = points[k - 1], &c = points[k];
    if (!DXAddVectorFace(description, kGreen.x, kGreen.y, kGreen.z, mesh, texture, &a.p, &b.p,
                         &c.p, a.s, t(a), b.s, t(b), c.s, t(c)))
      return 0;
  }
  return 1;
}

// A working copy of a surface's description, named by its source.
void NameBySource(const CRCompText* surface, CRCompText* work) {
  work->CTInitialise();
  work->CTCopyFrom(surface);
  char source[RU_MAX_PATH + 1] = "";
  work->CTGetSource(source);
  work->CTSetTexture(source);
}

// The shape's textures are loaded before any surface is built, front, back and wrap in this
// order; the first that cannot be loaded (not even as the fail-safe) fails the shape.
int PreloadShapeTextures(CRVGen* shape) {
  char path[RU_MAX_PATH + 1];
  // Each getter tells whether its surface is present; the path it writes is not used further. A
  // surface without one is skipped and does not fail the shape.
  const std::pair<int (CRVGen::*)(char*) const, const CRCompText*> surfaces[] = {
      {&CRVGen::RVGetFrontPlaneTexture, shape->front},
      {&CRVGen::RVGetBackPlaneTexture, shape->back},
      {&CRVGen::RVGetWrapSurfaceTexture, shape->wrap}};
  for (auto [hasPath, surface] : surfaces) {
    if (!(shape->*hasPath)(path)) continue;
    CRCompText work;
    // SurfaceTexture names its copy through the same function, so it later looks for the name that
    // was loaded here.
    NameBySource(surface, &work);
    if (!RWLoadTexture(&work)) return 0;
  }
  return 1;
}

// A surface's texture: its description named by its source; an animated one takes its
// animation's nominated frame (keeping its own source), one that is not stored the fail-safe.
IDirect3DRMTexture* SurfaceTexture(const CRCompText* surface, CRCompText* work) {
  NameBySource(surface, work);
  // When the animation's frame is taken, the lookup and the fail-safe in this condition are both
  // skipped. Without a fail-safe the description stays as it is, so the last lookup can still
  // return null and callers must test for it.
  if (!(work->CTIsAnimated() && TXTakeFirstFrame(DXAnimationStore(), work)) &&
      !DXFindTexture(work) && g_rw.textures.failSafe)
    work->CTCopyFrom(g_rw.textures.failSafe);
  return DXFindTexture(work);
}

// Scales the point and mirrors it in x, so f = 2 takes {1, 2, 3} to {-2, 4, 6}. Mirroring turns a
// face's winding round, so the corner orders of the wrap depend on it. AddShapeEndPlane negates x
// as well, which keeps the end planes and the wrap on the same side.
D3DVECTOR Placed(const D3DVECTOR& p, float f) { return {-f * p.x, f * p.y, f * p.z}; }

// The wrap: per generated plane a row of quads round the outline, two faces each.
int AddShapeWrap(CRVGen* shape, float f, IDirect3DRMMeshBuilder* mesh) {
  int k = 0, n = 0;
  // No generated planes means there is nothing to wrap and counts as success, while an outline of
  // fewer than two points is a failure.
  if (!shape->RVGetNumInstructs(&k) || k <= 0) return 1;
  if (!shape->RVGetNumVertices(&n) || n < 2) return 0;
  CRCompText work;
  IDirect3DRMTexture* texture = SurfaceTexture(shape->wrap, &work);
  if (!texture) return 0;
  int S = 1, T = 1;
  shape->RVGetWrapTiling(&S);
  shape->RVGetWrapTilingVertical(&T);
  // A tiling below 1 is raised to 1; a count of 0 would give every corner the same coordinate and
  // smear the texture.
  S = std::max(S, 1), T = std::max(T, 1);
  const bool reversed = shape->RVIsNormalReversalActive() != 0;
  // These hold two neighbouring outlines. The seed is the first, and each generated plane becomes
  // the previous one for the next row, so 3 planes with 4 points give 12 quads, or 24 faces.
  std::vector<D3DVECTOR> previous(n), current(n);
  for (int i = 0; i < n; ++i) shape->RVGetSeedVertexByNumber(i, &previous[i]);
  int result = 1;
  for (int p = 1; p <= k; ++p) {
    if (!(p == 1 ? shape->RVSelectFirstGenPlane() : shape->RVSelectNextGenPlane())) return 0;
    for (int i = 0; i < n; ++i) shape->RVGetGenVertexByNumber(i, &current[i]);
    // s falls from S at the seed to 0 at the last plane. With S = 2 and k = 4 the first row runs
    // from 2 to 1.5 and the last from 0.5 to 0.
    const float s0 = S - (p - 1) * float(S) / k, s1 = s0 - float(S) / k;
    result = 1;
    for (int m = 0; m < n && result; ++m) {
      // The modulo closes the outline by joining its last point to its first. When reversed, the
      // walk goes backwards: for n = 4 the first step has j = 3 and next = 0.
      const int j = reversed ? n - 1 - m : m, next = (j + 1) % n;
      const float t0 = m * float(T) / n, t1 = t0 + float(T) / n;
      // Swapping j and next when reversed keeps c0 to c1 in the direction of the walk. t therefore
      // still rises from 0 while the winding of the faces turns over. The corners of both outlines
      // must be swapped together, or the quads would cross.
      D3DVECTOR c0 = Placed(previous[reversed ? next : j], f), c1 = Placed(previous[reversed ? j : next], f),
                c2 = Placed(current[reversed ? j : next], f), c3 = Placed(current[reversed ? next : j], f);
      // The two triangles share the diagonal from c2 to c0.
      result = DXAddVectorFace(&work, mesh, texture, &c2, &c1, &c0, 3, s0, t0, s1, t1) &&
               DXAddVectorFace(&work, mesh, texture, &c2, &c0, &c3, 2, s0, t0, s1, t1);
    }
    previous = current;
  }
  return result;
}

// An end plane from the seed's tessellation: the back on the seed, the front on the last plane.
int AddShapeEndPlane(CRVGen* shape, bool front, float scale, IDirect3DRMMeshBuilder* mesh) {
  CRCompText work;
  IDirect3DRMTexture* texture = SurfaceTexture(front ? shape->front : shape->back, &work);
  if (!texture) return 0;
  int n = 0, S = 1, T = 1;
  work.CTGetTiling(&S, &T);
  if (!shape->RVGetNumVertices(&n) || n < 3) return 0;
  // The front tries the last generated plane and, if that mapping fails, falls back to the seed as
  // the back does. onLast also selects which vertices are collected below, so the mapping and the
  // points must stay on the same plane.
  const bool onLast = front && GRVCalculateEndPlaneVertexMappings(shape, 1, S, T, scale);
  if (!onLast && !GRVCalculateEndPlaneVertexMappings(shape, 0, S, T, scale)) return 0;
  std::vector<tagRTessVertex> points;
  tagRTessVertex* tess = nullptr;
  // The seed iteration wants somewhere to write a position; the position used comes from the
  // tessellation record instead.
  D3DVECTOR ignored;
  if (onLast) {
    for (int more = shape->RVSelectFirstGenVertex(); more; more = shape->RVSelectNextGenVertex())
      if (shape->RVGetSelectedGenVertexTessPointer(&tess)) points.push_back(*tess);
  } else {
    for (int more = shape->RVGetFirstSeedVertex(&ignored); more;
         more = shape->RVGetNextSeedVertex(&ignored))
      if (shape->RVGetSelectedSeedVertexTessPointer(&tess)) points.push_back(*tess);
  }
  // The triangles index into points by vertex number. A vertex skipped for want of a record would
  // shift those after it, so any count other than n fails the plane.
  if (int(points.size()) != n) return 0;
  int a = 0, b = 0, c = 0, any = 0;
  for (int more = shape->RVGetFirstTesselatedTriangle(&a, &b, &c); more;
       more = shape->RVGetNextTesselatedTriangle(&a, &b, &c)) {
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return 0;
    // The front takes the corners in the opposite order, so (0,1,2) becomes (2,1,0) and the two
    // end planes face opposite ways. Coordinates are fetched through the same order and stay with
    // their corners.
    const int order[3] = {front ? c : a, b, front ? a : c};
    D3DVECTOR v[3];
    float st[3][2];
    for (int q = 0; q < 3; ++q) {
      const tagRTessVertex& t = points[order[q]];
      // No factor is applied here, because the scale was already passed to the mapping call.
      v[q] = {float(-t.x), float(t.y), float(t.z)};
      st[q][0] = float(t.u);
      st[q][1] = float(t.v);
    }
    if (!DXAddVectorFace(&work, 1, 1, 1, mesh, texture, &v[0], &v[1], &v[2], st[0][0], st[0][1],
                         st[1][0], st[1][1], st[2][0], st[2][1]))
      return 0;
    // A tessellation without triangles leaves this at 0, which the caller counts as a failure.
    any = 1;
  }
  return any;
}

// Textures are loaded first, so a shape that lacks one adds no faces at all. After that a failed
// surface does not stop the later ones; ok remembers the failure. A shape with no surface present
// returns 0.
int AddShape(CRVGen* shape, float f, float scale, IDirect3DRMMeshBuilder* mesh) {
  if (!PreloadShapeTextures(shape)) return 0;
  char path[RU_MAX_PATH + 1];
  int any = 0, ok = 1;
  if (shape->RVGetBackPlaneTexture(path)) any = 1, ok &= AddShapeEndPlane(shape, false, scale, mesh);
  if (shape->RVGetFrontPlaneTexture(path)) any = 1, ok &= AddShapeEndPlane(shape, true, scale, mesh);
  if (shape->RVGetWrapSurfaceTexture(path)) any = 1, ok &= AddShapeWrap(shape, f, mesh);
  return any && ok;
}

int AddModel(CRAVBuilder* model, float scale, IDirect3DRMMeshBuilder* mesh) {
  int32_t count = 0;
  if (!model->VBGetNumTriangles(&count) || count <= 0) return 0;
  const float F = GXModelScale(model, scale, scale);
  CRAVBaseTriangle* t = nullptr;
  for (int more = model->VBGetFirstTriangle(&t); more && t; more = model->VBGetNextTriangle(&t)) {
    // This is the triangle's own description, not a copy, so changes made below stay in the model.
    // A null one leaves the face white, untextured and with one tile each way.
    CRCompText* d = t->surface;
    IDirect3DRMTexture* texture = nullptr;
    D3DVECTOR colour{1, 1, 1};
    int S = 1, T = 1;
    if (d) {
      // The triangle's own texture, loaded; one that cannot be is drawn in the triangle's colour.
      if (!RWLoadTexture(d)) {
        d->CTSetSource("");
        d->CTSetTexture("");
      }
      d->CTGetTiling(&S, &T);
      char name[RU_MAX_PATH + 1] = "";
      if (!d->CTGetTexture(name) || !name[0]) {
        // The lowest byte is the first component. 0x0080FF gives 1.0, about 0.5 and 0.
        colour = {(t->colour & 255) / 255.0f, ((t->colour >> 8) & 255) / 255.0f,
                  ((t->colour >> 16) & 255) / 255.0f};
      } else if (!(texture = DXFindTexture(d))) {
        // A triangle that names a texture which is not stored is drawn green, without a texture.
        colour = kGreen;
      }
    }
    D3DVECTOR c[3];
    for (int k = 0; k < 3; ++k) c[k] = {F * t->vertex[k].x, F * t->vertex[k].y, F * t->vertex[k].z};
    // Corners go in as 0, 2, 1, which reverses the winding. The texture coordinates follow the
    // same order, and a change to one must be made to the other.
    DXAddVectorFace(d, colour.x, colour.y, colour.z, mesh, texture, &c[0], &c[2], &c[1],
                    S * t->texture[0].x, T * t->texture[0].y, S * t->texture[2].x,
                    T * t->texture[2].y, S * t->texture[1].x, T * t->texture[1].y);
  }
  return 1;
}

}  // namespace

int DXAddCubeFaces(CRCompText* description, IDirect3DRMMeshBuilder* mesh,
                   IDirect3DRMTexture* texture, int S, int T, float scale) {
  int decal = 0;
  // Decals and lights are drawn flat and unlit, so scene lights do not shade them. The quality
  // applies to the whole mesh builder, not just to these six faces.
  if (description && description->CTGetIsDecalOrLight(&decal) && decal)
    mesh->SetQuality(D3DRMRENDER_UNLITFLAT);
  const float h = scale / 2;
  // The cube is centred on the origin, so scale 2 puts its corners at 1 and -1. The faces are -z,
  // -x, +z, +x, +y and -y. In each, the cross product of the first two edges points outwards; a
  // new corner order must keep this or the face turns inwards.
  const D3DVECTOR q[6][4] = {
      {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}},
      {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}},
      {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
      {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}},
      {{h, h, h}, {h, h, -h}, {-h, h, -h}, {-h, h, h}},
      {{h, -h, h}, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}}};
  for (const auto& f : q)
    if (!DXAddQuadFaces(description, mesh, texture, &f[0], &f[1], &f[2], &f[3], S, T, 0)) return 0;
  return 1;
}

int RWAddUnitCube(int meshId, CRCompText* description, float edge, CRLight* light) {
  RWEnter();
  int S = 1, T = 1;
  Tiling(description, &S, &T);
  IDirect3DRMMeshBuilder* mesh = nullptr;
  IDirect3DRMFrame* frame = nullptr;
  if (!DXGetMeshBuilder(meshId, &mesh, &frame)) return 0;
  AttachLight(frame, meshId, light);
  IDirect3DRMTexture* texture = DXFindTexture(description);
  const int built = texture && DXAddCubeFaces(description, mesh, texture, S, T, edge);
  // A dynamic light whose item is not to be seen has its mesh hidden, and the markers then follow
  // design mode. This does not change the result, which reports the faces alone.
  if (light && light->LHIsDynamicLight() && !light->LHIsLightItemVisible()) {
    DXSetMeshBuilderVisible(meshId, 0);
    if (g_rw.designMode)
      DXShowLightMarkers();
    else
      DXHideLightMarkers();
  }
  return built;
}

int RWAddBasePanelVector(int meshId, D3DVECTOR* outline, CRCompText* description,
                         CRCompPanel* panel, int mode, CRLight*) {
  if (!outline) return 0;
  RWEnter();
  PanelTarget p;
  if (!p.Find(meshId, description)) return 0;
  const D3DVECTOR& o = *outline;
  if (panel && panel->CPIsEnabled())
    return AddProfiledPanel(description, p.mesh, p.texture, o, panel, float(p.S), float(p.T));
  // One vector describes the whole panel, from the origin to o. For o = {3, 2, 4} the corners are
  // {0,0,4}, {0,0,0}, {3,2,0} and {3,2,4}.
  const D3DVECTOR a{0, 0, o.z}, b{0, 0, 0}, c{o.x, o.y, 0}, d{o.x, o.y, o.z};
  return DXAddQuadFaces(description, p.mesh, p.texture, &a, &b, &c, &d, p.S, p.T, mode);
}

int RWAddBasePanelFootPrint(int meshId, CRFootPrint* outline, CRCompText* description,
                            CRCompPanel*, int facing, CRLight*) {
  if (facing < 0 || facing > 2) return 0;
  RWEnter();
  PanelTarget p;
  std::vector<GXOutlinePoint> points;
  if (!p.Find(meshId, description) || !GXFootPrintOutline(outline, p.S, p.T, &points)) return 0;
  // Facing 0 builds the points as given, 1 builds them reversed and 2 builds both. Reversing turns
  // the winding over, and the reversed fan goes with the other t direction.
  std::vector<GXOutlinePoint> reversed(points.rbegin(), points.rend());
  if (facing == 1) return AddFan(description, p.mesh, p.texture, reversed, true);
  if (!AddFan(description, p.mesh, p.texture, points, false)) return 0;
  return facing == 0 || AddFan(description, p.mesh, p.texture, reversed, true);
}

int RWAddFileToMesh(int meshId, char* file, float scale, CRLight* light, CRCompText* texture) {
  RWEnter();
  IDirect3DRMMeshBuilder* mesh = nullptr;
  IDirect3DRMFrame* frame = nullptr;
  // The null test comes first, so the file kind is never asked of a null name.
  if (!file || !GXShapeFileKind(file) || !DXGetMeshBuilder(meshId, &mesh, &frame)) return 0;
  AttachLight(frame, meshId, light);
  try {
    GXShapeFile read;
    if (!GXReadShapeFile(file, scale, texture, &read)) return 0;
    // read keeps ownership and must outlive the build, since only plain pointers are passed on. A
    // shape is built from its own surfaces; the texture argument is loaded just on the model path.
    if (read.shape) return AddShape(read.shape.get(), read.shapeFactor, scale, mesh);
    if (texture) RWLoadTexture(texture);
    return AddModel(read.model.get(), scale, mesh);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an ordinary failure, but faces already added are not taken
    // back here.
    return 0;
  }
}
