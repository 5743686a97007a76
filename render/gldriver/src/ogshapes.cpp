// Shape and model files in mesh builders. A generated shape's three surfaces are collected as
// triangles in a RAV mesh, already scaled and mirrored in x into the system's coordinates; a RAV
// model is read as it stands. Both then go through the model path.
#include "ogshapes.h"

#include <cstdint>
#include <new>
#include <vector>

#include "corekit/comptext.h"
#include "drivershare/shapefiles.h"
#include "ogstate.h"

namespace {

// Texture coordinates and the system position of a point of a surface.
struct SurfacePoint {
  D3DVECTOR p;
  float s, t;
};

// A triangle template that carries a copy of the surface's description into every triangle.
class SurfaceTriangles {
 public:
  SurfaceTriangles(CRAVBuilder* out, const CRCompText* description) : out_(out) {
    triangle_.VTInitialise();
    ok_ = triangle_.VTGetMemory() && triangle_.VTCopyFrom(description);
  }
  int Add(const SurfacePoint& a, const SurfacePoint& b, const SurfacePoint& c) {
    if (!ok_) return 0;
    const SurfacePoint* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
      triangle_.vertex[k] = corners[k]->p;
      triangle_.texture[k] = D3DVECTOR{corners[k]->s, corners[k]->t, 0};
    }
    return out_->VBAddCopyTriangle(&triangle_);
  }

 private:
  CRAVBuilder* out_;
  CRAVBaseTriangle triangle_;
  int ok_ = 0;
};

D3DVECTOR Placed(const D3DVECTOR& p, float f) { return D3DVECTOR{-f * p.x, f * p.y, f * p.z}; }

// The wrap surface: a grid of the seed outline and each generated plane, the last column
// repeating the first so that the texture closes the seam. No generated planes: no wrap.
int BuildShapeGrid(CRVGen* shape, float f, CRAVBuilder* out) {
  int n = 0, k = 0;
  if (!shape->RVGetNumInstructs(&k) || k <= 0) return 1;
  if (!shape->RVGetNumVertices(&n) || n < 1) return 0;
  const bool reversed = shape->RVIsNormalReversalActive() != 0;
  const int columns = n + 1;
  std::vector<SurfacePoint> grid(static_cast<size_t>(columns) * (k + 1));
  for (int j = 0; j <= k; ++j) {
    if (j == 1 && !shape->RVSelectFirstGenPlane()) return 0;
    if (j > 1 && !shape->RVSelectNextGenPlane()) return 0;
    for (int i = 0; i < n; ++i) {
      D3DVECTOR p;
      if (!(j == 0 ? shape->RVGetSeedVertexByNumber(i, &p) : shape->RVGetGenVertexByNumber(i, &p)))
        return 0;
      grid[j * columns + i].p = Placed(p, f);
    }
    grid[j * columns + n].p = grid[j * columns].p;
    for (int i = 0; i <= n; ++i) {
      const float along = static_cast<float>(i) / n;
      grid[j * columns + i].s = 1.0f - static_cast<float>(j) / k;
      grid[j * columns + i].t = reversed ? 1.0f - along : along;
    }
  }
  SurfaceTriangles triangles(out, shape->wrap);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * columns + i, b = a + 1, c = a + columns, d = a + columns + 1;
      const int ok = reversed ? triangles.Add(grid[b], grid[a], grid[c]) &&
                                    triangles.Add(grid[d], grid[b], grid[c])
                              : triangles.Add(grid[a], grid[b], grid[c]) &&
                                    triangles.Add(grid[b], grid[d], grid[c]);
      if (!ok) return 0;
    }
  return 1;
}

