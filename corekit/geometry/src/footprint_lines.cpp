// Footprint line tests on the ground plane: edge lines, segment crossings, the inside test, moves
// against the outline, crossing boxes, coincident edges, distances and sliding along an edge.
// These run for every moving viewer and item on every tick: each is one walk over the edges and
// allocates nothing.
#include <cmath>
#include <utility>

#include "corekit/footprint.h"
#include "corekit/vectormath.h"

namespace {

constexpr float kLineEpsilon = 0.001f;
constexpr double kMargin = 0.3;  // how near an edge the end of a move counts as touching it

bool Small(float v) { return v > -kLineEpsilon && v < kLineEpsilon; }

D3DVECTOR Ground(const D3DVECTOR& v) { return {v.x, 0.0f, v.z}; }

double GroundLength2(const D3DVECTOR& v) { return double(v.x) * v.x + double(v.z) * v.z; }

float Length(const D3DVECTOR& v) {
  float m = 0;
  RUVectorMagnitude(&v, &m);
  return m;
}

// p.y on the line from -> to over the ground, by whichever ground axis the edge spans.
void HeightOnEdge(const D3DVECTOR& from, const D3DVECTOR& to, D3DVECTOR* p) {
  float dx = to.x - from.x, dz = to.z - from.z;
  if (std::fabs(dx) > kLineEpsilon) {
    p->y = from.y + (p->x - from.x) / dx * (to.y - from.y);
  } else if (std::fabs(dz) > kLineEpsilon) {
    p->y = from.y + (p->z - from.z) / dz * (to.y - from.y);
  } else {
    p->y = from.y;
  }
}

}  // namespace

// Describes the ground line as x = z / slope + intercept, so intercept is the x where z is 0.
// Through (2, 2) and (4, 6) in x and z, slope is 2 and intercept is 2 - 2 / 2 = 1. Points that
// coincide end up as RLE_CONST_X, because x is tested first.
int CRFootPrint::FPMakeLineEquation(const D3DVECTOR* p1, const D3DVECTOR* p2,
                                    tagRLineEquation* out) {
  tagRLineEquation line{};
  line.start = *p1;
  line.end = *p2;
  float dx = p1->x - p2->x, dz = p1->z - p2->z;
  if (Small(dx)) {
    line.kind = RLE_CONST_X;
    line.slope = 999.0f;
    line.intercept = p1->x;
  } else if (Small(dz)) {
    line.kind = RLE_CONST_Z;
    line.slope = 0.001f;
    line.constZ = p1->z;
  } else {
    line.kind = RLE_GENERAL;
    line.slope = dz / dx;
    line.intercept = p1->x - p1->z / line.slope;
  }
  *out = line;
  return 1;
}

// Meets the infinite lines, not the segments. It returns 1 with the point, or 0 with relation
// telling whether the lines are the same or merely parallel; point is then overwritten with zeros.
// The slope stored with a constant-axis line is never read here.
int CRFootPrint::FPIntersectLines(const tagRLineEquation* l, const tagRLineEquation* m,
                                  D3DVECTOR* point, int* relation) {
  *relation = RLR_POINT;
  float x = 0, z = 0;
  int found = 0;
  auto sameOrApart = [](float d) { return Small(d) ? RLR_SAME : RLR_PARALLEL; };
  const bool lx = l->kind == RLE_CONST_X, mx = m->kind == RLE_CONST_X;
  const bool lz = l->kind == RLE_CONST_Z, mz = m->kind == RLE_CONST_Z;
  if (lx && mx) {
    *relation = sameOrApart(l->intercept - m->intercept);
  } else if (lx && mz) {
    x = l->intercept, z = m->constZ, found = 1;
  } else if (lx) {
    x = l->intercept, z = (x - m->intercept) * m->slope, found = 1;
  } else if (mx && lz) {
    x = m->intercept, z = l->constZ, found = 1;
  } else if (mx) {
    x = m->intercept, z = (x - l->intercept) * l->slope, found = 1;
  } else if (lz && mz) {
    *relation = sameOrApart(l->constZ - m->constZ);
  } else if (lz) {
    z = l->constZ, x = z / m->slope + m->intercept, found = 1;
  } else if (mz) {
    z = m->constZ, x = z / l->slope + l->intercept, found = 1;
  } else if (Small(l->slope - m->slope)) {
    *relation = sameOrApart(l->intercept - m->intercept);
  } else {
    // Setting z / slope + intercept equal for both lines gives this z. With slopes 1 and -1 and
    // intercepts 0 and 4, z = 4 * -1 / -2 = 2 and x = 2. The slopes differ by at least
    // kLineEpsilon here, so the divisor is not zero.
    z = (m->intercept - l->intercept) * (m->slope * l->slope) / (m->slope - l->slope);
    x = z / l->slope + l->intercept;
    found = 1;
  }
  *point = {x, 0.0f, z};
  return found;
}

