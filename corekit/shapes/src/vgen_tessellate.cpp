// Seed-plane tessellator: every pair of seed vertices is tried as a segment against the outline,
// crossing diagonals are thinned out, and the triangles that the remaining segments close are
// collected. It works on any simple polygon, convex or not, and refuses outlines that cross
// themselves. The geometric tests are the footprint's, on the seed laid on the floor.
#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_set>
#include <vector>

#include "corekit/vgen.h"
#include "vgen_internal.h"

using corekit::vgen::Usable;

namespace {

// The seed point (x, y) stands for the floor point (x, 0, y).
D3DVECTOR Flat(const D3DVECTOR& p) { return {p.x, 0.0f, p.y}; }

bool ShareVertex(const CRTessEdge& e, const CRTessEdge& f) {
  return e.first == f.first || e.first == f.second || e.second == f.first || e.second == f.second;
}

int OtherEnd(const CRTessEdge& e, int v) { return e.first == v ? e.second : e.first; }

}  // namespace

int CRVGen::Tessellate(CRTessellation* t, CRFootPrint* scratch) {
  std::vector<D3DVECTOR> seed;
  for (CRVGenVertex* v = seedPlane->firstVertex; Usable(v); v = v->nextVertex)
    seed.push_back(v->attrib->position);
  const int n = static_cast<int>(seed.size());

  // A point surely outside the outline, for the midpoint test.
  RVFootPrintFromSeed(scratch, 1);
  D3DVECTOR outside = {0, 0, 0};
  D3DRMBOX* box = nullptr;
  if (scratch->FPGetBox(&box)) outside = {box->max.x + 17.3133f, 0.0f, box->max.z + 103.00314f};

  // Candidate segments: outline sides always; a diagonal when the part of it between 1% and 99%
  // of its length crosses no side and its midpoint lies inside.
  std::vector<CRTessEdge>& edges = t->edges;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const D3DVECTOR a = Flat(seed[i]);
      const D3DVECTOR d = {seed[j].x - seed[i].x, 0.0f, seed[j].y - seed[i].y};
      const bool side = j == i + 1 || (i == 0 && j == n - 1);
      if (!side) {
        const D3DVECTOR mid = {a.x + d.x / 2, 0.0f, a.z + d.z / 2};
        const D3DVECTOR start = {a.x + d.x / 100, 0.0f, a.z + d.z / 100};
        const D3DVECTOR move = {d.x - 2 * d.x / 100, 0.0f, d.z - 2 * d.z / 100};
        if (scratch->FPIsBoundaryCrossedNoMargin(&start, &move)) continue;
        if (scratch->FPPointsAreOnTheSameSide(&outside, &mid)) continue;
      }
      CRTessEdge e;
      e.start = seed[i];
      e.end = seed[j];
      e.first = i;
      e.second = j;
      e.outline = side ? 1 : 0;
      edges.push_back(e);
    }
  }

  const size_t count = edges.size();
  std::vector<tagRLineEquation> lines(count);
  for (size_t k = 0; k < count; ++k) {
    const D3DVECTOR s = Flat(edges[k].start), e = Flat(edges[k].end);
    FPMakeLineEquation(&s, &e, &lines[k]);
  }

  // An outline that crosses itself has no inside.
  for (size_t k = 0; k < count; ++k) {
    if (!edges[k].outline) continue;
    for (size_t m = 0; m < count; ++m) {
      if (m == k || !edges[m].outline || ShareVertex(edges[k], edges[m])) continue;
      if (scratch->FPDoLinesCross(&lines[k], &lines[m])) return 0;
    }
  }
  if (count == 0) return 0;

  // Thinning: the diagonal crossed by most others goes first, the one accepted first among equals,
  // until no two diagonals cross. Crossings are counted once; a discard lowers the count of each
  // diagonal that it crossed, which gives the same counts as counting all again.
  std::vector<size_t> diagonals;
  for (size_t k = 0; k < count; ++k)
    if (!edges[k].outline) diagonals.push_back(k);
  std::vector<std::vector<uint32_t>> crossedBy(count);  // the diagonals whose count includes k
  for (size_t k : diagonals) {
    edges[k].crossings = 0;
    for (size_t m : diagonals) {
      if (m == k || ShareVertex(edges[k], edges[m])) continue;
      if (scratch->FPDoLinesCross(&lines[k], &lines[m])) {
        ++edges[k].crossings;
        crossedBy[m].push_back(static_cast<uint32_t>(k));
      }
    }
  }
  for (;;) {
    int most = 0;
    size_t worst = 0;
    for (size_t k : diagonals) {
      if (!edges[k].discarded && edges[k].crossings > most) {
        most = edges[k].crossings;
        worst = k;
      }
    }
    if (most <= 0) break;
    edges[worst].discarded = 1;
    edges[worst].crossings = -1;
    for (uint32_t k : crossedBy[worst])
      if (!edges[k].discarded) --edges[k].crossings;
  }

  // Triangles. At vertex i each remaining segment (i, h) in hand closes a triangle with every
  // segment (h, o) whose far end o is also joined to i; each triangle is found several times.
  std::vector<std::vector<uint32_t>> touching(static_cast<size_t>(n) + 1);
  for (size_t k = 0; k < count; ++k) {
    if (edges[k].discarded) continue;
    touching[edges[k].first].push_back(static_cast<uint32_t>(k));
    touching[edges[k].second].push_back(static_cast<uint32_t>(k));
  }
  std::vector<char> joined(static_cast<size_t>(n), 0);
  std::vector<CRTessTriangle>& found = t->triangles;
  bool worked = false;
  for (int i = 0; i <= n; ++i) {
    const std::vector<uint32_t>& atI = touching[i];
    if (atI.size() <= 1) break;
    worked = true;
    for (uint32_t k : atI) joined[OtherEnd(edges[k], i)] = 1;
    for (uint32_t hand : atI) {
      t->inHand = static_cast<int>(hand);
      const int h = OtherEnd(edges[hand], i);
      for (uint32_t f : touching[h]) {
        const int o = OtherEnd(edges[f], h);
        if (o == i || !joined[o]) continue;
        CRTessTriangle tri;
        tri.v[0] = i, tri.v[1] = h, tri.v[2] = o;
        std::sort(tri.v, tri.v + 3);
        found.push_back(tri);
      }
    }
    for (uint32_t k : atI) joined[OtherEnd(edges[k], i)] = 0;
  }
  t->inHand = -1;
  if (!worked) return 0;

  // Each triangle once, in the order first found.
  std::unordered_set<uint64_t> seen;
  const uint64_t base = static_cast<uint64_t>(n) + 1;
  size_t kept = 0;
  for (const CRTessTriangle& tri : found) {
    const uint64_t key = (tri.v[0] * base + tri.v[1]) * base + tri.v[2];
    if (seen.insert(key).second) found[kept++] = tri;
  }
  found.resize(kept);
  return kept > 0 ? 1 : 0;
}

