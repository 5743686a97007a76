#include <gtest/gtest.h>

#include <cmath>

#include "corekit/footprint.h"
#include "corekit/vectormath.h"
#include "footprint_fixture.h"

namespace {

tagRPlaneEquation Plane(CRFootPrint& fp, D3DVECTOR p1, D3DVECTOR p2, D3DVECTOR p3, int* ok) {
  tagRPlaneEquation eq;
  fp.FPInitPlaneEquation(&eq);
  *ok = fp.FPMakePlaneEquation(&eq, &p1, &p2, &p3);
  return eq;
}

}  // namespace

TEST(FootPrintPlanes, MakeAndClassify) {
  CRFootPrint fp;
  fp.FPInitialise();
  struct Case {
    D3DVECTOR p1, p2, p3;
    int ok;
    float d, a, b, c;
    int planeClass;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 0, 0, -1, 0, RPC_FLAT},
      {{0, 0, 0}, {10, 0, 0}, {0, 5, 10}, 1, 0, 0, -100, 50, RPC_SLOPED},
      {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 0, 1, 0, 0, RPC_VERTICAL},
      {{0, 0, 0}, {1, 0, 0}, {0, 3, 1}, 1, 0, 0, -1, 3, RPC_STEEP},
      {{0, 2, 0}, {1, 2, 0}, {0, 2, 1}, 1, -2, 0, -1, 0, RPC_FLAT},
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0, 0, 0, 0, 0, RPC_NONE},  // on one line
  };
  for (const Case& c : cases) {
    int ok = 0;
    tagRPlaneEquation eq = Plane(fp, c.p1, c.p2, c.p3, &ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_FLOAT_EQ(eq.d, c.d);
    EXPECT_FLOAT_EQ(eq.a, c.a);
    EXPECT_FLOAT_EQ(eq.b, c.b);
    EXPECT_FLOAT_EQ(eq.c, c.c);
    EXPECT_EQ(eq.planeClass, c.planeClass);
    EXPECT_EQ(eq.inUse, c.ok);
  }
}

TEST(FootPrintPlanes, FourPointsAndPointNormal) {
  CRFootPrint fp;
  fp.FPInitialise();
  tagRPlaneEquation eq;
  D3DVECTOR o = {0, 0, 0}, x = {1, 0, 0}, z = {0, 0, 1}, y = {0, 1, 0};
  fp.FPInitPlaneEquation(&eq);
  ASSERT_EQ(fp.FPMakePlaneEquation(&eq, &o, &x, &z, &o), 1);  // the last three
  EXPECT_EQ(eq.planeClass, RPC_FLAT);
  EXPECT_EQ(fp.FPMakePlaneEquation(&eq, &o, &x, &x, &x), 0);
  EXPECT_EQ(fp.FPMakePlaneEquation(&eq, &o, &o, &x, &x), 0);
  ASSERT_EQ(fp.FPMakePlaneEquation(&eq, &o, &x, &x, &y), 1);  // skips the repeated corner
  EXPECT_EQ(eq.planeClass, RPC_VERTICAL);

  D3DVECTOR at = {0, 3, 0};
  struct Normal {
    D3DVECTOR n;
    int planeClass;
  } normals[] = {{{0, 1, 0}, RPC_FLAT}, {{1, 0, 0}, RPC_VERTICAL}, {{0, 2, -1}, RPC_SLOPED}};
  for (const Normal& n : normals) {
    fp.FPInitPlaneEquation(&eq);
    ASSERT_EQ(fp.FPMakePlaneEquation(&eq, &at, &n.n), 1);
    EXPECT_EQ(eq.planeClass, n.planeClass);
    // at lies on the plane and the plane's normal is parallel to n.
    EXPECT_NEAR(eq.a * at.x + eq.b * at.y + eq.c * at.z, eq.d, 1e-4);
    D3DVECTOR abc = {eq.a, eq.b, eq.c};
    EXPECT_EQ(RUIsParallelVectorAPPROX(&abc, &n.n), 1);
  }
  D3DVECTOR zero = {0, 0, 0};
  EXPECT_EQ(fp.FPMakePlaneEquation(&eq, &at, &zero), 0);
}