// Looks along one axis only: x for general and constant-z lines, z for constant-x ones. The answer
// therefore means something only for a point already known to lie on the line. Both ends count,
// and a and b may come in either order.
int CRFootPrint::FPIsWithinExtent(const D3DVECTOR* p, const D3DVECTOR* a, const D3DVECTOR* b,
                                  int kind) const {
  float v = p->z, lo = a->z, hi = b->z;
  if (kind == RLE_GENERAL || kind == RLE_CONST_Z) v = p->x, lo = a->x, hi = b->x;
  if (lo > hi) std::swap(lo, hi);
  return v >= lo && v <= hi ? 1 : 0;
}

// Refreshes the equations stored at the vertices. FPPointsAreOnTheSameSide reads these stored
// copies, so this must run after a vertex moves and before the next inside test.
int CRFootPrint::FPUpdateEdgeLineEquations() {
  for (CRVertex* v = first; v; v = v->next)
    FPMakeLineEquation(&v->attrib->position, &EdgeEnd(v), &v->edgeLine);
  return 1;
}

// Meets the two lines, then checks the point against both extents. The findings stay in crossing
// and lineRelation, which callers read right afterwards; the next line test overwrites them.
int CRFootPrint::FPDoLinesCross(const tagRLineEquation* l, const tagRLineEquation* m) {
  if (FPIntersectLines(l, m, &crossing, &lineRelation)) {
    // Closed extents: segments that meet at an end point cross.
    return FPIsWithinExtent(&crossing, &l->start, &l->end, l->kind) &&
                   FPIsWithinExtent(&crossing, &m->start, &m->end, m->kind)
               ? 1
               : 0;
  }
  if (lineRelation == RLR_SAME) {
    if (FPIsWithinExtent(&l->start, &m->start, &m->end, l->kind)) {
      crossing = l->start;
      return 1;
    }
    if (FPIsWithinExtent(&l->end, &m->start, &m->end, l->kind)) {
      crossing = l->end;
      return 1;
    }
  }
  return 0;
}

int CRFootPrint::FPDoLinesCross(const tagRLineEquation* l, const D3DVECTOR* b1,
                                const D3DVECTOR* b2) {
  tagRLineEquation m;
  FPMakeLineEquation(b1, b2, &m);
  return FPDoLinesCross(l, &m);
}

int CRFootPrint::FPDoLinesCross(const D3DVECTOR* a1, const D3DVECTOR* a2, const D3DVECTOR* b1,
                                const D3DVECTOR* b2) {
  tagRLineEquation l;
  FPMakeLineEquation(a1, a2, &l);
  return FPDoLinesCross(&l, b1, b2);
}

int CRFootPrint::FPGetCrossingPoint(D3DVECTOR* out) const {
  *out = crossing;
  return 1;
}

// Works by parity: each edge crossed on the way from a to b flips the answer, so one crossing
// means opposite sides and two mean the same side again. Two vertices or fewer enclose nothing.
int CRFootPrint::FPPointsAreOnTheSameSide(const D3DVECTOR* a, const D3DVECTOR* b) {
  if (vertexCount <= 2) return 1;
  tagRLineEquation t;
  FPMakeLineEquation(a, b, &t);
  int same = 1;
  for (CRVertex* v = first; v; v = v->next) {
    if (FPDoLinesCross(&v->edgeLine, &t)) same = 1 - same;
  }
  return same;
}

// Relies on external lying outside the outline: an odd number of crossings between it and p puts p
// inside.
int CRFootPrint::FPIsPointInside(const D3DVECTOR* p) {
  return 1 - FPPointsAreOnTheSameSide(&external, p);
}