int CRVGen::RVTesselateSeedPlane() {
  delete tessellation;
  tessellation = nullptr;
  if (!seedPlane) return 0;
  auto* t = new (std::nothrow) CRTessellation;
  auto* scratch = new (std::nothrow) CRFootPrint;
  int ok = 0;
  if (t && scratch) {
    scratch->FPInitialise();
    try {
      ok = Tessellate(t, scratch);
    } catch (const std::bad_alloc&) {
      ok = 0;
    }
  }
  delete scratch;
  if (!ok) {
    delete t;
    return 0;
  }
  tessellation = t;
  UpdateSeedOrientation();
  return 1;
}

namespace {

int HandOut(const CRTessTriangle& tri, bool reversed, int* a, int* b, int* c) {
  *a = reversed ? tri.v[2] : tri.v[0];
  *b = tri.v[1];
  *c = reversed ? tri.v[0] : tri.v[2];
  return 1;
}

}  // namespace

int CRVGen::RVGetFirstTesselatedTriangle(int* a, int* b, int* c) {
  if (!tessellation || tessellation->triangles.empty()) return 0;
  tessellation->current = 0;
  return HandOut(tessellation->triangles[0], RVIsNormalReversalActive(), a, b, c);
}

int CRVGen::RVGetNextTesselatedTriangle(int* a, int* b, int* c) {
  if (!tessellation || tessellation->current < 0) return 0;
  const size_t next = static_cast<size_t>(tessellation->current) + 1;
  if (next >= tessellation->triangles.size()) return 0;
  tessellation->current = static_cast<int>(next);
  return HandOut(tessellation->triangles[next], RVIsNormalReversalActive(), a, b, c);
}

int CRVGen::RVIsValid(int level) {
  const int n = corekit::vgen::VertexCount(seedPlane);
  switch (level) {
    case 1: return n >= 1 ? 1 : 0;
    case 2: return n >= 2 ? 1 : 0;
    case 3: return n >= 1 && RVTesselateSeedPlane() ? 1 : 0;
    default: return 0;
  }
}