TEST(FootPrintPlanes, HeightsOnSlopingOutlines) {
  // A ramp rising along z, and the same ramp raised by 3: heights move with it.
  for (float lift : {0.0f, 3.0f}) {
    Outline ramp({{0, lift, 0}, {10, lift, 0}, {10, lift + 5, 10}, {0, lift + 5, 10}});
    tagRPlaneEquation* eq = nullptr;
    ramp->FPGetPlaneEquation(&eq);
    EXPECT_EQ(ramp->FPIsPlaneEquationInUse(), 1);
    EXPECT_EQ(eq->planeClass, RPC_SLOPED);
    struct Point {
      D3DVECTOR p;
      float y;
    } points[] = {{{3, 0, 4}, 2}, {{9, 99, 0}, 0}, {{0, -7, 10}, 5}, {{5, 0, 5}, 2.5f}};
    for (const Point& p : points) {
      D3DVECTOR out;
      ASSERT_EQ(ramp->FPSolvePlaneEquation(eq, &p.p, &out), 1);
      ExpectVec(out, {p.p.x, p.y + lift, p.p.z});
      ASSERT_EQ(ramp->FPSolvePlaneEquationBroadly(eq, &p.p, &out), 1);
      EXPECT_NEAR(out.y, p.y + lift, 1e-4);
    }
    // Projection ignores the plane's offset.
    D3DVECTOR up = {0, 10, 0}, proj;
    ASSERT_EQ(ramp->FPGetPlaneProjectionOf(&up, &proj), 1);
    ExpectVec(proj, {0, 2, 4});
  }
  // A diagonal slope: every height agrees with the plane through its corners.
  Outline slope({{0, 0, 0}, {4, 1, 0}, {4, 3, 4}, {0, 2, 4}});
  D3DVECTOR out, p = {2, 0, 2};
  ASSERT_EQ(slope->FPSolvePlaneEquation(&slope->plane, &p, &out), 1);
  EXPECT_NEAR(out.y, 1.5f, 1e-5);
}

TEST(FootPrintPlanes, SolveAndProjectRefuseDegeneratePlanes) {
  CRFootPrint fp;
  fp.FPInitialise();
  int ok = 0;
  tagRPlaneEquation wall = Plane(fp, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, &ok);
  D3DVECTOR p = {1, 2, 3}, out = {7, 7, 7};
  EXPECT_EQ(fp.FPSolvePlaneEquation(&wall, &p, &out), 0);
  EXPECT_EQ(fp.FPSolvePlaneEquationBroadly(&wall, &p, &out), 0);
  ExpectVec(out, {7, 7, 7});
  // The wall's projection keeps the part along it.
  D3DVECTOR v = {3, 4, 5};
  ASSERT_EQ(fp.FPGetPlaneProjectionOf(&wall, &v, &out), 1);
  ExpectVec(out, {0, 4, 5});
  // Straight along the normal nothing is left.
  tagRPlaneEquation flat = Plane(fp, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, &ok);
  D3DVECTOR down = {0, -2, 0};
  EXPECT_EQ(fp.FPGetPlaneProjectionOf(&flat, &down, &out), 0);
  tagRPlaneEquation unused;
  fp.FPInitPlaneEquation(&unused);
  EXPECT_EQ(fp.FPGetPlaneProjectionOf(&unused, &v, &out), 0);
  EXPECT_EQ(fp.FPGetPlaneProjectionOf(&v, &out), 0);  // its own plane is not in use
}

TEST(FootPrintPlanes, UpdatePlaneFromOutline) {
  Outline line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false);
  line->plane = {1, 2, 3, 4, RPC_FLAT, 1};
  EXPECT_EQ(line->FPUpdatePlaneEquation(), 1);
  EXPECT_EQ(line->plane.planeClass, RPC_NONE);
  EXPECT_EQ(line->plane.inUse, 0);
  EXPECT_EQ(line->plane.a, 0);

  Outline two({{0, 0, 0}, {1, 0, 0}}, false);
  EXPECT_EQ(two->FPUpdatePlaneEquation(), 1);
  EXPECT_EQ(two->FPIsPlaneEquationInUse(), 0);

  Outline closing({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}, false);
  closing->FPSelectNextEdgeWrapping();
  EXPECT_EQ(closing->FPUpdatePlaneEquation(), 1);
  EXPECT_EQ(closing->plane.planeClass, RPC_FLAT);
  EXPECT_EQ(closing->FPIsSelectedTheFirst(), 1);  // the selection is kept
}

TEST(FootPrintPlanes, GroundDirectionAlongASlope) {
  CRFootPrint fp;
  fp.FPInitialise();
  int ok = 0;
  struct Case {
    D3DVECTOR p1, p2, p3, toward, want;
  } cases[] = {
      // Rising along z.
      {{0, 0, 0}, {10, 0, 0}, {0, 5, 10}, {0, 0, 1}, {0, 0, 1}},
      {{0, 0, 0}, {10, 0, 0}, {0, 5, 10}, {0, 0, -1}, {0, 0, -1}},
      {{0, 0, 0}, {10, 0, 0}, {0, 5, 10}, {3, 0, 1}, {0, 0, 1}},
      // Rising along x.
      {{0, 0, 0}, {10, 5, 0}, {0, 0, 10}, {-1, 0, 0.2f}, {-1, 0, 0}},
      // Rising along the diagonal, raised off the ground: the direction runs down or up the slope.
      {{0, 7, 0}, {4, 9, 0}, {0, 9, 4}, {1, 0, 1}, {0.7071068f, 0, 0.7071068f}},
      {{0, 7, 0}, {4, 9, 0}, {0, 9, 4}, {0, 0, -1}, {-0.7071068f, 0, -0.7071068f}},
      {{0, 0, 0}, {4, 2, 0}, {0, 1, 4}, {1, 0, 0}, {0.8944272f, 0, 0.4472136f}},
  };
  for (const Case& c : cases) {
    tagRPlaneEquation eq = Plane(fp, c.p1, c.p2, c.p3, &ok);
    ASSERT_EQ(eq.planeClass, RPC_SLOPED);
    D3DVECTOR out;
    ASSERT_EQ(fp.FPGetConstYVector(&eq, &c.toward, &out), 1);
    ExpectVec(out, c.want);
  }
  tagRPlaneEquation flat = Plane(fp, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, &ok);
  D3DVECTOR toward = {1, 0, 0}, out = {7, 7, 7};
  EXPECT_EQ(fp.FPGetConstYVector(&flat, &toward, &out), 0);
  ExpectVec(out, {7, 7, 7});
}

