// Plane equations of footprints and of faces held elsewhere: making and classing planes, heights
// on a plane, projections onto it, the ground direction along a slope, and the vertical extent a
// move over a footprint meets.
#include <cmath>

#include "corekit/footprint.h"
#include "corekit/vectormath.h"

namespace {

constexpr float kPlaneEpsilon = 0.0001f;

bool Tiny(float v) { return v > -kPlaneEpsilon && v < kPlaneEpsilon; }

}  // namespace

int CRFootPrint::FPInitPlaneEquation(tagRPlaneEquation* eq) {
  *eq = {0, 0, 0, 0, RPC_NONE, 0};
  return 1;
}

int CRFootPrint::FPIsPlaneEquationInUse() const { return plane.inUse ? 1 : 0; }

int CRFootPrint::FPGetPlaneEquation(tagRPlaneEquation** out) {
  *out = &plane;
  return 1;
}

int CRFootPrint::FPCopyPlaneEquation(const tagRPlaneEquation* src, tagRPlaneEquation* dst) {
  *dst = *src;
  return 1;
}

// Fills a * x + b * y + c * z = d; the sign of the normal follows the order of the points. (0, 1,
// 0), (1, 1, 0) and (0, 1, 1) give b = d = -1 and a = c = 0, which is y = 1. The coefficients are
// not scaled to unit length.
int CRFootPrint::FPMakePlaneEquation(tagRPlaneEquation* eq, const D3DVECTOR* p1,
                                     const D3DVECTOR* p2, const D3DVECTOR* p3) {
  const double x1 = p1->x, y1 = p1->y, z1 = p1->z;
  const double x2 = p2->x, y2 = p2->y, z2 = p2->z;
  const double x3 = p3->x, y3 = p3->y, z3 = p3->z;
  eq->d = static_cast<float>(x1 * y2 * z3 + x2 * y3 * z1 + x3 * y1 * z2 - x1 * y3 * z2 -
                             x2 * y1 * z3 - x3 * y2 * z1);
  eq->a = static_cast<float>(y1 * (z2 - z3) + y2 * (z3 - z1) + y3 * (z1 - z2));
  eq->b = static_cast<float>(x1 * (z3 - z2) + x2 * (z1 - z3) + x3 * (z2 - z1));
  eq->c = static_cast<float>(x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));

  // The class comes from the unit normal; points on one line give none.
  D3DVECTOR u, w, n;
  RUVectorSubtract(&u, p1, p2);
  RUVectorSubtract(&w, p3, p2);
  // By now a, b, c and d are overwritten while planeClass and inUse keep their old values, so
  // after a 0 eq must be reset before it is used.
  if (!RUVectorCrossProduct(&u, &w, &n)) return 0;
  RUVectorNormalise(&n);
  // n.y is the cosine of the tilt from level, so steep means tilted by more than 60 degrees but
  // short of vertical.
  if (Tiny(n.y)) {
    eq->planeClass = RPC_VERTICAL;
  } else if (n.y > -0.5f && n.y < 0.5f) {
    eq->planeClass = RPC_STEEP;
  } else if (Tiny(eq->a) && Tiny(eq->c)) {
    eq->planeClass = RPC_FLAT;
  } else {
    eq->planeClass = RPC_SLOPED;
  }
  eq->inUse = 1;
  return 1;
}

int CRFootPrint::FPMakePlaneEquation(tagRPlaneEquation* eq, const D3DVECTOR* p1,
                                     const D3DVECTOR* p2, const D3DVECTOR* p3,
                                     const D3DVECTOR* p4) {
  // Three distinct points of the four, as an outline with a repeated corner still gives them.
  if (RUIsUniqueIn(p1, p2, p3, p4)) {
    // For an outline A, B, B, C the second and third points match, so the next line takes A, B and
    // C.
    if (!RUIsSameVector(p2, p3)) return FPMakePlaneEquation(eq, p1, p2, p3);
    if (!RUIsSameVector(p2, p4)) return FPMakePlaneEquation(eq, p1, p2, p4);
    return 0;
  }
  if (!RUIsSameVector(p2, p3) && !RUIsSameVector(p2, p4) && !RUIsSameVector(p3, p4))
    return FPMakePlaneEquation(eq, p2, p3, p4);
  return 0;
}

