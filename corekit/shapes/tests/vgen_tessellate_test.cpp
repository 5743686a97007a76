// The seed-plane tessellator.
#include <cmath>

#include "vgen_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Twice the signed area of the seed triangle (a, b, c).
double Area2(CRVGen& v, const Triangle& t) {
  D3DVECTOR a, b, c;
  v.RVGetSeedVertexByNumber(t[0], &a);
  v.RVGetSeedVertexByNumber(t[1], &b);
  v.RVGetSeedVertexByNumber(t[2], &c);
  return std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) -
                   (double(c.x) - a.x) * (double(b.y) - a.y));
}

double TotalArea(CRVGen& v) {
  double sum = 0;
  for (const Triangle& t : Triangles(v)) sum += Area2(v, t) / 2;
  return sum;
}

}  // namespace

TEST(SeedTessellator, TriangleSquareAndLShape) {
  Shape tri({{0, 0}, {1, 0}, {0, 1}});
  ASSERT_EQ(tri->RVTesselateSeedPlane(), 1);
  EXPECT_EQ(Triangles(tri.v), (std::vector<Triangle>{{0, 1, 2}}));

  // Both diagonals of the square cross once; (0, 2) was accepted first and goes.
  Shape square(kUnitSquare);
  square->RVSetNormalDirection(1);
  ASSERT_EQ(square->RVTesselateSeedPlane(), 1);
  EXPECT_EQ(Triangles(square.v), (std::vector<Triangle>{{0, 1, 3}, {1, 2, 3}}));
  const CRTessEdge& dropped = square->tessellation->edges[1];
  EXPECT_EQ(dropped.first, 0);
  EXPECT_EQ(dropped.second, 2);
  EXPECT_EQ(dropped.discarded, 1);
  EXPECT_EQ(square->seedOrientation, 1);

  // The diagonal (2, 4) runs through the notch: its midpoint lies outside.
  Shape l(kLShape);
  ASSERT_EQ(l->RVTesselateSeedPlane(), 1);
  for (const CRTessEdge& e : l->tessellation->edges) EXPECT_FALSE(e.first == 2 && e.second == 4);
  EXPECT_EQ(Triangles(l.v).size(), 4u);
  EXPECT_NEAR(TotalArea(l.v), 3.0, 1e-5);
}

TEST(SeedTessellator, ManyVerticesCoverThePolygonOnce) {
  // A 64-point circle and a 32-point star (every other point pulled in): n - 2 triangles each,
  // together exactly as large as the polygon.
  Shape circle, star;
  double circleArea = 0, starArea = 0;
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < 64; ++i) {
    const double a = 2 * kPi * i / 64;
    circle.Add(static_cast<float>(10 * std::cos(a)), static_cast<float>(10 * std::sin(a)));
  }
  for (int i = 0; i < 32; ++i) {
    const double a = 2 * kPi * i / 32, r = i % 2 ? 4 : 10;
    pts.emplace_back(r * std::cos(a), r * std::sin(a));
    star.Add(static_cast<float>(pts.back().first), static_cast<float>(pts.back().second));
  }
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& [x1, y1] = pts[i];
    const auto& [x2, y2] = pts[(i + 1) % pts.size()];
    starArea += (x1 * y2 - x2 * y1) / 2;
  }
  circleArea = 64 * 100 * std::sin(2 * kPi / 64) / 2;
  ASSERT_EQ(circle->RVTesselateSeedPlane(), 1);
  ASSERT_EQ(star->RVTesselateSeedPlane(), 1);
  EXPECT_EQ(Triangles(circle.v).size(), 62u);
  EXPECT_EQ(Triangles(star.v).size(), 30u);
  EXPECT_NEAR(TotalArea(circle.v), circleArea, 1e-2);
  EXPECT_NEAR(TotalArea(star.v), starArea, 1e-2);
}

TEST(SeedTessellator, OutlinesWithoutAnInsideFail) {
  Shape none;
  Shape one({{0, 0}});
  Shape two({{0, 0}, {1, 0}});
  Shape eight({{0, 0}, {1, 1}, {1, 0}, {0, 1}});  // sides (0,1) and (2,3) cross
  for (Shape* s : {&none, &one, &two, &eight}) {
    EXPECT_EQ(s->v.RVTesselateSeedPlane(), 0);
    EXPECT_EQ(s->v.tessellation, nullptr);
    int a, b, c;
    EXPECT_EQ(s->v.RVGetFirstTesselatedTriangle(&a, &b, &c), 0);
  }
  // A failure also drops the tessellation that was there.
  Shape square(kUnitSquare);
  ASSERT_EQ(square->RVTesselateSeedPlane(), 1);
  square->RVDeleteSeedList();
  square.Add(0, 0);
  EXPECT_EQ(square->RVTesselateSeedPlane(), 0);
  EXPECT_EQ(square->tessellation, nullptr);
}

TEST(SeedTessellator, ReversedOrderAndEnd) {
  Shape square(kUnitSquare);
  square->RVSetNormalDirection(0);  // counter-clockwise seed: vertex orders are reversed
  ASSERT_EQ(square->RVTesselateSeedPlane(), 1);
  EXPECT_EQ(square->RVIsNormalReversalActive(), 1);
  int a, b, c;
  ASSERT_EQ(square->RVGetFirstTesselatedTriangle(&a, &b, &c), 1);
  EXPECT_EQ((Triangle{a, b, c}), (Triangle{3, 1, 0}));
  EXPECT_EQ(square->RVGetNextTesselatedTriangle(&a, &b, &c), 1);
  EXPECT_EQ(square->RVGetNextTesselatedTriangle(&a, &b, &c), 0);
  EXPECT_EQ(square->RVGetNextTesselatedTriangle(&a, &b, &c), 0);
  EXPECT_EQ(square->tessellation->current, 1);
}

TEST(SeedTessellator, Validity) {
  Shape one({{0, 0}});
  EXPECT_EQ(one->RVIsValid(1), 1);
  EXPECT_EQ(one->RVIsValid(2), 0);
  EXPECT_EQ(one->RVIsValid(3), 0);
  EXPECT_EQ(one->RVIsValid(4), 0);
  Shape tri({{0, 0}, {1, 0}, {0, 1}});
  EXPECT_EQ(tri->RVIsValid(2), 1);
  EXPECT_EQ(tri->RVIsValid(3), 1);
  EXPECT_NE(tri->tessellation, nullptr);
  Shape none;
  EXPECT_EQ(none->RVIsValid(1), 0);
}
