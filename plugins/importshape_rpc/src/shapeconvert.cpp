#include "importshape_rpc/shapeconvert.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "corekit/filetypes.h"
#include "corekit/ravbuilder.h"
#include "corekit/vgen.h"
#include "rpccommon/meshfile.h"

namespace {

// One vertex of a surface grid: position and texture coordinates.
struct GridVertex {
  D3DVECTOR position{};
  float t1 = 0, t2 = 0;
};

// The working triangle of one surface: that surface's texture record, the triangle defaults.
class SurfaceTriangle {
 public:
  explicit SurfaceTriangle(const CRCompText* texture) {
    triangle.VTInitialise();
    triangle.VTGetMemory();
    triangle.VTCopyFrom(texture);
  }
  // Corners take the grid vertices' positions, mirrored in x, and their texture coordinates.
  int Add(CRAVBuilder& mesh, const GridVertex& a, const GridVertex& b, const GridVertex& c) {
    const GridVertex* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
      const GridVertex& v = *corners[k];
      triangle.vertex[k] = {-v.position.x, v.position.y, v.position.z};
      triangle.texture[k] = {v.t1, v.t2, 0.0f};
    }
    return mesh.VBAddCopyTriangle(&triangle);
  }

 private:
  CRAVBaseTriangle triangle;
};

D3DVECTOR Scaled(const D3DVECTOR& p, float k) { return {p.x * k, p.y * k, p.z * k}; }

// The side faces: a grid of (nv + 1) x (ni + 1) vertices, one row per plane (the seed first), each
// row closed by a repeat of its first vertex, two triangles per cell.
int BuildWrap(CRVGen& shape, CRAVBuilder& mesh) {
  D3DRMBOX* box = nullptr;
  if (!shape.RVGetSeedFaceBox(&box)) return 0;
  const float size = std::max(box->max.x - box->min.x, box->max.y - box->min.y);
  if (!(size > 0.0f)) return 0;  // a seed without extent cannot be scaled to one
  int nv = 0, ni = 0;
  if (!shape.RVGetNumVertices(&nv) || nv <= 0) return 0;
  shape.RVGetNumInstructs(&ni);
  if (ni <= 0) return 1;  // no extrusion step: no band
  const bool reversed = shape.RVIsNormalReversalActive() != 0;
  const int row = nv + 1;
  std::vector<GridVertex> grid(static_cast<size_t>(row) * (ni + 1));
  for (int j = 0; j <= ni; ++j) {
    if (j == 1 ? !shape.RVSelectFirstGenPlane() : j > 1 && !shape.RVSelectNextGenPlane()) return 0;
    const float t1 = 1.0f - static_cast<float>(j) / ni;
    GridVertex* r = &grid[static_cast<size_t>(row) * j];
    for (int i = 0; i < nv; ++i) {
      D3DVECTOR p;
      const int read = j == 0 ? shape.RVGetSeedVertexByNumber(i, &p) : shape.RVGetGenVertexByNumber(i, &p);
      if (!read) return 0;
      const float t2 = static_cast<float>(i) / nv;
      r[i] = {Scaled(p, 1.0f / size), t1, reversed ? 1.0f - t2 : t2};
    }
    r[nv] = {r[0].position, t1, reversed ? 0.0f : 1.0f};
  }
  SurfaceTriangle triangle(shape.wrap);
  for (int j = 0; j < ni; ++j) {
    for (int i = 0; i < nv; ++i) {
      const GridVertex* a = &grid[static_cast<size_t>(row) * j + i];
      const GridVertex* b = a + row;
      const int added = reversed ? triangle.Add(mesh, a[1], a[0], b[0]) && triangle.Add(mesh, b[1], a[1], b[0])
                                 : triangle.Add(mesh, a[0], a[1], b[0]) && triangle.Add(mesh, a[1], b[1], b[0]);
      if (!added) return 0;
    }
  }
  return 1;
}

// The mapped vertices of the last generated plane (generated) or of the seed.
std::vector<GridVertex> ReadCap(CRVGen& shape, bool generated) {
  std::vector<GridVertex> out;
  D3DVECTOR ignored;
  tagRTessVertex* t = nullptr;
  auto take = [&] { out.push_back({{t->x, t->y, t->z}, static_cast<float>(t->u), static_cast<float>(t->v)}); };
  if (generated) {
    for (int more = shape.RVSelectFirstGenVertex(); more && shape.RVGetSelectedGenVertexTessPointer(&t);
         more = shape.RVSelectNextGenVertex())
      take();
  } else {
    for (int more = shape.RVGetFirstSeedVertex(&ignored);
         more && shape.RVGetSelectedSeedVertexTessPointer(&t); more = shape.RVGetNextSeedVertex(&ignored))
      take();
  }
  return out;
}

// An end cap: the seed polygon's triangles over the mapped vertices of one end; the back cap
// turns each triangle round so that the two ends face away from each other.
int BuildCap(CRVGen& shape, CRAVBuilder& mesh, bool front) {
  bool generated = false;
  if (front && GRVCalculateEndPlaneVertexMappings(&shape, 1, 1, 1, 1.0f)) {
    generated = true;
  } else if (!GRVCalculateEndPlaneVertexMappings(&shape, 0, 1, 1, 1.0f)) {
    return 0;
  }
  const std::vector<GridVertex> cap = ReadCap(shape, generated);
  const int n = static_cast<int>(cap.size());
  SurfaceTriangle triangle(front ? shape.front : shape.back);
  int p, q, r, count = 0;
  for (int more = shape.RVGetFirstTesselatedTriangle(&p, &q, &r); more;
       more = shape.RVGetNextTesselatedTriangle(&p, &q, &r), ++count) {
    if (p < 0 || q < 0 || r < 0 || p >= n || q >= n || r >= n) return 0;
    const int added = front ? triangle.Add(mesh, cap[p], cap[q], cap[r]) : triangle.Add(mesh, cap[p], cap[r], cap[q]);
    if (!added) return 0;
  }
  return count > 0 ? 1 : 0;
}

}  // namespace

int ConvertShapeToRAV(const char* destination, const char* source, RPCReporter&) {
  if (!destination || !source || !RUFileHasEnding(source, ".rsf")) return 0;
  CRAVBuilder mesh;
  mesh.VBInitialise();
  auto shape = std::make_unique<CRVGen>();
  shape->RVInitialise();
  shape->RVSetNormalDirection(1);
  if (!shape->RVRestore(source) || !shape->RVTesselateSeedPlane() || !shape->RVGenerate()) return 0;

  char path[RU_MAX_PATH + 1];
  const int wrap = !shape->RVGetWrapSurfaceTexture(path) || BuildWrap(*shape, mesh);
  const int front = wrap && (!shape->RVGetFrontPlaneTexture(path) || BuildCap(*shape, mesh, true));
  const int back = front && (!shape->RVGetBackPlaneTexture(path) || BuildCap(*shape, mesh, false));
  shape.reset();
  if (!back) return 0;
  // A shape with no textured surface gives a mesh file without triangles.
  return RPCStoreMesh(mesh, destination, true);
}
