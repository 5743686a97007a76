/*
 * Pins the RU vector, matrix, quaternion, angle and text helpers with small worked numbers. Most
 * tests call a helper through an output pointer and check its return code beside the written
 * value; sentinels such as 7, 9 or 42 show when a refused call left its output alone. Rotations
 * follow the right-hand rule throughout, so the matrix and axis tests have to agree with each
 * other. The last tests cover vertex text, which must not depend on the process locale, and a list
 * that stores copies of vertices.
 */
#include "corekit/vectormath.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "corekit/genlist.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tolerance is absolute and applies to each component; passing 0 demands exact equality, which
// is how untouched outputs are checked.
void ExpectNear(const D3DVECTOR& got, const D3DVECTOR& want, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

D3DVECTOR Times(const D3DVECTOR& v, const tagRFMATRIX& m) {
  D3DVECTOR out;
  RUMtxMultiplyVect(&v, &m, &out);
  return out;
}

}  // namespace

TEST(VectorMath, NormaliseFailsOnlyForExactZero) {
  D3DVECTOR zero = {0, 0, 0};
  EXPECT_EQ(RUVectorNormalise(&zero), 0);
  ExpectNear(zero, {0, 0, 0}, 0);
  // The square of 1e-20 is 1e-40, below the smallest normal float, so a squared length held in
  // float would lose precision or vanish. The result still has to be a unit vector.
  D3DVECTOR tiny = {1e-20f, 0, 0};
  EXPECT_EQ(RUVectorNormalise(&tiny), 1);
  ExpectNear(tiny, {1, 0, 0});
  double d[3] = {0, 3, 4};
  EXPECT_EQ(RUVectorNormalise(d), 1);
  EXPECT_DOUBLE_EQ(d[1], 0.6);
  double dz[3] = {0, 0, 0};
  EXPECT_EQ(RUVectorNormalise(dz), 0);
}

TEST(VectorMath, CrossProductRefusesNearParallel) {
  D3DVECTOR out = {7, 7, 7};
  D3DVECTOR a = {1, 0, 0}, b = {2, 0, 0};
  EXPECT_EQ(RUVectorCrossProduct(&a, &b, &out), 0);
  // These are perpendicular, but their product has length 0.01 * 0.01 = 0.0001 and is refused. The
  // limit applies to the size of the product, so short inputs fail as parallel ones do.
  D3DVECTOR c = {0.01f, 0, 0}, d = {0, 0.01f, 0};
  EXPECT_EQ(RUVectorCrossProduct(&c, &d, &out), 0);
  ExpectNear(out, {7, 7, 7}, 0);  // untouched by either failure

  D3DVECTOR x = {1, 0, 0}, y = {0, 1, 0};
  EXPECT_EQ(RUVectorCrossProduct(&x, &y, &out), 1);
  ExpectNear(out, {0, 0, 1});
  // The output may alias an input.
  EXPECT_EQ(RUVectorCrossProduct(&x, &y, &x), 1);
  ExpectNear(x, {0, 0, 1});

  double da[3] = {0, 0, 1}, db[3] = {1, 0, 0}, dc[3];
  EXPECT_EQ(RUVectorCrossProduct(da, db, dc), 1);
  EXPECT_DOUBLE_EQ(dc[1], 1.0);

  // Swapping the arguments flips the cross product to +y and the answer to 0. Parallel vectors
  // give no product and also answer 0.
  D3DVECTOR p = {1, 0, 0}, q = {0, 0, 1};  // x cross z = -y
  EXPECT_EQ(RUIsScalarMagnitudeNegative(&p, &q), 1);
  EXPECT_EQ(RUIsScalarMagnitudeNegative(&q, &p), 0);
  EXPECT_EQ(RUIsScalarMagnitudeNegative(&p, &p), 0);
}