int CRFootPrint::FPMakePlaneEquation(tagRPlaneEquation* eq, const D3DVECTOR* point,
                                     const D3DVECTOR* normal) {
  const D3DVECTOR x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
  D3DVECTOR da, db;
  // A cross product with the normal lies in the plane, and it fails when the axis runs along the
  // normal. For a normal of (0, 1, 0), x and z serve and y is passed over.
  if (RUVectorCrossProduct(&x, normal, &da)) {
    if (!RUVectorCrossProduct(&y, normal, &db) && !RUVectorCrossProduct(&z, normal, &db)) return 0;
  } else {
    if (!RUVectorCrossProduct(&y, normal, &da) || !RUVectorCrossProduct(&z, normal, &db)) return 0;
  }
  D3DVECTOR a, b;
  RUVectorAdd(&a, point, &da);
  RUVectorAdd(&b, point, &db);
  return FPMakePlaneEquation(eq, point, &a, &b);
}

// Uses only the first three or four vertices and returns 1 even when they give no plane;
// FPIsPlaneEquationInUse tells which it was.
int CRFootPrint::FPUpdatePlaneEquation() {
  const CRVertex* v1 = first;
  const CRVertex* v2 = v1 ? v1->next : nullptr;
  const CRVertex* v3 = v2 ? v2->next : nullptr;
  const CRVertex* v4 = v3 ? v3->next : nullptr;
  int made = 0;
  if (v4) {
    made = FPMakePlaneEquation(&plane, &v1->attrib->position, &v2->attrib->position,
                               &v3->attrib->position, &v4->attrib->position);
  } else if (v3) {
    made = FPMakePlaneEquation(&plane, &v1->attrib->position, &v2->attrib->position,
                               &v3->attrib->position);
  }
  // Needed because a failed attempt may have overwritten the coefficients and left inUse set from
  // an earlier plane.
  if (!made) FPInitPlaneEquation(&plane);
  return 1;
}

int CRFootPrint::FPSolvePlaneEquation(const tagRPlaneEquation* eq, const D3DVECTOR* p,
                                      D3DVECTOR* out) {
  // With b near zero, x and z do not fix a height and the division would blow up. Otherwise a =
  // -1, b = 2, c = 0, d = 4 and x = 2 give the height (4 + 2) / 2 = 3.
  if (eq->planeClass == RPC_VERTICAL || Tiny(eq->b)) return 0;
  const float x = p->x, z = p->z;
  *out = {x, (eq->d - eq->a * x - eq->c * z) / eq->b, z};
  return 1;
}

int CRFootPrint::FPSolvePlaneEquationBroadly(const tagRPlaneEquation* eq, const D3DVECTOR* p,
                                             D3DVECTOR* out) {
  return FPSolvePlaneEquation(eq, p, out);
}

// Removes from v its part along the normal. v is a direction, so d plays no part. With the normal
// (0, -1, 0) and v = (3, 5, 0), along is -5, the part removed is (0, 5, 0) and (3, 0, 0) remains.
int CRFootPrint::FPGetPlaneProjectionOf(const tagRPlaneEquation* eq, const D3DVECTOR* v,
                                        D3DVECTOR* out) const {
  if (!eq->inUse) return 0;
  if (eq->planeClass == RPC_VERTICAL ? Tiny(eq->a) && Tiny(eq->c) : Tiny(eq->b)) return 0;
  const D3DVECTOR n = {eq->a, eq->b, eq->c};
  float len = 0;
  RUVectorMagnitude(&n, &len);
  if (len > -0.001f && len < 0.001f) len = 1.0f;
  D3DVECTOR unit = n;
  RUVectorNormalise(&unit);
  float along = 0;
  RUVectorDotProduct(v, &n, &along);
  D3DVECTOR off, r;
  RUVectorScale(&off, &unit, along / len);
  RUVectorSubtract(&r, v, &off);
  const D3DVECTOR zero = {0, 0, 0};
  if (RUIsSameVectorAPPROX(&r, &zero)) return 0;  // v is along the normal
  *out = r;
  return 1;
}

