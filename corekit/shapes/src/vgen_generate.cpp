// Shape generation: the seed box, plane normals, the planes made by the instructions, side
// faces, end-cap texture mapping and the globe maker.
#include <cmath>

#include "corekit/vectormath.h"
#include "corekit/vgen.h"
#include "vgen_internal.h"

using corekit::vgen::MakeVertex;
using corekit::vgen::NewPlane;
using corekit::vgen::Rotated;
using corekit::vgen::Usable;
using corekit::vgen::VertexAt;

namespace {

constexpr double kPi = 3.14159265358979323846;

D3DVECTOR Add(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// p turned about the line through pivot along axis.
D3DVECTOR Hinge(const D3DVECTOR& p, const D3DVECTOR& pivot, const D3DVECTOR& axis, float angle) {
  return Add(pivot, Rotated(Sub(p, pivot), axis, angle));
}

// Where one instruction moves a point of the plane before it.
D3DVECTOR Transform(const CRVGenInstruction& in, const CRVGenPlane& prev, const D3DVECTOR& p) {
  const D3DVECTOR* c = prev.corner;
  const float m = in.magnitude;
  switch (in.code) {
    case RVI_ROTATE: return Rotated(p, in.vector, m);
    case RVI_HINGE_RIGHT: return Hinge(p, c[1], Sub(c[1], c[3]), m);
    case RVI_HINGE_LEFT: return Hinge(p, c[2], Sub(c[1], c[3]), -m);
    case RVI_EXTRUDE:
      return {p.x + m * prev.normal.x, p.y + m * prev.normal.y, p.z + m * prev.normal.z};
    case RVI_HINGE_TOP: return Hinge(p, c[0], Sub(c[1], c[0]), -m);
    case RVI_HINGE_BOTTOM: return Hinge(p, c[3], Sub(c[1], c[0]), m);
    default: return p;
  }
}

// unit((C - B) x (B - A)) of the plane's vertices a, b and c.
bool RawNormal(CRVGenPlane* plane, const CRTessTriangle& t, D3DVECTOR* out) {
  CRVGenVertex* va = VertexAt(plane, t.v[0]);
  CRVGenVertex* vb = VertexAt(plane, t.v[1]);
  CRVGenVertex* vc = VertexAt(plane, t.v[2]);
  if (!va || !vb || !vc) return false;
  const D3DVECTOR& a = va->attrib->position;
  const D3DVECTOR& b = vb->attrib->position;
  const D3DVECTOR& c = vc->attrib->position;
  const D3DVECTOR cb = Sub(c, b), ba = Sub(b, a);
  D3DVECTOR n;
  if (!RUVectorCrossProduct(&cb, &ba, &n) || !RUVectorNormalise(&n)) return false;
  *out = n;
  return true;
}

}  // namespace

int CRVGen::UpdateSeedOrientation() {
  seedOrientation = -1;
  if (!tessellation || tessellation->triangles.empty()) return 0;
  tessellation->current = 0;
  const CRTessTriangle& first = tessellation->triangles[0];
  D3DVECTOR raw;
  if (RawNormal(seedPlane, first, &raw)) seedOrientation = raw.z < 0.0f ? 1 : 0;
  RVSelectSeedVertexByNumber(first.v[2]);
  return seedOrientation == -1 ? 0 : 1;
}

// The seed orientation is taken afresh from the seed's first triangle; the plane's normal follows
// it so that the seed's normal points to +z and a rigidly moved seed carries it along.
int CRVGen::ComputeNormal(CRVGenPlane* plane) {
  if (!UpdateSeedOrientation()) {
    if (plane == seedPlane) plane->normal = {0, 0, 1};
    return 0;
  }
  D3DVECTOR raw;
  if (!RawNormal(plane, tessellation->triangles[0], &raw)) return 0;
  plane->normal = seedOrientation == 1 ? D3DVECTOR{-raw.x, -raw.y, -raw.z} : raw;
  return 1;
}

int CRVGen::RVUpdateSeedList2DBox() {
  if (!seedPlane || !Usable(seedPlane->firstVertex)) return 0;
  // The box starts at the first vertex, so that a seed far from the origin is boxed correctly.
  const D3DVECTOR& p0 = seedPlane->firstVertex->attrib->position;
  float minX = p0.x, maxX = p0.x, minY = p0.y, maxY = p0.y;
  for (CRVGenVertex* v = seedPlane->firstVertex; Usable(v); v = v->nextVertex) {
    const D3DVECTOR& p = v->attrib->position;
    if (p.y > maxY) maxY = p.y;
    if (p.y < minY) minY = p.y;
    if (p.x > maxX) maxX = p.x;
    if (p.x < minX) minX = p.x;
  }
  seedPlane->corner[0] = {minX, maxY, 0};
  seedPlane->corner[1] = {maxX, maxY, 0};
  seedPlane->corner[2] = {minX, minY, 0};
  seedPlane->corner[3] = {maxX, minY, 0};
  return 1;
}

int CRVGen::RVGetSeedPlaneScale(float* width, float* height) const {
  if (!seedPlane || !Usable(seedPlane->firstVertex)) return 0;
  const D3DVECTOR* c = seedPlane->corner;
  D3DVECTOR w = Sub(c[2], c[3]), h = Sub(c[0], c[2]);
  RUVectorMagnitude(&w, width);
  RUVectorMagnitude(&h, height);
  return 1;
}

int CRVGen::RVGenerate() {
  if (!seedPlane) return 0;
  int code = 0;
  D3DVECTOR vector;
  float magnitude = 0;
  if (!RVGetFirstInstruction(&code, &vector, &magnitude)) return 1;

  corekit::vgen::FreeGenPlanes(this);
  if (!RVUpdateSeedList2DBox()) return 0;
  ComputeNormal(seedPlane);

  auto fail = [this] {
    corekit::vgen::FreeGenPlanes(this);
    return 0;
  };

  const bool withFaces = edgeDetectType == 0;
  CRVGenPlane* prev = seedPlane;
  CRVGenPlane* last = nullptr;
  for (CRVGenInstruction* in = instructions; in; in = in->next) {
    selectedInstruction = in;
    CRVGenPlane* plane = NewPlane();
    if (!plane) return fail();
    plane->prev = last;
    (last ? last->next : genPlanes) = plane;
    last = currentPlane = plane;

    CRVGenVertex** tail = &plane->firstVertex;
    for (CRVGenVertex* v = prev->firstVertex; Usable(v); v = v->nextVertex) {
      const D3DVECTOR moved = Transform(*in, *prev, v->attrib->position);
      *tail = MakeVertex(&moved, withFaces);
      if (!*tail) return fail();
      tail = &(*tail)->nextVertex;
    }
    for (int j = 0; j < 4; ++j) plane->corner[j] = Transform(*in, *prev, prev->corner[j]);
    ComputeNormal(plane);
    prev = plane;
  }
  return 1;
}

int CRVGen::RVIsNormalReversalActive() const {
  if (seedOrientation == 1) return normalDirection == 0 ? 1 : 0;
  return normalDirection == 0 ? 0 : 1;
}

// ------------------------------------------------------------------------------------ side faces

int CRVGen::GetFace(bool closing, D3DVECTOR* a, D3DVECTOR* b, D3DVECTOR* c, D3DVECTOR* d) const {
  if (!currentPlane || !selectedGenVertex) return 0;
  CRVGenPlane* q = currentPlane->prev ? currentPlane->prev : seedPlane;
  if (!q) return 0;
  // Walk both planes together up to the selected vertex: vertex numbers are shared.
  CRVGenVertex* pi = currentPlane->firstVertex;
  CRVGenVertex* qi = q->firstVertex;
  while (pi && pi != selectedGenVertex && qi) {
    pi = pi->nextVertex;
    qi = qi->nextVertex;
  }
  if (!Usable(pi) || pi != selectedGenVertex || !Usable(qi)) return 0;  // or on another plane
  CRVGenVertex* pj = closing ? currentPlane->firstVertex : pi->nextVertex;
  CRVGenVertex* qj = closing ? q->firstVertex : qi->nextVertex;
  if (!Usable(pj) || !Usable(qj)) return 0;
  const D3DVECTOR &Qi = qi->attrib->position, &Qj = qj->attrib->position;
  const D3DVECTOR &Pi = pi->attrib->position, &Pj = pj->attrib->position;
  if (RVIsNormalReversalActive()) {
    *a = Qj, *b = Qi, *c = Pi, *d = Pj;
  } else {
    *a = Qi, *b = Qj, *c = Pj, *d = Pi;
  }
  return 1;
}

int CRVGen::RVGetFrontFace(D3DVECTOR* a, D3DVECTOR* b, D3DVECTOR* c, D3DVECTOR* d) const {
  return GetFace(false, a, b, c, d);
}

int CRVGen::RVGetBackFace(D3DVECTOR* a, D3DVECTOR* b, D3DVECTOR* c, D3DVECTOR* d) const {
  return GetFace(true, a, b, c, d);
}

int CRVGen::RVIsFaceUsable() const {
  D3DVECTOR a, b, c, d;
  if (!RVGetFrontFace(&a, &b, &c, &d) && !RVGetBackFace(&a, &b, &c, &d)) return 0;
  return RUHasArea(&a, &b, &c, &d);
}

// -------------------------------------------------------------------------------- end-cap mapping

int GRVCalculateEndPlaneVertexMappings(CRVGen* shape, int plane, int tilesAcross, int tilesDown,
                                       float size) {
  if (!shape) return 0;
  if (tilesAcross < 1) tilesAcross = 1;
  if (tilesDown < 1) tilesDown = 1;
  D3DRMBOX* box = nullptr;
  if (!shape->RVGetSeedFaceBox(&box)) return 0;
  const float w = box->max.x - box->min.x, h = box->max.y - box->min.y;
  // A seed without width or height has no area to map a picture onto.
  if (!(w > 0.0f) || !(h > 0.0f)) return 0;
  const float k = size / (h >= w ? h : w);

  auto map = [&](CRVGenVertex* target, const D3DVECTOR& s, float uOrigin, float uSign) {
    tagRTessVertex& t = target->attrib->tess;
    const D3DVECTOR& g = target->attrib->position;
    t.u = uSign * (s.x - uOrigin) / w * tilesAcross;
    t.v = (s.y - box->min.y) / h * tilesDown;
    t.x = k * g.x;
    t.y = k * g.y;
    t.z = k * g.z;
  };

  CRVGenVertex* seed = shape->seedPlane ? shape->seedPlane->firstVertex : nullptr;
  if (plane == 0) {
    if (!Usable(seed)) return 0;
    for (CRVGenVertex* v = seed; Usable(v); v = v->nextVertex) {
      shape->selectedSeedVertex = v;
      map(v, v->attrib->position, box->min.x, -1.0f);
    }
    return 1;
  }
  if (plane != 1 || !shape->genPlanes) return 0;
  CRVGenPlane* last = shape->genPlanes;
  while (last->next) last = last->next;
  shape->currentPlane = last;
  // Both caps take their coordinates from the seed outline, vertex by vertex: the last plane
  // must still have a vertex for every seed vertex.
  int seedCount = 0;
  CRVGenVertex* g = last->firstVertex;
  for (CRVGenVertex* s = seed; Usable(s); s = s->nextVertex, g = g->nextVertex, ++seedCount)
    if (!Usable(g)) return 0;
  if (seedCount == 0) return 0;
  g = last->firstVertex;
  for (CRVGenVertex* s = seed; Usable(s); s = s->nextVertex, g = g->nextVertex)
    map(g, s->attrib->position, box->max.x, 1.0f);
  shape->selectedGenVertex = last->firstVertex;
  return 1;
}

// -------------------------------------------------------------------------------------- globe

int GRVSeedExtruderGlobe(CRVGen* shape, int count, int steps, float radius) {
  if (!shape || count <= 0 || steps <= 0 || !(radius > 0.0f)) return 0;
  shape->RVTerminate();
  shape->RVInitialise();
  shape->RVSetNormalDirection(0);
  const float step = static_cast<float>(kPi / steps);
  const float end = static_cast<float>(kPi / 2) + step / 2;
  for (float t = -1.5707964f; t < end; t += step) {
    D3DVECTOR v = {0.0f, radius * std::sin(t), radius * std::cos(t)};
    if (!shape->RVAddSeedVertex(&v)) return 0;
  }
  const D3DVECTOR axis = {0, 1, 0};
  const float turn = static_cast<float>(2 * kPi / count);
  for (int i = 0; i < count; ++i)
    if (!shape->RVAddInstruction(RVI_ROTATE, &axis, turn)) return 0;
  return 1;
}
