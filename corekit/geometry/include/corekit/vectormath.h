// Three-dimensional geometry: vectors, 4x4 matrices, quaternions, rotations, planar angles,
// comparisons, the text form of a vertex and growable vertex lists.
//
// Conventions: y points up and the ground is the x-z plane. A positive angle turns by the
// right-hand rule (about +y by +pi/2, +x goes to -z and +z to +x). Matrices are applied to row
// vectors, v' = v.M, with the translation in the fourth row. Angles are radians.
//
// Functions return 1 for success and 0 for failure; out-parameters are written only on success.
// An out vector may be the same object as an input.
#pragma once

#include <cmath>

#include "corekit/d3dtypes.h"

class CRGenList;

// Sixteen floats row by row: element (r, c) is m[4 * r + c].
struct tagRFMATRIX {
  float m[16];
};

// Scalar part first.
struct tagRFQUATERN {
  float w, x, y, z;
};

// Vectors. The double forms take arrays of three doubles.
int RUVectorMagnitude(const D3DVECTOR* v, float* out);
int RUVectorMagnitude(const double v[3], double* out);
int RUVectorDotProduct(const D3DVECTOR* a, const D3DVECTOR* b, float* out);
int RUVectorDotProduct(const double a[3], const double b[3], double* out);
// Fails without writing out when every component of a x b lies within (-0.001, 0.001).
inline int RUVectorCrossProduct(const double a[3], const double b[3], double out[3]);
inline int RUVectorCrossProduct(const D3DVECTOR* a, const D3DVECTOR* b, D3DVECTOR* out);
// Fails, leaving v alone, only for a length of exactly 0.
inline int RUVectorNormalise(D3DVECTOR* v);
int RUVectorNormalise(double v[3]);
inline int RUVectorSubtract(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
int RUVectorAdd(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
int RUVectorScale(D3DVECTOR* out, const D3DVECTOR* v, float f);
// The unit ground-plane normal of the line a->b. Always returns 0: callers ignore the result.
int RUMkPlanarNormal(const D3DVECTOR* a, const D3DVECTOR* b, D3DVECTOR* out);
// 1 when a x b exists (see RUVectorCrossProduct) and points below the ground plane.
int RUIsScalarMagnitudeNegative(const D3DVECTOR* a, const D3DVECTOR* b);

// Matrices.
int RUMtxMultiplyVect(const D3DVECTOR* v, const tagRFMATRIX* m, D3DVECTOR* out);   // (v, 1).M
int RUMtxMultiplyVectHomog(const D3DRMVECTOR4D* v, const tagRFMATRIX* m, D3DRMVECTOR4D* out);
int RUMtxMakeTranslate(const D3DVECTOR* t, tagRFMATRIX* m);
int RUMtxMakeXRot(double angle, tagRFMATRIX* m);
int RUMtxMakeYRot(double angle, tagRFMATRIX* m);
int RUMtxMakeZRot(double angle, tagRFMATRIX* m);
// Projection for a frustum f = (near distance, half view size at the near plane, far distance),
// and its inverse. They fail, leaving m alone, where the matrix would hold infinities: the
// projection for a zero half size or far equal to near, the inverse for a zero near or far.
int RUMtxMakeFrustrumToView(const D3DVECTOR* f, tagRFMATRIX* m);
int RUMtxMakeViewToFrustrum(const D3DVECTOR* f, tagRFMATRIX* m);

// Quaternions.
int RUQuatCreate(tagRFQUATERN* q, const D3DVECTOR* axis, float angle);  // axis not normalised
// Fails, leaving out alone, for the zero quaternion, which has no inverse.
int RUQuatInverse(const tagRFQUATERN* q, tagRFQUATERN* out);
int RUQuatMultiply(tagRFQUATERN* out, const tagRFQUATERN* a, const tagRFQUATERN* b);  // normalised
int RUQuatNormalise(tagRFQUATERN* q);  // the zero quaternion stays as it is

// Rotations and angles.
int RUVectorRotate(D3DVECTOR* out, const D3DVECTOR* v, const D3DVECTOR* axis, float angle);
// kind 0: opposite directions; 1: the same direction; 2: axis and signed angle turning a onto b
// were written (axis and angle are untouched for kinds 0 and 1).
int RUVectorGetRotation(const D3DVECTOR* a, const D3DVECTOR* b, D3DVECTOR* axis, double* angle,
                        int* kind);
// out = pi - (angle between a and b): pi for the same direction, 0 for opposite ones. Fails,
// leaving out alone, when either vector has no length.
int RUGetAngleBetweenVectors(const D3DVECTOR* a, const D3DVECTOR* b, double* out);
// Direction of the planar vector (x, y) from +x towards +y, in (-pi, pi].
int RUGetRotationalAngle(float x, float y, double* out);
int RURotationalAdd(double a, double b, double* out);  // a + b wrapped into [-pi, pi]

// Comparisons and small helpers.
int RUIsSameVector(const D3DVECTOR* a, const D3DVECTOR* b);          // exact
int RUIsParallelVector(const D3DVECTOR* a, const D3DVECTOR* b);      // a == b or a == -b, exact
int RUIsSameVectorAPPROX(const D3DVECTOR* a, const D3DVECTOR* b);    // within 0.001 each
int RUIsParallelVectorAPPROX(const D3DVECTOR* a, const D3DVECTOR* b);
int RUIsUniqueIn(const D3DVECTOR* v, const D3DVECTOR* a, const D3DVECTOR* b, const D3DVECTOR* c);
int RUHasArea(const D3DVECTOR* a, const D3DVECTOR* b, const D3DVECTOR* c, const D3DVECTOR* d);
int RUIsBetween(float v, float a, float b);  // v in (a, b] when a < b, in [b, a] otherwise
// 1 when the segments overlap by at least 0.02 along the ground axis (x or z) on which a1-a2 is
// the longer.
int RUIsCoExtensive(const D3DVECTOR* a1, const D3DVECTOR* a2, const D3DVECTOR* b1,
                    const D3DVECTOR* b2);
int RUGetNextPowerUp(int n, int* out);  // texture side: 16 to 1024
int RUModF(float v, float* out);        // absolute value
int RUModD(double v, double* out);
// Returns build, the last of a version's four numbers.
int RUGetBuildNumber(int major, int minor, int release, int build);

// Vertex text and vertex lists.
// Writes "x,y,z" with four decimals whatever the process locale (at most 137 characters).
int RUMkVertexSegment(char* buf, const D3DVECTOR* v);
// Reads three comma-separated numbers from the start of text; 1 when all three were read. The
// components read before a failure are written.
int RUExtractVertexSegment(D3DVECTOR* v, const char* text);
// Appends a copy of v (allocated with new; free each with delete) to *list, creating and
// initialising the list when *list is null. The caller owns the list and the copies.
int RUUpdateVertexList(CRGenList** list, const D3DVECTOR* v);

// ------------------------------------------------------------------------------------------------
// Defined here so that the loops over many faces (their normals) work them out in place.

// Below this in every component a cross product is none.
inline constexpr float kRUCrossEpsilon = 0.001f;

inline bool RUNearZero(double c) { return c > -kRUCrossEpsilon && c < kRUCrossEpsilon; }

inline int RUVectorCrossProduct(const double a[3], const double b[3], double out[3]) {
  const double x = a[1] * b[2] - b[1] * a[2];
  const double y = a[2] * b[0] - b[2] * a[0];
  const double z = b[1] * a[0] - a[1] * b[0];
  if (RUNearZero(x) && RUNearZero(y) && RUNearZero(z)) return 0;
  out[0] = x;
  out[1] = y;
  out[2] = z;
  return 1;
}

inline int RUVectorCrossProduct(const D3DVECTOR* a, const D3DVECTOR* b, D3DVECTOR* out) {
  const double da[3] = {a->x, a->y, a->z};
  const double db[3] = {b->x, b->y, b->z};
  double c[3];
  if (!RUVectorCrossProduct(da, db, c)) return 0;
  *out = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  return 1;
}

// The length of v, worked out in double.
inline double RULength(const D3DVECTOR& v) {
  return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

inline int RUVectorNormalise(D3DVECTOR* v) {
  const double len = RULength(*v);
  if (len == 0.0) return 0;
  *v = {static_cast<float>(v->x / len), static_cast<float>(v->y / len),
        static_cast<float>(v->z / len)};
  return 1;
}

inline int RUVectorSubtract(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
  *out = {a->x - b->x, a->y - b->y, a->z - b->z};
  return 1;
}

// Grows box to take in v: a coordinate moves a side only where it compares beyond it, so one that
// is not a number never does.
inline void RUGrowBox(D3DRMBOX* box, const D3DVECTOR& v) {
  // As selects, which a loop over many corners does without branches.
  box->max.x = v.x > box->max.x ? v.x : box->max.x;
  box->max.y = v.y > box->max.y ? v.y : box->max.y;
  box->max.z = v.z > box->max.z ? v.z : box->max.z;
  box->min.x = v.x < box->min.x ? v.x : box->min.x;
  box->min.y = v.y < box->min.y ? v.y : box->min.y;
  box->min.z = v.z < box->min.z ? v.z : box->min.z;
}
