// Shape generation: planes, normals, side faces, end-cap mapping and the globe.
#include <cmath>

#include "vgen_fixture.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

}  // namespace

TEST(ShapeGeneration, SquareExtrudedAlongItsNormal) {
  Shape s(kUnitSquare);
  ASSERT_EQ(s->RVTesselateSeedPlane(), 1);
  s.Instruct(RVI_EXTRUDE, 2);
  ASSERT_EQ(s->RVGenerate(), 1);
  ASSERT_NE(s->genPlanes, nullptr);
  EXPECT_EQ(s->currentPlane, s->genPlanes);
  ExpectVec(GenVertex(s.v, 2), {1, 1, 2});
  const D3DVECTOR corners[4] = {{0, 1, 2}, {1, 1, 2}, {0, 0, 2}, {1, 0, 2}};
  for (int j = 0; j < 4; ++j) ExpectVec(s->genPlanes->corner[j], corners[j]);
  ExpectVec(s->seedPlane->normal, {0, 0, 1});
  ExpectVec(s->genPlanes->normal, {0, 0, 1});
  EXPECT_EQ(s->seedOrientation, 1);
  float w = 0, h = 0;
  EXPECT_EQ(s->RVGetSeedPlaneScale(&w, &h), 1);
  EXPECT_FLOAT_EQ(w, 1);
  EXPECT_FLOAT_EQ(h, 1);
}

TEST(ShapeGeneration, ClockwiseSeedAndNormalReversal) {
  Shape s(kClockwiseSquare);
  ASSERT_EQ(s->RVTesselateSeedPlane(), 1);
  s.Instruct(RVI_EXTRUDE, 2);
  ASSERT_EQ(s->RVGenerate(), 1);
  EXPECT_EQ(s->seedOrientation, 0);
  ExpectVec(s->seedPlane->normal, {0, 0, 1});
  ExpectVec(s->genPlanes->normal, {0, 0, 1});
  ExpectVec(GenVertex(s.v, 1), {0, 1, 2});

  // Reversal by seed orientation and normal direction.
  const struct {
    int orientation, direction, reversed;
  } cases[] = {{1, -1, 0}, {1, 0, 1}, {1, 1, 0},  {1, 7, 0}, {0, -1, 1},
               {0, 0, 0},  {0, 1, 1}, {-1, 0, 0}, {-1, 1, 1}};
  for (const auto& c : cases) {
    s->seedOrientation = c.orientation;
    s->normalDirection = c.direction;
    EXPECT_EQ(s->RVIsNormalReversalActive(), c.reversed) << c.orientation << " " << c.direction;
  }
}

