// Meshes made for the mesh tests and the optimiser benchmark: faces with shared vertex ids, wound
// so that the builder's normal (A - B) x (C - B) points outward.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corekit/ravbuilder.h"

// A builder prepared on construction.
struct Builder : CRAVBuilder {
  Builder() { VBInitialise(); }
};

inline std::vector<CRAVBaseTriangle*> Walk(CRAVBuilder& mesh) {
  std::vector<CRAVBaseTriangle*> out;
  CRAVBaseTriangle* t = nullptr;
  for (int r = mesh.VBGetFirstTriangle(&t); r; r = mesh.VBGetNextTriangle(&t)) out.push_back(t);
  return out;
}

// The face's surface source.
inline std::string Source(const CRAVBaseTriangle* t) {
  char s[RU_MAX_PATH + 1];
  t->surface->CTGetSource(s);
  return s;
}

inline int AddFace(CRAVBuilder& mesh, D3DVECTOR a, D3DVECTOR b, D3DVECTOR c, int32_t ia = -1,
                   int32_t ib = -1, int32_t ic = -1) {
  CRAVBaseTriangle t;
  t.VTInitialise();
  t.VTGetMemory();
  t.vertex[RAV_A] = a;
  t.vertex[RAV_B] = b;
  t.vertex[RAV_C] = c;
  t.vertexId[RAV_A] = ia;
  t.vertexId[RAV_B] = ib;
  t.vertexId[RAV_C] = ic;
  return mesh.VBAddCopyTriangle(&t);
}

// Adds a face wound so that its normal points along out.
inline void AddOutward(CRAVBuilder& mesh, D3DVECTOR a, D3DVECTOR b, D3DVECTOR c, int32_t ia,
                       int32_t ib, int32_t ic, D3DVECTOR out) {
  const double ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
  const double wx = c.x - b.x, wy = c.y - b.y, wz = c.z - b.z;
  const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
  if (nx * out.x + ny * out.y + nz * out.z < 0) {
    std::swap(b, c);
    std::swap(ib, ic);
  }
  AddFace(mesh, a, b, c, ia, ib, ic);
}

// A cube of side 2 x half about the origin: 8 shared corners, 12 faces wound outward.
inline void AddCube(CRAVBuilder& mesh, float half) {
  auto corner = [half](int i) {
    return D3DVECTOR{i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half};
  };
  // Each side: its four corners in turn around it, and its outward direction.
  const int sides[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  const D3DVECTOR out[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int s = 0; s < 6; ++s) {
    const int* q = sides[s];
    AddOutward(mesh, corner(q[0]), corner(q[1]), corner(q[2]), q[0], q[1], q[2], out[s]);
    AddOutward(mesh, corner(q[0]), corner(q[2]), corner(q[3]), q[0], q[2], q[3], out[s]);
  }
}

// An n x n grid of squares split in two, side size, on the plane z = 0, facing +z.
inline void AddGrid(CRAVBuilder& mesh, int n, float size) {
  auto at = [&](int i, int j) {
    return D3DVECTOR{size * i / n, size * j / n, 0.0f};
  };
  auto id = [&](int i, int j) { return static_cast<int32_t>(j * (n + 1) + i); };
  const D3DVECTOR up = {0, 0, 1};
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      AddOutward(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), id(i, j), id(i + 1, j),
                 id(i + 1, j + 1), up);
      AddOutward(mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1), id(i, j), id(i + 1, j + 1),
                 id(i, j + 1), up);
    }
  }
}

// A sphere about the origin of bands x segments quads (one triangle each at the poles):
// 2 x segments x (bands - 1) faces.
inline void AddSphere(CRAVBuilder& mesh, int bands, int segments, float radius) {
  const double pi = 3.14159265358979323846;
  auto at = [&](int band, int seg) {
    if (band == 0 || band == bands) return D3DVECTOR{0, band == 0 ? radius : -radius, 0};
    const double theta = pi * band / bands, phi = 2 * pi * seg / segments;
    return D3DVECTOR{static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                     static_cast<float>(radius * std::cos(theta)),
                     static_cast<float>(radius * std::sin(theta) * std::sin(phi))};
  };
  auto id = [&](int band, int seg) -> int32_t {
    if (band == 0) return 0;
    if (band == bands) return 1;
    return 2 + (band - 1) * segments + seg % segments;
  };
  for (int b = 0; b < bands; ++b) {
    for (int s = 0; s < segments; ++s) {
      const D3DVECTOR p00 = at(b, s), p01 = at(b, s + 1), p10 = at(b + 1, s),
                      p11 = at(b + 1, s + 1);
      // About the origin, the quad's centre points outward.
      const D3DVECTOR out = {p00.x + p01.x + p10.x + p11.x, p00.y + p01.y + p10.y + p11.y,
                             p00.z + p01.z + p10.z + p11.z};
      if (b != 0) AddOutward(mesh, p00, p01, p11, id(b, s), id(b, s + 1), id(b + 1, s + 1), out);
      if (b != bands - 1)
        AddOutward(mesh, p00, p11, p10, id(b, s), id(b + 1, s + 1), id(b + 1, s), out);
    }
  }
}