TEST(VectorMath, ArithmeticAndPlanarNormal) {
  D3DVECTOR a = {1, 2, 3}, b = {4, 6, 8}, out;
  float f = 0;
  // The second argument minus the third: (4,6,8) - (1,2,3) = (3,4,5), whose length is the square
  // root of 50.
  RUVectorSubtract(&out, &b, &a);
  ExpectNear(out, {3, 4, 5});
  RUVectorMagnitude(&out, &f);
  EXPECT_NEAR(f, std::sqrt(50.0f), 1e-5);
  RUVectorDotProduct(&a, &b, &f);
  EXPECT_FLOAT_EQ(f, 40);
  RUVectorAdd(&out, &a, &b);
  ExpectNear(out, {5, 8, 11});
  RUVectorScale(&out, &a, -2);
  ExpectNear(out, {-2, -4, -6});

  // The heights 5 and 9 are ignored: in x-z the line runs along +x for 2 units, and its normal
  // comes back as unit +z.
  D3DVECTOR p = {0, 5, 0}, q = {2, 9, 0};
  EXPECT_EQ(RUMkPlanarNormal(&p, &q, &out), 0);  // the result is always 0
  ExpectNear(out, {0, 0, 1});
}

TEST(VectorMath, RotationMatricesFollowTheRightHandRule) {
  tagRFMATRIX m;
  // A quarter turn about y takes +x to -z and +z to +x. Testing two axes catches a transposed
  // matrix, which would flip both signs.
  RUMtxMakeYRot(kPi / 2, &m);
  ExpectNear(Times({1, 0, 0}, m), {0, 0, -1});
  ExpectNear(Times({0, 0, 1}, m), {1, 0, 0});
  RUMtxMakeZRot(kPi / 2, &m);
  ExpectNear(Times({1, 0, 0}, m), {0, 1, 0});
  RUMtxMakeXRot(kPi / 2, &m);
  ExpectNear(Times({0, 1, 0}, m), {0, 0, 1});
  D3DVECTOR t = {1, 2, 3};
  RUMtxMakeTranslate(&t, &m);
  ExpectNear(Times({1, 1, 1}, m), {2, 3, 4});

  D3DRMVECTOR4D h = {1, 1, 1, 0}, ho;  // a direction ignores the translation
  RUMtxMultiplyVectHomog(&h, &m, &ho);
  EXPECT_FLOAT_EQ(ho.x, 1);
  EXPECT_FLOAT_EQ(ho.w, 0);
}

// The input vector carries the near distance in x and the far distance in z. With 1 and 0.5 in x
// and y, the scale m[0] is 1 / 0.5 = 2.
TEST(VectorMath, FrustumMatricesAreInverses) {
  D3DVECTOR f = {1, 0.5f, 100};
  tagRFMATRIX proj, back;
  ASSERT_EQ(RUMtxMakeFrustrumToView(&f, &proj), 1);
  ASSERT_EQ(RUMtxMakeViewToFrustrum(&f, &back), 1);
  EXPECT_FLOAT_EQ(proj.m[0], 2);
  EXPECT_FLOAT_EQ(proj.m[11], 1);
  EXPECT_FLOAT_EQ(proj.m[15], 0);
  D3DRMVECTOR4D v = {0.3f, -0.2f, 7, 1}, p, r;
  RUMtxMultiplyVectHomog(&v, &proj, &p);
  RUMtxMultiplyVectHomog(&p, &back, &r);
  // Homogeneous results are defined up to a factor, so each component is divided by w before it is
  // compared with the starting point.
  EXPECT_NEAR(r.x / r.w, v.x, 1e-5);
  EXPECT_NEAR(r.y / r.w, v.y, 1e-5);
  EXPECT_NEAR(r.z / r.w, v.z, 1e-4);
  // Near and far planes land on depth 0 and 1.
  D3DRMVECTOR4D n = {0, 0, 1, 1}, fa = {0, 0, 100, 1};
  RUMtxMultiplyVectHomog(&n, &proj, &p);
  EXPECT_NEAR(p.z / p.w, 0, 1e-6);
  RUMtxMultiplyVectHomog(&fa, &proj, &p);
  EXPECT_NEAR(p.z / p.w, 1, 1e-6);
}

TEST(VectorMath, DegenerateFrustumFailsWithoutInfinities) {
  tagRFMATRIX m;
  m.m[0] = 42;
  // The first has a zero y, which the projection divides by; the second puts near and far both at
  // 5, leaving no depth range.
  const D3DVECTOR toView[] = {{1, 0, 100}, {5, 1, 5}};
  for (const D3DVECTOR& f : toView) EXPECT_EQ(RUMtxMakeFrustrumToView(&f, &m), 0);
  // The inverse divides by other members, so here a zero x or a zero z is refused.
  const D3DVECTOR toFrustum[] = {{0, 1, 100}, {1, 1, 0}};
  for (const D3DVECTOR& f : toFrustum) EXPECT_EQ(RUMtxMakeViewToFrustrum(&f, &m), 0);
  // Still 42 after four refusals: the inputs are checked before the matrix is written.
  EXPECT_EQ(m.m[0], 42);
}