TEST(FootPrintPlanes, Clearance) {
  // No plane: the fixed clearance, whatever the mode.
  Outline line({{0, 0, 0}, {10, 0, 0}}, false);
  D3DVECTOR from = {1, 0, 1}, to = {2, 0, 2}, top = {0, 0, 0}, bottom = {0, 0, 0};
  EXPECT_EQ(line->FPGetClearance(&from, &to, &top, &bottom, 0, 0), 0);
  line->FPSetClearance(3, 1);
  for (int mode : {0, 1, 2, 9}) {
    top.y = bottom.y = 0;
    ASSERT_EQ(line->FPGetClearance(&from, &to, &top, &bottom, mode, 1), 1);
    EXPECT_EQ(top.y, 3);
    EXPECT_EQ(bottom.y, 1);
  }

  // A flat square at height 2.
  Outline floor({{0, 2, 0}, {10, 2, 0}, {10, 2, 10}, {0, 2, 10}});
  D3DVECTOR in1 = {2, 0, 2}, in2 = {4, 0, 4}, out1 = {-5, 0, 5}, out2 = {-1, 0, 5};
  EXPECT_EQ(floor->FPGetFaceClearance(&in1, &in2, &top, &bottom, 0), 0);  // nothing crossed
  ASSERT_EQ(floor->FPGetFaceClearance(&in1, &in2, &top, &bottom, 1), 1);
  EXPECT_FLOAT_EQ(top.y, 2);
  EXPECT_FLOAT_EQ(bottom.y, 2);
  EXPECT_EQ(floor->FPGetFaceClearance(&in1, &in2, &top, &bottom, 2), 0);
  EXPECT_EQ(floor->FPGetFaceClearance(&out1, &out2, &top, &bottom, 0), 0);
  EXPECT_EQ(floor->FPGetFaceClearance(&in1, &in2, &top, &bottom, 5), 0);
  // Falling back on the fixed clearance (the box of the vertices: 2 to 2).
  top.y = bottom.y = 0;
  ASSERT_EQ(floor->FPGetClearance(&in1, &in2, &top, &bottom, 0, 0), 1);
  EXPECT_FLOAT_EQ(top.y, 2);

  // A ramp entered from outside: from the crossing at its low edge up to the height at the end.
  Outline ramp({{0, 0, 0}, {10, 0, 0}, {10, 5, 10}, {0, 5, 10}});
  D3DVECTOR below = {5, 0, -1}, onRamp = {5, 0, 4};
  ASSERT_EQ(ramp->FPGetClearance(&below, &onRamp, &top, &bottom, 0, 0), 1);
  EXPECT_NEAR(top.y, 2, 1e-5);
  EXPECT_NEAR(bottom.y, 0, 1e-5);
  // Leaving it over the high edge: from the height at the start to the crossing.
  D3DVECTOR beyond = {5, 0, 12};
  ASSERT_EQ(ramp->FPGetClearance(&onRamp, &beyond, &top, &bottom, 0, 0), 1);
  EXPECT_NEAR(top.y, 5, 1e-5);
  EXPECT_NEAR(bottom.y, 2, 1e-5);
  // Passing over it entirely: the crossings alone.
  D3DVECTOR farSide = {5, 0, 20};
  ASSERT_EQ(ramp->FPGetFaceClearance(&below, &farSide, &top, &bottom, 0), 1);
  EXPECT_NEAR(top.y, 5, 1e-5);
  EXPECT_NEAR(bottom.y, 0, 1e-5);

  // A wall asked with the flag set answers with the crossing, not with a height on it.
  Outline wall({{0, 0, 0}, {0, 3, 0}, {0, 3, 10}, {0, 0, 10}});
  ASSERT_EQ(wall->plane.planeClass, RPC_VERTICAL);
  D3DVECTOR w1 = {-1, 0, 5}, w2 = {1, 0, 5};
  top.y = bottom.y = -1;
  ASSERT_EQ(wall->FPGetFaceClearance(&w1, &w2, &top, &bottom, 1), 0);  // no height on a wall
  ASSERT_EQ(wall->FPGetClearance(&w1, &w2, &top, &bottom, 1, 1), 1);
  EXPECT_FLOAT_EQ(top.y, 3);  // the crossings of its two upright edges
  EXPECT_FLOAT_EQ(bottom.y, 0);
}