TEST(ShapeGeneration, EachInstructionCode) {
  // Where one instruction moves one vertex of the unit square (0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1)).
  const struct {
    int code;
    float magnitude;
    D3DVECTOR axis;
    int vertex;
    D3DVECTOR want;
  } cases[] = {
      {RVI_ROTATE, kHalfPi, {0, 0, 5}, 1, {0, 1, 0}},  // about +z: x goes to y
      {RVI_HINGE_RIGHT, kHalfPi, {}, 0, {1, 0, 1}},    // about x = 1, distance 1 from it
      {RVI_HINGE_LEFT, kHalfPi, {}, 1, {0, 0, 1}},     // about x = 0
      {RVI_EXTRUDE, 0.5f, {}, 2, {1, 1, 0.5f}},
      {RVI_HINGE_TOP, kHalfPi, {}, 0, {0, 1, 1}},     // about y = 1
      {RVI_HINGE_BOTTOM, kHalfPi, {}, 3, {0, 0, 1}},  // about y = 0
      {7, 3.0f, {1, 1, 1}, 2, {1, 1, 0}},             // other codes copy the plane
      {-1, 3.0f, {}, 2, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    Shape s(kUnitSquare);
    ASSERT_EQ(s->RVTesselateSeedPlane(), 1);
    s.Instruct(c.code, c.magnitude, c.axis);
    ASSERT_EQ(s->RVGenerate(), 1);
    SCOPED_TRACE(c.code);
    ExpectVec(GenVertex(s.v, c.vertex), c.want);
  }
}

TEST(ShapeGeneration, HingesFollowTheMovedBox) {
  // Two right hinges of a quarter turn: the second turns about the edge where the first left it,
  // so the square ends folded over onto x = 1..2, facing down.
  Shape s(kUnitSquare);
  ASSERT_EQ(s->RVTesselateSeedPlane(), 1);
  s.Instruct(RVI_HINGE_RIGHT, kHalfPi);
  s.Instruct(RVI_HINGE_RIGHT, kHalfPi);
  ASSERT_EQ(s->RVGenerate(), 1);
  ExpectVec(GenVertex(s.v, 0), {2, 0, 0});
  ExpectVec(s->currentPlane->normal, {0, 0, -1});
}

TEST(ShapeGeneration, WithoutTessellationOrInstructions) {
  Shape s(kUnitSquare);
  s.Instruct(RVI_EXTRUDE, 2);
  ASSERT_EQ(s->RVGenerate(), 1);  // no tessellation: the normal falls back to +z
  EXPECT_EQ(s->seedOrientation, -1);
  ExpectVec(GenVertex(s.v, 0), {0, 0, 2});

  CRVGenPlane* before = s->genPlanes;
  s->RVDeleteAllInstructions();
  EXPECT_EQ(s->RVGenerate(), 1);
  EXPECT_EQ(s->genPlanes, before);

  Shape empty;
  empty.Instruct(RVI_EXTRUDE, 1);
  EXPECT_EQ(empty->RVGenerate(), 0);
}

TEST(ShapeGeneration, SideFaces) {
  Shape s(kUnitSquare);
  ASSERT_EQ(s->RVTesselateSeedPlane(), 1);
  s.Instruct(RVI_EXTRUDE, 2);
  ASSERT_EQ(s->RVGenerate(), 1);
  D3DVECTOR a, b, c, d;
  EXPECT_EQ(s->RVGetFrontFace(&a, &b, &c, &d), 0);  // nothing selected
  ASSERT_EQ(s->RVSelectGenVertexByNumber(0), 1);
  s->RVSetNormalDirection(1);
  ASSERT_EQ(s->RVGetFrontFace(&a, &b, &c, &d), 1);
  ExpectVec(a, {0, 0, 0});
  ExpectVec(b, {1, 0, 0});
  ExpectVec(c, {1, 0, 2});
  ExpectVec(d, {0, 0, 2});
  EXPECT_EQ(s->RVIsFaceUsable(), 1);
  s->RVSetNormalDirection(0);  // reversed
  ASSERT_EQ(s->RVGetFrontFace(&a, &b, &c, &d), 1);
  ExpectVec(a, {1, 0, 0});
  ExpectVec(d, {1, 0, 2});

  s->RVSetNormalDirection(1);
  ASSERT_EQ(s->RVSelectGenVertexByNumber(3), 1);
  EXPECT_EQ(s->RVGetFrontFace(&a, &b, &c, &d), 0);
  ASSERT_EQ(s->RVGetBackFace(&a, &b, &c, &d), 1);
  ExpectVec(a, {0, 1, 0});
  ExpectVec(b, {0, 0, 0});
  ExpectVec(c, {0, 0, 2});
  ExpectVec(d, {0, 1, 2});
  EXPECT_EQ(s->RVIsFaceUsable(), 1);

  // A copy instruction gives faces without area.
  s.Instruct(9, 0);
  ASSERT_EQ(s->RVGenerate(), 1);
  ASSERT_EQ(s->RVSelectFirstGenVertex(), 1);
  EXPECT_EQ(s->RVIsFaceUsable(), 0);
}

TEST(ShapeGeneration, EndCapMapping) {
  Shape s(kUnitSquare);
  ASSERT_EQ(s->RVTesselateSeedPlane(), 1);
  s.Instruct(RVI_EXTRUDE, 2);
  ASSERT_EQ(s->RVGenerate(), 1);
  EXPECT_EQ(GRVCalculateEndPlaneVertexMappings(&s.v, 0, 1, 1, 2), 0);  // no seed footprint yet
  ASSERT_EQ(s->RVUpdateVertexDependencies(), 1);

  ASSERT_EQ(GRVCalculateEndPlaneVertexMappings(&s.v, 0, 0, -3, 2), 1);  // counts below 1 are 1
  tagRTessVertex* t = nullptr;
  s->RVSelectSeedVertexByNumber(2);
  s->RVGetSelectedSeedVertexTessPointer(&t);
  EXPECT_DOUBLE_EQ(t->u, -1);
  EXPECT_DOUBLE_EQ(t->v, 1);
  ExpectVec({t->x, t->y, t->z}, {2, 2, 0});

  ASSERT_EQ(GRVCalculateEndPlaneVertexMappings(&s.v, 1, 2, 3, 2), 1);
  s->RVSelectGenVertexByNumber(0);
  s->RVGetSelectedGenVertexTessPointer(&t);
  EXPECT_DOUBLE_EQ(t->u, -2);  // u runs the other way on the far cap
  EXPECT_DOUBLE_EQ(t->v, 0);
  ExpectVec({t->x, t->y, t->z}, {0, 0, 4});

  EXPECT_EQ(GRVCalculateEndPlaneVertexMappings(&s.v, 2, 1, 1, 2), 0);
}

TEST(ShapeGeneration, EndCapMappingOfASeedWithoutHeightFails) {
  // A flat seed has no area for a picture: the mapping fails rather than divide by zero.
  Shape s({{0, 0}, {1, 0}, {2, 0}});
  s.Instruct(RVI_EXTRUDE, 1);
  ASSERT_EQ(s->RVGenerate(), 1);
  ASSERT_EQ(s->RVUpdateVertexDependencies(), 1);
  EXPECT_EQ(GRVCalculateEndPlaneVertexMappings(&s.v, 0, 1, 1, 2), 0);
  EXPECT_EQ(GRVCalculateEndPlaneVertexMappings(&s.v, 1, 1, 1, 2), 0);
}

TEST(ShapeGeneration, LShapeTrianglesNormalsAndMapping) {
  Shape s(kLShape);
  ASSERT_EQ(s->RVTesselateSeedPlane(), 1);
  s.Instruct(RVI_EXTRUDE, 3);
  ASSERT_EQ(s->RVGenerate(), 1);
  ASSERT_EQ(s->RVUpdateVertexDependencies(), 1);
  EXPECT_EQ(Triangles(s.v).size(), 4u);
  ExpectVec(s->genPlanes->normal, {0, 0, 1});
  ASSERT_EQ(GRVCalculateEndPlaneVertexMappings(&s.v, 0, 1, 1, 4), 1);
  tagRTessVertex* t = nullptr;
  s->RVSelectSeedVertexByNumber(3);  // (1, 1)
  s->RVGetSelectedSeedVertexTessPointer(&t);
  EXPECT_DOUBLE_EQ(t->u, -0.5);
  EXPECT_DOUBLE_EQ(t->v, 0.5);
  ExpectVec({t->x, t->y, t->z}, {2, 2, 0});
}

TEST(ShapeGeneration, Globe) {
  Shape s;
  ASSERT_EQ(GRVSeedExtruderGlobe(&s.v, 4, 2, 1), 1);
  int n = 0;
  ASSERT_EQ(s->RVGetNumVertices(&n), 1);
  EXPECT_EQ(n, 3);
  D3DVECTOR p;
  const D3DVECTOR want[3] = {{0, -1, 0}, {0, 0, 1}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    s->RVGetSeedVertexByNumber(i, &p);
    ExpectVec(p, want[i]);
  }
  int code = 0;
  float m = 0;
  ASSERT_EQ(s->RVGetNumInstructs(&n), 1);
  EXPECT_EQ(n, 4);
  s->RVGetFirstInstruction(&code, &p, &m);
  EXPECT_EQ(code, RVI_ROTATE);
  ExpectVec(p, {0, 1, 0});
  EXPECT_FLOAT_EQ(m, kHalfPi);
  EXPECT_EQ(s->RVGetNormalDirection(&n), 1);
  EXPECT_EQ(n, 0);

  for (auto [count, steps, radius] : {std::tuple{0, 2, 1.0f}, {4, 0, 1.0f}, {4, 2, 0.0f}}) {
    EXPECT_EQ(GRVSeedExtruderGlobe(&s.v, count, steps, radius), 0);
    s->RVGetNumInstructs(&n);
    EXPECT_EQ(n, 4);  // unchanged
  }
  ASSERT_EQ(GRVSeedExtruderGlobe(&s.v, 12, 12, 2), 1);  // on a shape in use
  s->RVGetNumVertices(&n);
  EXPECT_EQ(n, 13);
}