TEST(VectorMath, Quaternions) {
  D3DVECTOR axis = {0, 1, 0};
  tagRFQUATERN q, qi, r;
  // A quaternion holds the half angle: for a turn of pi, w is cos(pi/2) = 0 and y is sin(pi/2) =
  // 1.
  RUQuatCreate(&q, &axis, static_cast<float>(kPi));
  EXPECT_NEAR(q.w, 0, 1e-6);
  EXPECT_NEAR(q.y, 1, 1e-6);
  RUQuatInverse(&q, &qi);
  EXPECT_EQ(RUQuatMultiply(&r, &q, &qi), 1);
  EXPECT_NEAR(r.w, 1, 1e-6);

  tagRFQUATERN big = {2, 0, 0, 0};
  // The inverse divides by the squared length: 2 / 4 = 0.5. Merely negating the vector part would
  // leave w at 2.
  RUQuatInverse(&big, &r);
  EXPECT_FLOAT_EQ(r.w, 0.5f);
  RUQuatNormalise(&big);
  EXPECT_FLOAT_EQ(big.w, 1);

  tagRFQUATERN zero = {0, 0, 0, 0}, untouched = {9, 9, 9, 9};
  EXPECT_EQ(RUQuatInverse(&zero, &untouched), 0);
  EXPECT_EQ(untouched.w, 9);
  // Normalising zero reports 1 and leaves it zero, whereas the inverse reports 0. Callers cannot
  // detect a zero quaternion from this return code.
  EXPECT_EQ(RUQuatNormalise(&zero), 1);
  EXPECT_EQ(zero.w, 0);
}

// Covers turns about each axis, vectors lying along the axis in both senses, a half turn, and a
// zero vector, which is accepted and stays zero.
TEST(VectorMath, RotateAboutAnAxis) {
  struct Case {
    D3DVECTOR v, axis;
    double angle;
    D3DVECTOR want;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, kPi / 2, {0, 0, -1}},
      {{0, 0, 1}, {0, 2, 0}, kPi / 2, {1, 0, 0}},  // the axis length does not matter
      {{0, 3, 0}, {0, 1, 0}, 1.234, {0, 3, 0}},    // along the axis: unchanged
      {{0, -3, 0}, {0, 1, 0}, 0.5, {0, -3, 0}},
      {{2, 0, 0}, {0, 1, 0}, kPi, {-2, 0, 0}},
      {{1, 0, 0}, {0, 0, 1}, kPi / 2, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, kPi / 2, {0, 0, 1}},
      {{0, 0, 0}, {0, 1, 0}, 1.0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    D3DVECTOR out;
    EXPECT_EQ(RUVectorRotate(&out, &c.v, &c.axis, static_cast<float>(c.angle)), 1);
    SCOPED_TRACE(c.angle);
    ExpectNear(out, c.want, 1e-5f);
  }
  // In place.
  D3DVECTOR v = {1, 0, 0}, axis = {0, 1, 0};
  // Output and input are the same vector, so the components must be read before any is
  // overwritten.
  RUVectorRotate(&v, &v, &axis, static_cast<float>(kPi / 2));
  ExpectNear(v, {0, 0, -1});
}

