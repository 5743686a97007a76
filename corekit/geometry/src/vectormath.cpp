/*
 * Does the arithmetic on vectors, 4 by 4 matrices, quaternions and angles that the footprint and
 * frame code builds on, and turns vertices into text, back again and into lists. The functions
 * share no state: computed values go out through pointers, and comparisons answer by their return
 * value. Vector rotation runs through the quaternion functions, which build a unit quaternion and
 * apply it on both sides of the vector; finding the rotation between two vectors uses that same
 * path to check its sign.
 */
#include "corekit/vectormath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

#include "corekit/genlist.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kApprox = 0.001f;
constexpr float kOverlap = 0.02f;        // least overlap of two co-extensive segments

// Four decimals, point as separator, whatever the process locale.
char* WriteFixed4(char* out, char* end, float value) {
  auto res = std::to_chars(out, end, value, std::chars_format::fixed, 4);
  return res.ec == std::errc() ? res.ptr : out;
}

// One number as "%f" reads it: leading white space and an optional sign, then a decimal number.
// A value out of the float range counts as not read.
bool ReadFloat(const char*& p, float* value) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  const char* start = p;
  bool minus = false;
  if (*start == '+' || *start == '-') {
    minus = *start == '-';
    ++start;
  }
  if (*start == '+' || *start == '-') return false;  // from_chars would take a second '-'
  // Read as a double so that a tiny value comes out as (nearly) 0 rather than as an error.
  double v = 0.0;
  auto res = std::from_chars(start, start + std::strlen(start), v, std::chars_format::general);
  if (res.ec != std::errc() || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  *value = static_cast<float>(minus ? -v : v);
  p = res.ptr;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------- vectors

int RUVectorMagnitude(const D3DVECTOR* v, float* out) {
  *out = static_cast<float>(RULength(*v));
  return 1;
}

int RUVectorMagnitude(const double v[3], double* out) {
  *out = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return 1;
}

int RUVectorDotProduct(const D3DVECTOR* a, const D3DVECTOR* b, float* out) {
  *out = static_cast<float>(double(a->x) * b->x + double(a->y) * b->y + double(a->z) * b->z);
  return 1;
}

int RUVectorDotProduct(const double a[3], const double b[3], double* out) {
  *out = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return 1;
}

int RUVectorNormalise(double v[3]) {
  double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector has no direction; it is left as it is and reported with 0.
  if (len == 0.0) return 0;
  v[0] /= len;
  v[1] /= len;
  v[2] /= len;
  return 1;
}

int RUVectorAdd(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
  *out = {a->x + b->x, a->y + b->y, a->z + b->z};
  return 1;
}

int RUVectorScale(D3DVECTOR* out, const D3DVECTOR* v, float f) {
  *out = {v->x * f, v->y * f, v->z * f};
  return 1;
}

// Turns the ground direction from a to b by a right angle: a at the origin and b at (0, 0, 2) give
// (-1, 0, 0). It returns 0 even though the normal was written, so that value is no sign of
// failure.
int RUMkPlanarNormal(const D3DVECTOR* a, const D3DVECTOR* b, D3DVECTOR* out) {
  D3DVECTOR n = {-(b->z - a->z), 0.0f, b->x - a->x};
  RUVectorNormalise(&n);
  *out = n;
  return 0;
}

int RUIsScalarMagnitudeNegative(const D3DVECTOR* a, const D3DVECTOR* b) {
  D3DVECTOR c;
  return RUVectorCrossProduct(a, b, &c) && c.y < 0.0f ? 1 : 0;
}

// --------------------------------------------------------------------------------------- matrices

int RUMtxMultiplyVect(const D3DVECTOR* v, const tagRFMATRIX* mtx, D3DVECTOR* out) {
  // v is a row vector with w taken as 1, so elements 12 to 14 add the translation and the fourth
  // column is ignored. The local r lets out be the same vector as v.
  const float* m = mtx->m;
  D3DVECTOR r;
  r.x = v->x * m[0] + v->y * m[4] + v->z * m[8] + m[12];
  r.y = v->x * m[1] + v->y * m[5] + v->z * m[9] + m[13];
  r.z = v->x * m[2] + v->y * m[6] + v->z * m[10] + m[14];
  *out = r;
  return 1;
}

int RUMtxMultiplyVectHomog(const D3DRMVECTOR4D* v, const tagRFMATRIX* mtx, D3DRMVECTOR4D* out) {
  const float* m = mtx->m;
  D3DRMVECTOR4D r;
  r.x = v->x * m[0] + v->y * m[4] + v->z * m[8] + v->w * m[12];
  r.y = v->x * m[1] + v->y * m[5] + v->z * m[9] + v->w * m[13];
  r.z = v->x * m[2] + v->y * m[6] + v->z * m[10] + v->w * m[14];
  r.w = v->x * m[3] + v->y * m[7] + v->z * m[11] + v->w * m[15];
  *out = r;
  return 1;
}

namespace {

void Identity(tagRFMATRIX* m) {
  std::fill(std::begin(m->m), std::end(m->m), 0.0f);
  m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1.0f;
}

// A rotation about one axis: (i, j) are the rows and columns of the plane it turns.
void PlaneRotation(tagRFMATRIX* m, int i, int j, double angle) {
  Identity(m);
  float c = static_cast<float>(std::cos(angle));
  float s = static_cast<float>(std::sin(angle));
  // A positive angle turns axis i towards axis j: for (1, 2) and a right angle, (0, 1, 0) becomes
  // (0, 0, 1). Swapping i and j reverses the turn, so the (2, 0) used for the y rotation must keep
  // its order.
  m->m[4 * i + i] = c;
  m->m[4 * i + j] = s;
  m->m[4 * j + i] = -s;
  m->m[4 * j + j] = c;
}

}  // namespace

int RUMtxMakeTranslate(const D3DVECTOR* t, tagRFMATRIX* m) {
  Identity(m);
  m->m[12] = t->x;
  m->m[13] = t->y;
  m->m[14] = t->z;
  return 1;
}

int RUMtxMakeXRot(double angle, tagRFMATRIX* m) {
  PlaneRotation(m, 1, 2, angle);
  return 1;
}

int RUMtxMakeYRot(double angle, tagRFMATRIX* m) {
  PlaneRotation(m, 2, 0, angle);
  return 1;
}

int RUMtxMakeZRot(double angle, tagRFMATRIX* m) {
  PlaneRotation(m, 0, 1, angle);
  return 1;
}

// Maps depth n to 0 and depth far to 1 once the result is divided by its w, which receives the
// depth. With n = 1 and far = 5, elements 10 and 14 are 1.25 and -1.25, so depth 5 gives 5 / 5 =
// 1. RUMtxMultiplyVectHomog supplies that w but leaves the division to its caller.
int RUMtxMakeFrustrumToView(const D3DVECTOR* f, tagRFMATRIX* m) {
  double n = f->x, h = f->y, far = f->z;
  if (h == 0.0 || far == n) return 0;
  std::fill(std::begin(m->m), std::end(m->m), 0.0f);
  m->m[0] = m->m[5] = static_cast<float>(n / h);
  m->m[10] = static_cast<float>(far / (far - n));
  m->m[14] = static_cast<float>(-n * far / (far - n));
  m->m[11] = 1.0f;
  return 1;
}

// The inverse of RUMtxMakeFrustrumToView for the same f. With n = 1 and far = 5, z = 5 and w = 5
// come back as z = 5 and w = 5 * -0.8 + 5 = 1.
int RUMtxMakeViewToFrustrum(const D3DVECTOR* f, tagRFMATRIX* m) {
  double n = f->x, h = f->y, far = f->z;
  if (n == 0.0 || far == 0.0) return 0;
  std::fill(std::begin(m->m), std::end(m->m), 0.0f);
  m->m[0] = m->m[5] = static_cast<float>(h / n);
  m->m[14] = 1.0f;
  m->m[11] = static_cast<float>((n - far) / (far * n));
  m->m[15] = static_cast<float>(1.0 / n);
  return 1;
}

// ------------------------------------------------------------------------------------ quaternions

int RUQuatCreate(tagRFQUATERN* q, const D3DVECTOR* axis, float angle) {
  // Half the angle, because RUVectorRotate applies the quaternion on both sides of the vector.
  // axis must already have unit length; it is not scaled here.
  double s = std::sin(angle / 2.0);
  *q = {static_cast<float>(std::cos(angle / 2.0)), static_cast<float>(s * axis->x),
        static_cast<float>(s * axis->y), static_cast<float>(s * axis->z)};
  return 1;
}

int RUQuatInverse(const tagRFQUATERN* q, tagRFQUATERN* out) {
  double n = double(q->w) * q->w + double(q->x) * q->x + double(q->y) * q->y + double(q->z) * q->z;
  if (n == 0.0) return 0;
  *out = {static_cast<float>(q->w / n), static_cast<float>(-q->x / n),
          static_cast<float>(-q->y / n), static_cast<float>(-q->z / n)};
  return 1;
}

int RUQuatNormalise(tagRFQUATERN* q) {
  double n = double(q->w) * q->w + double(q->x) * q->x + double(q->y) * q->y + double(q->z) * q->z;
  if (n > 0.0) {
    double k = 1.0 / std::sqrt(n);
    *q = {static_cast<float>(q->w * k), static_cast<float>(q->x * k), static_cast<float>(q->y * k),
          static_cast<float>(q->z * k)};
  }
  return 1;
}

int RUQuatMultiply(tagRFQUATERN* out, const tagRFQUATERN* a, const tagRFQUATERN* b) {
  tagRFQUATERN r;
  r.w = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
  r.x = a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y;
  r.y = a->w * b->y + a->y * b->w + a->z * b->x - a->x * b->z;
  r.z = a->w * b->z + a->z * b->w + a->x * b->y - a->y * b->x;
  *out = r;
  // Scaling to unit length keeps rounding from building up over a chain of products, but it also
  // drops any length the factors had.
  return RUQuatNormalise(out);
}

// -------------------------------------------------------------------------- rotations and angles

int RUVectorRotate(D3DVECTOR* out, const D3DVECTOR* v, const D3DVECTOR* axis, float angle) {
  // RUQuatMultiply would lose the length of v, so it is taken out here and multiplied back at the
  // end. The 1 for a zero vector avoids dividing by zero.
  float m = static_cast<float>(RULength(*v));
  if (m == 0.0f) m = 1.0f;
  D3DVECTOR a = *axis;
  RUVectorNormalise(&a);
  D3DVECTOR u = {v->x / m, v->y / m, v->z / m};
  // Along the axis, in either direction, nothing turns.
  if (RUIsParallelVector(&u, &a)) {
    *out = *v;
    return 1;
  }
  tagRFQUATERN q, qi;
  RUQuatCreate(&q, &a, angle);
  if (!RUQuatInverse(&q, &qi)) return 0;
  tagRFQUATERN p = {0.0f, u.x, u.y, u.z};
  tagRFQUATERN t, r;
  RUQuatMultiply(&t, &q, &p);
  RUQuatMultiply(&r, &t, &qi);
  *out = {r.x * m, r.y * m, r.z * m};
  return 1;
}

// kind is 0 for opposite directions, 1 for the same direction and 2 for a real turn. axis and
// angle are written only for kind 2, so look at kind first.
int RUVectorGetRotation(const D3DVECTOR* a, const D3DVECTOR* b, D3DVECTOR* axis, double* angle,
                        int* kind) {
  double la = RULength(*a), lb = RULength(*b);
  if (la == 0.0 || lb == 0.0) return 0;  // no direction to turn from or to
  double c = (double(a->x) * b->x + double(a->y) * b->y + double(a->z) * b->z) / (la * lb);
  // Rounding can carry c just past 1 or -1, where acos has no value.
  double theta = std::acos(std::clamp(c, -1.0, 1.0));
  if (theta > 3.1405926535897932 && theta < 3.142592653589793) {
    *kind = 0;
    return 1;
  }
  if (theta > -0.001 && theta < 0.001) {
    *kind = 1;
    return 1;
  }
  D3DVECTOR n;
  if (!RUVectorCrossProduct(a, b, &n)) return 0;
  RUVectorNormalise(&n);
  D3DVECTOR turned;
  // The trial turn settles the sign of the angle. It compares the turned a with b itself, so the
  // two need equal lengths, as two unit vectors have.
  if (!RUVectorRotate(&turned, a, &n, static_cast<float>(theta))) return 0;
  *axis = n;
  *angle = RUIsSameVectorAPPROX(&turned, b) ? theta : -theta;
  *kind = 2;
  return 1;
}

// Gives pi minus the angle between a and b: equal directions give pi, a right angle pi / 2 and
// opposite directions 0. FPGetConstYVector counts on this when it picks the larger value.
int RUGetAngleBetweenVectors(const D3DVECTOR* a, const D3DVECTOR* b, double* out) {
  double la = RULength(*a), lb = RULength(*b);
  if (la == 0.0 || lb == 0.0) return 0;
  D3DVECTOR d;
  RUVectorSubtract(&d, a, b);
  double ld = RULength(d);
  double c = (ld * ld - la * la - lb * lb) / (2.0 * la * lb);  // -cos of the angle
  if (c >= 1.0) {
    *out = 0.0;
  } else if (c <= -1.0) {
    *out = kPi;
  } else {
    *out = std::acos(c);
  }
  return 1;
}

int RUGetRotationalAngle(float x, float y, double* out) {
  if (x == 0.0f && y == 0.0f) {
    *out = 0.0;
    return 1;
  }
  double dx = x == 0.0f ? 0.0001 : x;
  double t = std::atan(std::fabs(y) / std::fabs(dx));
  // Moves the first-quadrant angle t to the quadrant the signs call for: (-1, 1) gives pi - pi / 4
  // and (-1, -1) gives pi / 4 - pi.
  if (y < 0.0f) {
    *out = dx < 0.0 ? t - kPi : -t;
  } else {
    *out = dx < 0.0 ? kPi - t : t;
  }
  return 1;
}

int RURotationalAdd(double a, double b, double* out) {
  // fmod leaves less than one full turn either way, so a single correction is enough: 3 pi / 4
  // added to itself makes 3 pi / 2, which becomes -pi / 2.
  double c = std::fmod(a + b, 2.0 * kPi);
  if (c < -kPi) {
    c += 2.0 * kPi;
  } else if (c > kPi) {
    c -= 2.0 * kPi;
  }
  *out = c;
  return 1;
}

// ------------------------------------------------------------------------------------ comparisons

int RUIsSameVector(const D3DVECTOR* a, const D3DVECTOR* b) {
  return a->x == b->x && a->y == b->y && a->z == b->z ? 1 : 0;
}

int RUIsParallelVector(const D3DVECTOR* a, const D3DVECTOR* b) {
  // The match is exact, so lengths must agree too: (1, 0, 0) and (2, 0, 0) are not parallel here.
  // RUIsParallelVectorAPPROX normalises first and accepts them.
  if (RUIsSameVector(a, b)) return 1;
  return a->x == -b->x && a->y == -b->y && a->z == -b->z ? 1 : 0;
}

int RUIsSameVectorAPPROX(const D3DVECTOR* a, const D3DVECTOR* b) {
  auto close = [](float p, float q) { return p > q - kApprox && p < q + kApprox; };
  return close(a->x, b->x) && close(a->y, b->y) && close(a->z, b->z) ? 1 : 0;
}

int RUIsParallelVectorAPPROX(const D3DVECTOR* a, const D3DVECTOR* b) {
  D3DVECTOR na = *a, nb = *b;
  RUVectorNormalise(&na);
  RUVectorNormalise(&nb);
  D3DVECTOR neg = {-na.x, -na.y, -na.z};
  return RUIsSameVectorAPPROX(&na, &nb) || RUIsSameVectorAPPROX(&neg, &nb) ? 1 : 0;
}

int RUIsUniqueIn(const D3DVECTOR* v, const D3DVECTOR* a, const D3DVECTOR* b, const D3DVECTOR* c) {
  return !RUIsSameVector(v, a) && !RUIsSameVector(v, b) && !RUIsSameVector(v, c) ? 1 : 0;
}

// Two corners that equal no other mean at least three distinct positions: A, A, B, C passes and A,
// A, B, B does not. Whether the corners lie on one line is not examined.
int RUHasArea(const D3DVECTOR* a, const D3DVECTOR* b, const D3DVECTOR* c, const D3DVECTOR* d) {
  int unique = RUIsUniqueIn(a, b, c, d) + RUIsUniqueIn(b, a, c, d) + RUIsUniqueIn(c, a, b, d) +
               RUIsUniqueIn(d, a, b, c);
  return unique >= 2 ? 1 : 0;
}

int RUIsBetween(float v, float a, float b) {
  if (v > a) return v <= b ? 1 : 0;
  return v >= b ? 1 : 0;
}

int RUIsCoExtensive(const D3DVECTOR* a1, const D3DVECTOR* a2, const D3DVECTOR* b1,
                    const D3DVECTOR* b2) {
  // Only the axis that a spans most is compared, so the segments must already be known to share a
  // line.
  bool alongX = std::fabs(a1->x - a2->x) > std::fabs(a1->z - a2->z);
  float p = alongX ? a1->x : a1->z, q = alongX ? a2->x : a2->z;
  float r = alongX ? b1->x : b1->z, s = alongX ? b2->x : b2->z;
  auto near = [](float d) { return std::fabs(d) < kOverlap; };
  auto far = [](float d) { return std::fabs(d) >= kOverlap ? 1 : 0; };
  // Matching ends answer first, so that a segment shorter than kOverlap still matches itself.
  if (near(p - r) && near(q - s)) return 1;
  if (near(p - s) && near(q - r)) return 1;
  if (RUIsBetween(p, s, r) && RUIsBetween(q, s, r)) return far(p - q);
  if (RUIsBetween(r, p, q) && RUIsBetween(s, p, q)) return far(r - s);
  // Partial overlap is measured between the one end of each that lies in the other. With a from 0
  // to 4 and b from 3 to 6, q - r = 1 is shared, which is enough.
  if (RUIsBetween(r, p, q)) {
    if (RUIsBetween(p, r, s)) return far(p - r);
    if (RUIsBetween(q, r, s)) return far(q - r);
    return 0;
  }
  if (RUIsBetween(s, p, q)) {
    if (RUIsBetween(p, r, s)) return far(p - s);
    if (RUIsBetween(q, r, s)) return far(q - s);
    return 0;
  }
  if (RUIsBetween(p, r, s)) {
    if (RUIsBetween(r, p, q)) return far(p - r);
    if (RUIsBetween(s, p, q)) return far(p - s);
    return 0;
  }
  return 0;
}

// Gives a power of two from 16 to 1024: 5 becomes 16, 100 becomes 128 and 3000 stays at 1024.
int RUGetNextPowerUp(int n, int* out) {
  int side = 16;
  while (side < 1024 && n > side) side *= 2;
  *out = side;
  return 1;
}

int RUModF(float v, float* out) {
  *out = v < 0.0f ? -v : v;
  return 1;
}

int RUModD(double v, double* out) {
  *out = v < 0.0 ? -v : v;
  return 1;
}

int RUGetBuildNumber(int major, int minor, int release, int build) { return build; }

// ------------------------------------------------------------------------- vertex text and lists

int RUMkVertexSegment(char* buf, const D3DVECTOR* v) {
  // Room for three of the widest fixed forms of a float (about 46 characters each).
  char text[160];
  char* end = text + sizeof text;
  char* p = WriteFixed4(text, end, v->x);
  *p++ = ',';
  p = WriteFixed4(p, end, v->y);
  *p++ = ',';
  p = WriteFixed4(p, end, v->z);
  size_t n = static_cast<size_t>(p - text);
  std::memcpy(buf, text, n);
  buf[n] = '\0';
  return 1;
}

// White space may stand before a number but not before a comma, and text after the third number is
// ignored. Components are stored as they are read, so a failure can leave v partly changed.
int RUExtractVertexSegment(D3DVECTOR* v, const char* text) {
  if (!text) return 0;
  const char* p = text;
  float* parts[3] = {&v->x, &v->y, &v->z};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*p != ',') return 0;
      ++p;
    }
    if (!ReadFloat(p, parts[i])) return 0;
  }
  return 1;
}

// The list gets a heap copy, so the caller's vector may go away afterwards. *list must be null or
// a usable list on entry; one made here is handed over only once it is initialised.
int RUUpdateVertexList(CRGenList** list, const D3DVECTOR* v) {
  if (!*list) {
    auto* created = new (std::nothrow) CRGenList;
    if (!created) return 0;
    if (!created->GLInitialise()) {
      delete created;
      return 0;
    }
    *list = created;
  }
  auto* copy = new (std::nothrow) D3DVECTOR(*v);
  if (!copy) return 0;
  int added = (*list)->GLAdd(copy, nullptr);
  if (!added) delete copy;  // the list did not take it, so nobody else would free it
  return added;
}