int CRFootPrint::FPUpdateYFromSelectedEdgeCrossing(D3DVECTOR* p) {
  if (!selected) return 0;
  HeightOnEdge(selected->attrib->position, EdgeEnd(selected), p);
  return 1;
}

int CRFootPrint::GrowCrossingBox(const CRVertex* edge, D3DRMBOX* b, bool* any) {
  // FPIntersectLines gives its point at height 0, so the height must be taken from the edge before
  // the point enters the box.
  HeightOnEdge(edge->attrib->position, EdgeEnd(edge), &crossing);
  if (*any) {
    FPUpdate3DBoxFromVertex(b, &crossing);
  } else {
    FPInitBox(b, &crossing);
    *any = true;
  }
  return 1;
}

// b is written only when some edge is crossed, so a caller must not read it after a 0.
int CRFootPrint::FPBoxBoundaryCrossingExclusive(const D3DVECTOR* p1, const D3DVECTOR* p2,
                                                D3DRMBOX* b) {
  bool any = false;
  for (CRVertex* v = first; v; v = v->next) {
    if (FPDoLinesCross(&v->attrib->position, &EdgeEnd(v), p1, p2)) GrowCrossingBox(v, b, &any);
  }
  return any ? 1 : 0;
}

int CRFootPrint::FPBoxBoundaryCrossingInclusive(const D3DVECTOR* p1, const D3DVECTOR* p2,
                                                D3DRMBOX* b) {
  lineRelation = RLR_NONE;
  bool any = false;
  for (CRVertex* v = first; v; v = v->next) {
    // Where the infinite lines meet counts, whether or not it lies on both segments.
    FPDoLinesCross(&v->attrib->position, &EdgeEnd(v), p1, p2);
    if (lineRelation == RLR_POINT || lineRelation == RLR_SAME) GrowCrossingBox(v, b, &any);
  }
  return any ? 1 : 0;
}

// Judges where the move ends, not the path it takes: an end within kMargin of an edge counts. It
// works from angles and leaves crossing and lineRelation alone.
int CRFootPrint::FPIsBoundaryCrossed(const D3DVECTOR* pos, const D3DVECTOR* move) const {
  const D3DVECTOR end = {pos->x + move->x, 0.0f, pos->z + move->z};
  for (CRVertex* v = first; v; v = v->next) {
    const D3DVECTOR from = Ground(v->attrib->position), to = Ground(EdgeEnd(v));
    // Beside the edge: the end projects strictly between its two ends. Cheap, so it goes first.
    D3DVECTOR a, b, c;
    RUVectorSubtract(&a, &from, &to);
    RUVectorSubtract(&b, &end, &from);
    RUVectorSubtract(&c, &to, &end);
    const double a2 = GroundLength2(a), b2 = GroundLength2(b), c2 = GroundLength2(c);
    // By the law of cosines, the angles at both ends of the edge must be acute. For an edge from
    // (0, 0) to (4, 0) in x and z and an end at (1, 0.2), a2 = 16, b2 = 1.04 and c2 = 9.04, so
    // both hold. A zero-length edge cannot pass.
    if (!(b2 + a2 > c2 && c2 + a2 > b2)) continue;
    // Near the edge's line, by the angle between the edge and the way to the end.
    double pe = 0, pw = 0;
    RUGetRotationalAngle(-a.z, -a.x, &pe);
    RUGetRotationalAngle(b.z, b.x, &pw);
    // The sine times the distance from the edge's start is the distance square to its line: 0.2 in
    // the example above, within the margin.
    if (std::fabs(std::sin(pw - pe)) * std::sqrt(b2) <= kMargin) return 1;
  }
  return 0;
}

int CRFootPrint::FPIsBoundaryCrossedNoMargin(const D3DVECTOR* pos, const D3DVECTOR* move) {
  const D3DVECTOR end = {pos->x + move->x, pos->y, pos->z + move->z};
  for (CRVertex* v = first; v; v = v->next) {
    const D3DVECTOR from = Ground(v->attrib->position), to = Ground(EdgeEnd(v));
    if (FPDoLinesCross(&from, &to, pos, &end)) return 1;
  }
  return 0;
}