// An end plane from the seed's tessellation: the front on the last generated plane (the seed
// when there is none), the back on the seed, wound the other way. Positions and texture
// coordinates come from the plane's mapping, tiled once: the model path applies the tiling.
int BuildEndPlane(CRVGen* shape, bool front, float scale, CRAVBuilder* out) {
  int n = 0;
  if (!shape->RVGetNumVertices(&n) || n < 1) return 0;
  const bool onLastPlane = front && GRVCalculateEndPlaneVertexMappings(shape, 1, 1, 1, scale);
  if (!onLastPlane && !GRVCalculateEndPlaneVertexMappings(shape, 0, 1, 1, scale)) return 0;

  std::vector<SurfacePoint> points;
  points.reserve(n);
  tagRTessVertex* tess = nullptr;
  D3DVECTOR ignored;
  if (onLastPlane) {
    for (int more = shape->RVSelectFirstGenVertex(); more; more = shape->RVSelectNextGenVertex()) {
      if (!shape->RVGetSelectedGenVertexTessPointer(&tess)) break;
      points.push_back({{-tess->x, tess->y, tess->z}, float(tess->u), float(tess->v)});
    }
  } else {
    for (int more = shape->RVGetFirstSeedVertex(&ignored); more;
         more = shape->RVGetNextSeedVertex(&ignored)) {
      if (!shape->RVGetSelectedSeedVertexTessPointer(&tess)) break;
      points.push_back({{-tess->x, tess->y, tess->z}, float(tess->u), float(tess->v)});
    }
  }
  if (static_cast<int>(points.size()) != n) return 0;

  SurfaceTriangles triangles(out, front ? shape->front : shape->back);
  int a = 0, b = 0, c = 0, any = 0;
  for (int more = shape->RVGetFirstTesselatedTriangle(&a, &b, &c); more;
       more = shape->RVGetNextTesselatedTriangle(&a, &b, &c)) {
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return 0;
    const int ok = front ? triangles.Add(points[a], points[b], points[c])
                         : triangles.Add(points[a], points[c], points[b]);
    if (!ok) return 0;
    any = 1;
  }
  return any;
}

// The shape's surfaces as triangles in a RAV mesh, drawn through the model path (already scaled).
int AddShape(int meshBuilder, CRVGen* shape, float f, float scale, CRLight* light) {
  CRAVBuilder model;
  if (!model.VBInitialise()) return 0;
  // Wrap, front, back; a surface without a texture path is left out.
  char path[RU_MAX_PATH + 1];
  if (shape->RVGetWrapSurfaceTexture(path) && !BuildShapeGrid(shape, f, &model)) return 0;
  if (shape->RVGetFrontPlaneTexture(path) && !BuildEndPlane(shape, true, scale, &model)) return 0;
  if (shape->RVGetBackPlaneTexture(path) && !BuildEndPlane(shape, false, scale, &model)) return 0;
  return OGAddBuilderToNode(meshBuilder, &model, light, 0.0f);
}

}  // namespace

int OGAddBuilderToNode(int meshBuilder, CRAVBuilder* model, CRLight* light, float scale) {
  int32_t count = 0;
  if (!model || !model->VBGetNumTriangles(&count) || count <= 0) return 0;
  const float F = GXModelScale(model, scale, 1.0f);
  std::vector<OGModelTriangle> triangles;
  triangles.reserve(count);
  CRAVBaseTriangle* t = nullptr;
  for (int more = model->VBGetFirstTriangle(&t); more && t; more = model->VBGetNextTriangle(&t)) {
    OGModelTriangle m;
    for (int k = 0; k < 3; ++k) {
      m.corner[k] = D3DVECTOR{F * t->vertex[k].x, F * t->vertex[k].y, F * t->vertex[k].z};
      m.s[k] = t->texture[k].x;
      m.t[k] = t->texture[k].y;
    }
    m.colour = static_cast<uint32_t>(t->colour);
    m.texture = t->surface;
    triangles.push_back(m);
  }
  return OGAddTrianglesToNode(meshBuilder, triangles.data(), static_cast<int>(triangles.size()),
                              light, 0.0f);
}

int OGAddFileToMesh(int meshBuilder, char* file, float scale, CRLight* light,
                    CRCompText* texture) {
  try {
    GXShapeFile read;
    if (!GXReadShapeFile(file, scale, texture, &read)) return 0;
    if (texture) OGLoadTexture(texture);
    if (read.shape) return AddShape(meshBuilder, read.shape.get(), read.shapeFactor, scale, light);
    return OGAddBuilderToNode(meshBuilder, read.model.get(), light, scale);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