int CRFootPrint::FPGetPlaneProjectionOf(const D3DVECTOR* v, D3DVECTOR* out) const {
  return FPGetPlaneProjectionOf(&plane, v, out);
}

int CRFootPrint::FPGetConstYVector(const tagRPlaneEquation* eq, const D3DVECTOR* toward,
                                   D3DVECTOR* out) const {
  if (eq->planeClass != RPC_SLOPED) return 0;
  // The ground direction in which the plane rises or falls: the ground part of its normal.
  D3DVECTOR dir;
  if (Tiny(eq->c)) {
    dir = {1, 0, 0};
  } else if (Tiny(eq->a)) {
    dir = {0, 0, 1};
  } else {
    dir = {eq->a, 0, eq->c};
    RUVectorNormalise(&dir);
  }
  // Of the two senses take the one within 90 degrees of toward. The angle helper returns pi minus
  // the angle, so the larger value belongs to the nearer sense.
  double g1 = 0, g2 = 0;
  D3DVECTOR flipped = {-dir.x, -dir.y, -dir.z};
  // With toward equal to dir the helper gives pi for dir and 0 for flipped, so dir wins. If toward
  // has no length neither call writes, and the zeros set above also choose dir.
  RUGetAngleBetweenVectors(toward, &dir, &g1);
  RUGetAngleBetweenVectors(toward, &flipped, &g2);
  *out = std::fabs(g1) >= std::fabs(g2) ? dir : flipped;
  return 1;
}

int CRFootPrint::FPGetClearance(const D3DVECTOR* from, const D3DVECTOR* to, D3DVECTOR* top,
                                D3DVECTOR* bottom, int mode, int flag) {
  // The fallback is the height range of the footprint's own box, given only when RFP_CLEARANCE_SET
  // is on. Only the y of top and bottom is written.
  auto fixed = [&]() {
    if (!(flags & RFP_CLEARANCE_SET)) return 0;
    top->y = box.max.y;
    bottom->y = box.min.y;
    return 1;
  };
  if (!plane.inUse) return fixed();
  // Walls and steep faces answer with what the move crosses, not with a height on the plane.
  int m = flag != 0 && (plane.planeClass == RPC_VERTICAL || plane.planeClass == RPC_STEEP) ? 2 : mode;
  if (FPGetFaceClearance(from, to, top, bottom, m)) return 1;
  return fixed();
}

int CRFootPrint::FPGetFaceClearance(const D3DVECTOR* from, const D3DVECTOR* to, D3DVECTOR* top,
                                    D3DVECTOR* bottom, int mode) {
  // Holds nothing until FPBoxBoundaryCrossingExclusive returns 1, so answer may run only after
  // that.
  D3DRMBOX crossed;
  auto answer = [&]() {
    top->y = crossed.max.y;
    bottom->y = crossed.min.y;
    return 1;
  };
  switch (mode) {
    case 0: {
      const D3DVECTOR* at = FPIsPointInside(to) ? to : FPIsPointInside(from) ? from : nullptr;
      if (!at) return FPBoxBoundaryCrossingExclusive(from, to, &crossed) ? answer() : 0;
      D3DVECTOR h;
      if (!FPSolvePlaneEquation(&plane, at, &h)) return 0;
      // A move that stays inside crosses no edge and gets 0 here, which leaves FPGetClearance to
      // its fixed heights.
      if (!FPBoxBoundaryCrossingExclusive(from, to, &crossed)) return 0;
      FPUpdate3DBoxFromVertex(&crossed, &h);
      return answer();
    }
    case 1: {
      D3DVECTOR h;
      // Mode 1 takes the plane's height at from without asking whether from lies inside the
      // outline.
      if (!FPSolvePlaneEquation(&plane, from, &h)) return 0;
      top->y = bottom->y = h.y;
      return 1;
    }
    case 2:
      return FPBoxBoundaryCrossingExclusive(from, to, &crossed) ? answer() : 0;
    default:
      return 0;
  }
}