int CRFootPrint::FPSelectCoincidentEdge(const D3DVECTOR* p1, const D3DVECTOR* p2) {
  lineRelation = RLR_NONE;
  tagRLineEquation t;
  FPMakeLineEquation(p1, p2, &t);
  for (CRVertex* v = first; v; v = v->next) {
    // Set before the test so that a match leaves its edge selected. After a 0 the last edge tried
    // stays selected, so check the result before using it.
    selected = v;
    tagRLineEquation e;
    FPMakeLineEquation(&v->attrib->position, &EdgeEnd(v), &e);
    if (FPIntersectLines(&e, &t, &crossing, &lineRelation) || lineRelation != RLR_SAME) continue;
    // Both directions are needed: when one segment lies wholly within the other, only the inner
    // one has its ends in range.
    if (FPIsWithinExtent(&e.start, p1, p2, e.kind) || FPIsWithinExtent(&e.end, p1, p2, e.kind) ||
        FPIsWithinExtent(p1, &e.start, &e.end, e.kind) ||
        FPIsWithinExtent(p2, &e.start, &e.end, e.kind))
      return 1;
  }
  return 0;
}

// Measures from b1 to the crossing, which lies at height 0, so this is a ground distance when b1
// is at height 0 too.
int CRFootPrint::FPDistanceToEdge(const D3DVECTOR* a1, const D3DVECTOR* a2, const D3DVECTOR* b1,
                                  const D3DVECTOR* b2, float* out) {
  tagRLineEquation l, m;
  FPMakeLineEquation(a1, a2, &l);
  FPMakeLineEquation(b1, b2, &m);
  if (FPIntersectLines(&l, &m, &crossing, &lineRelation)) {
    if (!FPIsWithinExtent(&crossing, a1, a2, l.kind) || !FPIsWithinExtent(&crossing, b1, b2, m.kind))
      return 0;
    D3DVECTOR d;
    RUVectorSubtract(&d, &crossing, b1);
    *out = Length(d);
    return 1;
  }
  if (lineRelation == RLR_SAME &&
      (FPIsWithinExtent(a1, b1, b2, l.kind) || FPIsWithinExtent(a2, b1, b2, l.kind))) {
    *out = 0;
    return 1;
  }
  return 0;
}

// Replaces the move by its part along the edge, keeping its height. With a at (4, 0, 0), b at the
// origin and move (-1, 0, 2), e + move is shorter than e - move, so the move runs against e; its
// share is 1 and the result is (-1, 0, 0).
int CRFootPrint::FPAdjustTranslation(const D3DVECTOR* a, const D3DVECTOR* b, D3DVECTOR* move) {
  D3DVECTOR e, plus, minus;
  RUVectorSubtract(&e, a, b);
  RUVectorAdd(&plus, &e, move);
  RUVectorSubtract(&minus, &e, move);
  const float s1 = Length(plus), s2 = Length(minus);
  D3DVECTOR unit = e;
  RUVectorNormalise(&unit);
  float d = 0;
  RUVectorDotProduct(move, &unit, &d);
  d = std::fabs(d);
  const float y = move->y;
  D3DVECTOR along = s1 > s2 ? unit : D3DVECTOR{-unit.x, -unit.y, -unit.z};
  RUVectorNormalise(&along);
  RUVectorScale(move, &along, d);
  move->y = y;
  return 1;
}

int CRFootPrint::FPGetEdgeSampleDistance(const D3DVECTOR* p, float dist, float* out) const {
  *out = 99.99f;
  if (!selected) return 0;
  const D3DVECTOR from = Ground(selected->attrib->position), to = Ground(EdgeEnd(selected));
  const D3DVECTOR q = Ground(*p);
  D3DVECTOR toQ, fromQ;
  RUVectorSubtract(&toQ, &to, &q);
  RUVectorSubtract(&fromQ, &from, &q);
  // Walk in from the end nearer to p.
  const bool nearTo = Length(toQ) < Length(fromQ);
  const D3DVECTOR& base = nearTo ? to : from;
  const D3DVECTOR& other = nearTo ? from : to;
  D3DVECTOR dir;
  RUVectorSubtract(&dir, &other, &base);
  const float len = Length(dir);
  if (len == 0.0f) return 0;  // an edge without length has no direction to sample along
  D3DVECTOR sample, diff;
  // The step is not limited to the edge: a dist above len samples beyond the far end.
  RUVectorScale(&dir, &dir, dist / len);
  RUVectorAdd(&sample, &base, &dir);
  RUVectorSubtract(&diff, p, &sample);
  *out = Length(diff);
  return 1;
}