TEST(VectorMath, GetRotationBetweenVectors) {
  D3DVECTOR axis = {9, 9, 9};
  double angle = 99;
  int kind = -1;
  D3DVECTOR x = {1, 0, 0}, y = {0, 1, 0}, y2 = {0, 2, 0}, mx = {-3, 0, 0}, x5 = {5, 0, 0};
  ASSERT_EQ(RUVectorGetRotation(&x, &y, &axis, &angle, &kind), 1);
  // Kind 2 means axis and angle were both written. Kind 0 marks opposite directions and kind 1
  // equal ones; for those the caller must not read axis or angle.
  EXPECT_EQ(kind, 2);
  ExpectNear(axis, {0, 0, 1});
  EXPECT_NEAR(angle, kPi / 2, 1e-6);
  ASSERT_EQ(RUVectorGetRotation(&x, &y2, &axis, &angle, &kind), 1);
  EXPECT_NEAR(angle, -kPi / 2, 1e-6);  // different lengths never match the trial turn

  // Fresh sentinels: they must survive both the opposite and the same-direction call below.
  axis = {9, 9, 9};
  angle = 99;
  ASSERT_EQ(RUVectorGetRotation(&x, &mx, &axis, &angle, &kind), 1);
  EXPECT_EQ(kind, 0);
  ASSERT_EQ(RUVectorGetRotation(&x, &x5, &axis, &angle, &kind), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(angle, 99);
  EXPECT_EQ(axis.x, 9);

  D3DVECTOR zero = {0, 0, 0};
  EXPECT_EQ(RUVectorGetRotation(&zero, &x, &axis, &angle, &kind), 0);
}

// The result is the supplement of the usual angle: equal directions give pi and opposite ones 0.
// For (1,0,0) and (1,0,1) the vectors are 45 degrees apart, so the result is 135 degrees, 3 * pi /
// 4.
TEST(VectorMath, AngleBetweenVectorsIsPiMinusTheta) {
  struct Case {
    D3DVECTOR a, b;
    double want;
  } cases[] = {
      {{1, 0, 0}, {2, 0, 0}, kPi},
      {{1, 0, 0}, {-1, 0, 0}, 0},
      {{1, 0, 0}, {0, 0, 3}, kPi / 2},
      {{1, 0, 0}, {1, 0, 1}, 3 * kPi / 4},
  };
  for (const Case& c : cases) {
    double out = -1;
    EXPECT_EQ(RUGetAngleBetweenVectors(&c.a, &c.b, &out), 1);
    EXPECT_NEAR(out, c.want, 1e-6);
  }
  D3DVECTOR zero = {0, 0, 0}, x = {1, 0, 0};
  double out = 7;
  EXPECT_EQ(RUGetAngleBetweenVectors(&zero, &x, &out), 0);
  EXPECT_EQ(out, 7);
}

// On the vertical axis the result is atan(10000), as if x were 0.0001. That is about 0.0001 short
// of pi/2, far more than the tolerance of 1e-6, so a plain atan2 would fail here.
TEST(VectorMath, PlanarAngles) {
  struct Case {
    float x, y;
    double want;
  } cases[] = {
      {0, 0, 0},
      {-1, 0, kPi},  // never -pi
      {0, -1, -std::atan(10000.0)},
      {0, 1, std::atan(10000.0)},
      {1, 1, kPi / 4},
      {-1, 1, 3 * kPi / 4},
      {-1, -1, -3 * kPi / 4},
      {1, -1, -kPi / 4},
  };
  for (const Case& c : cases) {
    double out = 99;
    RUGetRotationalAngle(c.x, c.y, &out);
    EXPECT_NEAR(out, c.want, 1e-6) << c.x << "," << c.y;
  }
  double out = 0;
  // The sum is brought back into one turn around zero: 3 + 1 = 4 exceeds pi, so 2 * pi comes off,
  // giving about -2.283.
  RURotationalAdd(3, 1, &out);
  EXPECT_NEAR(out, 4 - 2 * kPi, 1e-12);
  RURotationalAdd(-3, -1, &out);
  EXPECT_NEAR(out, 2 * kPi - 4, 1e-12);
  // Five whole turns have to come off, so a single subtraction of 2 * pi would not be enough.
  RURotationalAdd(10 * kPi + 0.5, 0, &out);
  EXPECT_NEAR(out, 0.5, 1e-9);
}

TEST(VectorMath, Comparisons) {
  D3DVECTOR a = {1, 2, 3}, na = {-1, -2, -3}, b = {1, 2, 3.0005f}, c = {2, 4, 6};
  EXPECT_EQ(RUIsSameVector(&a, &a), 1);
  EXPECT_EQ(RUIsSameVector(&a, &b), 0);
  EXPECT_EQ(RUIsParallelVector(&a, &na), 1);
  EXPECT_EQ(RUIsParallelVector(&a, &c), 0);  // no normalising
  // The approximate test accepts a difference of 0.0005 in z but refuses 0.001 below.
  EXPECT_EQ(RUIsSameVectorAPPROX(&a, &b), 1);
  D3DVECTOR off = {1, 2, 3.001f};
  EXPECT_EQ(RUIsSameVectorAPPROX(&a, &off), 0);
  EXPECT_EQ(RUIsParallelVectorAPPROX(&a, &c), 1);
  D3DVECTOR nc = {-2, -4, -6};
  EXPECT_EQ(RUIsParallelVectorAPPROX(&a, &nc), 1);
  D3DVECTOR other = {1, 0, 0};
  EXPECT_EQ(RUIsParallelVectorAPPROX(&a, &other), 0);

  D3DVECTOR p = {0, 0, 0}, q = {1, 0, 0};
  EXPECT_EQ(RUIsUniqueIn(&p, &q, &q, &q), 1);
  EXPECT_EQ(RUIsUniqueIn(&p, &q, &p, &q), 0);
  D3DVECTOR r = {2, 0, 0};
  // A point counts as unique when it equals none of the other three. Here q and r qualify, which
  // is enough, although all the points lie on one line; p,p,q,q has no unique point and fails.
  EXPECT_EQ(RUHasArea(&p, &p, &q, &r), 1);  // two unique points: the count rule, not geometry
  EXPECT_EQ(RUHasArea(&p, &p, &p, &q), 0);
  EXPECT_EQ(RUHasArea(&p, &p, &q, &q), 0);
  EXPECT_EQ(RUHasArea(&p, &p, &p, &p), 0);

  struct Between {
    float v, a, b;
    int want;
  } between[] = {{1, 1, 2, 0}, {2, 1, 2, 1}, {1, 2, 1, 1}, {1.5f, 1, 2, 1},
                 {3, 1, 2, 0},  {2, 2, 1, 1}, {0.5f, 2, 1, 0}};
  // The ends depend on the order of the bounds. With a below b, v equal to a is outside and v
  // equal to b inside; with a above b, both ends count as inside.
  for (const Between& t : between)
    EXPECT_EQ(RUIsBetween(t.v, t.a, t.b), t.want) << t.v << " " << t.a << " " << t.b;
}

// Segments are compared by their extent along one axis, and the sideways gap is ignored: 1 in z
// for the first case, 5 in x for the one along z. An overlap from 3 to 4 is enough, but one from
// 3.99 to 4 is not.
TEST(VectorMath, CoExtensiveSegments) {
  struct Case {
    D3DVECTOR a1, a2, b1, b2;
    int want;
    const char* what;
  } cases[] = {
      {{0, 0, 0}, {4, 0, 0}, {0.01f, 0, 1}, {4.01f, 0, 1}, 1, "same ends"},
      {{0, 0, 0}, {4, 0, 0}, {4, 0, 1}, {0, 0, 1}, 1, "same ends reversed"},
      {{1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {4, 0, 0}, 1, "first inside second"},
      {{0, 0, 0}, {4, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1, "second inside first"},
      {{0, 0, 0}, {4, 0, 0}, {3, 0, 0}, {8, 0, 0}, 1, "overlap at one end"},
      {{0, 0, 0}, {4, 0, 0}, {3.99f, 0, 0}, {8, 0, 0}, 0, "overlap too short"},
      {{0, 0, 0}, {4, 0, 0}, {5, 0, 0}, {8, 0, 0}, 0, "apart"},
      {{0, 0, 0}, {0, 0, 4}, {5, 0, 1}, {9, 0, 3}, 1, "along z; x ignored"},
      {{0, 0, 0}, {0, 0, 4}, {0, 0, 4}, {0, 0, 9}, 0, "touching ends"},
  };
  for (const Case& c : cases) EXPECT_EQ(RUIsCoExtensive(&c.a1, &c.a2, &c.b1, &c.b2), c.want) << c.what;
}

TEST(VectorMath, SmallHelpers) {
  struct Power {
    int n, want;
  } powers[] = {{16, 16}, {17, 32}, {5000, 1024}, {-3, 16}, {512, 512}, {513, 1024}, {1024, 1024}};
  // Results are clamped to 16 through 1024: -3 gives 16 and 5000 gives 1024. An exact power stays
  // as it is, while 513 moves up to 1024.
  for (const Power& p : powers) {
    int out = 0;
    RUGetNextPowerUp(p.n, &out);
    EXPECT_EQ(out, p.want) << p.n;
  }
  float f = 0;
  // Yields the absolute value, not a remainder: -2.5 becomes 2.5.
  RUModF(-2.5f, &f);
  EXPECT_EQ(f, 2.5f);
  double d = 0;
  RUModD(-0.25, &d);
  EXPECT_EQ(d, 0.25);
  EXPECT_EQ(RUGetBuildNumber(1, 0, 4, 480), 480);
}

TEST(VectorMath, VertexText) {
  char buf[261];
  D3DVECTOR v = {1, -0.5f, 2};
  RUMkVertexSegment(buf, &v);
  EXPECT_STREQ(buf, "1.0000,-0.5000,2.0000");
  // The longest text comes from large negative values: a sign, 39 digits, a point and 4 decimals
  // make 45 characters. Three of these and two commas need 137, plus the terminator.
  D3DVECTOR huge = {-3.4e38f, -3.4e38f, -3.4e38f};
  RUMkVertexSegment(buf, &huge);
  EXPECT_LT(std::string(buf).size(), 261u);

  struct Case {
    const char* text;
    int want;
    D3DVECTOR v;
  } cases[] = {
      {"1,2,3", 1, {1, 2, 3}},
      {"1,2,3 and more", 1, {1, 2, 3}},
      {"-1.25, +2.5,\t3e2", 1, {-1.25f, 2.5f, 300}},  // blanks before a number, as %f skips them
      {"1.0000,-0.5000,2.0000", 1, {1, -0.5f, 2}},
      {"1.5,2", 0, {1.5f, 2, 9}},   // what was read is kept
      {"x,2,3", 0, {9, 9, 9}},
      {"1 ,2,3", 0, {1, 9, 9}},     // the comma must follow the number
      {"1,2,1e60", 0, {1, 2, 9}},   // beyond a float
      {"", 0, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    // The preset 9s reveal which components were written: parsing runs left to right and stops at
    // the first bad number, keeping the earlier ones.
    D3DVECTOR out = {9, 9, 9};
    EXPECT_EQ(RUExtractVertexSegment(&out, c.text), c.want) << c.text;
    ExpectNear(out, c.v, 1e-6f);
  }
  // Four decimals round by up to 0.00005, so the round trip is held to 0.0001.
  for (float x : {0.1234f, -1000.5f, 0.0f}) {
    D3DVECTOR in = {x, x / 3, -x}, out;
    RUMkVertexSegment(buf, &in);
    ASSERT_EQ(RUExtractVertexSegment(&out, buf), 1);
    ExpectNear(out, in, 1e-4f);
  }
}

// German text uses a comma as the decimal point, so locale-dependent printing would give 1,5000
// and clash with the separator between components.
TEST(VectorMath, VertexTextIgnoresTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The text is copied because a later setlocale call may overwrite the string it returned.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
  char buf[261];
  D3DVECTOR v = {1.5f, 0, -2}, out;
  RUMkVertexSegment(buf, &v);
  int read = RUExtractVertexSegment(&out, "0.5,1.5,2.5");
  // The locale belongs to the whole process, so it is restored before the checks and does not leak
  // into later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_STREQ(buf, "1.5000,0.0000,-2.0000");
  EXPECT_EQ(read, 1);
  EXPECT_FLOAT_EQ(out.x, 0.5f);
}

TEST(VectorMath, VertexListCreatesAndAppends) {
  CRGenList* list = nullptr;
  D3DVECTOR a = {1, 2, 3}, b = {4, 5, 6};
  // A null list pointer makes the call create the list; the second call appends to the same
  // object.
  ASSERT_EQ(RUUpdateVertexList(&list, &a), 1);
  ASSERT_NE(list, nullptr);
  CRGenList* first = list;
  a.x = 100;  // the list holds a copy
  ASSERT_EQ(RUUpdateVertexList(&list, &b), 1);
  EXPECT_EQ(list, first);

  D3DVECTOR* v = nullptr;
  // The key starts non-null so that the null read back proves GLFirst wrote it.
  void* key = &a;
  ASSERT_EQ(list->GLFirst(&v, &key), 1);
  EXPECT_EQ(key, nullptr);
  ExpectNear(*v, {1, 2, 3}, 0);
  D3DVECTOR* w = nullptr;
  ASSERT_EQ(list->GLNext(&w), 1);
  ExpectNear(*w, {4, 5, 6}, 0);
  // Past the end the call must leave w alone, because w still names the second vector and is
  // deleted below.
  EXPECT_EQ(list->GLNext(&w), 0);
  // The caller frees the vectors handed out by the list, and then the list itself.
  delete v;
  delete w;
  delete list;
}
