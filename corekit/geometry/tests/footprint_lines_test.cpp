#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "corekit/footprint.h"
#include "corekit/vectormath.h"
#include "footprint_fixture.h"

namespace {

// Reaches the line helpers the tessellator uses.
struct LineProbe : CRFootPrint {
  using CRFootPrint::FPIntersectLines;
  using CRFootPrint::FPMakeLineEquation;
};

// The edge that the move from pos crosses first, selected; 0 when none.
int SelectCrossedEdge(CRFootPrint& fp, const D3DVECTOR& pos, const D3DVECTOR& move) {
  D3DVECTOR end = {pos.x + move.x, pos.y, pos.z + move.z};
  for (int ok = fp.FPSelectFirstEdge(); ok; ok = fp.FPSelectNextEdgeNoWrap()) {
    D3DVECTOR from, to;
    fp.FPGetEdgeFromVector(&from);
    fp.FPGetEdgeToVector(&to);
    if (fp.FPDoLinesCross(&from, &to, &pos, &end)) return 1;
  }
  return 0;
}

// One tick of a viewer walking with move, the way the engine answers walls: a wall turns the move
// along itself, a passage lets it through. Returns the sector passed into, else -1.
int Tick(CRFootPrint& fp, D3DVECTOR* pos, D3DVECTOR move) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!fp.FPIsBoundaryCrossedNoMargin(pos, &move)) {
      RUVectorAdd(pos, pos, &move);
      return -1;
    }
    EXPECT_EQ(SelectCrossedEdge(fp, *pos, move), 1);
    int sector = -1;
    if (fp.FPGetThisEdgeSectorAccess(&sector)) {
      RUVectorAdd(pos, pos, &move);
      return sector;
    }
    D3DVECTOR from, to;
    fp.FPGetEdgeFromVector(&from);
    fp.FPGetEdgeToVector(&to);
    fp.FPAdjustTranslation(&from, &to, &move);
  }
  return -1;  // the turned move runs into a wall as well: stay put
}

}  // namespace

TEST(FootPrintLines, LineEquationKinds) {
  LineProbe fp;
  fp.FPInitialise();
  tagRLineEquation l;
  D3DVECTOR a = {1, 5, 2}, b = {1.0005f, 0, 9}, c = {4, 0, 2.0005f}, d = {3, 0, 4};
  fp.FPMakeLineEquation(&a, &b, &l);
  EXPECT_EQ(l.kind, RLE_CONST_X);
  EXPECT_EQ(l.slope, 999.0f);
  EXPECT_EQ(l.intercept, 1.0f);
  ExpectVec(l.start, a, 0);
  fp.FPMakeLineEquation(&a, &c, &l);
  EXPECT_EQ(l.kind, RLE_CONST_Z);
  EXPECT_EQ(l.constZ, 2.0f);
  fp.FPMakeLineEquation(&a, &d, &l);  // z = 1 (x - 0)
  EXPECT_EQ(l.kind, RLE_GENERAL);
  EXPECT_FLOAT_EQ(l.slope, 1);
  EXPECT_FLOAT_EQ(l.intercept, -1);

  // Every pairing of kinds meets where it should.
  struct Case {
    D3DVECTOR a1, a2, b1, b2;
    int found, relation;
    D3DVECTOR at;
  } cases[] = {
      {{2, 0, 0}, {2, 0, 5}, {2, 0, 1}, {2, 0, 9}, 0, RLR_SAME, {0, 0, 0}},
      {{2, 0, 0}, {2, 0, 5}, {3, 0, 1}, {3, 0, 9}, 0, RLR_PARALLEL, {0, 0, 0}},
      {{2, 0, 0}, {2, 0, 5}, {0, 0, 3}, {9, 0, 3}, 1, RLR_POINT, {2, 0, 3}},
      {{2, 0, 0}, {2, 0, 5}, {0, 0, 0}, {4, 0, 4}, 1, RLR_POINT, {2, 0, 2}},
      {{0, 0, 3}, {9, 0, 3}, {2, 0, 0}, {2, 0, 5}, 1, RLR_POINT, {2, 0, 3}},
      {{0, 0, 0}, {4, 0, 4}, {2, 0, 0}, {2, 0, 5}, 1, RLR_POINT, {2, 0, 2}},
      {{0, 0, 3}, {9, 0, 3}, {0, 0, 3.0005f}, {1, 0, 3}, 0, RLR_SAME, {0, 0, 0}},
      {{0, 0, 3}, {9, 0, 3}, {0, 0, 0}, {4, 0, 4}, 1, RLR_POINT, {3, 0, 3}},
      {{0, 0, 0}, {4, 0, 4}, {0, 0, 3}, {9, 0, 3}, 1, RLR_POINT, {3, 0, 3}},
      {{0, 0, 0}, {4, 0, 4}, {0, 0, 4}, {4, 0, 0}, 1, RLR_POINT, {2, 0, 2}},
      {{0, 0, 0}, {4, 0, 4}, {1, 0, 1}, {2, 0, 2}, 0, RLR_SAME, {0, 0, 0}},
      {{0, 0, 0}, {4, 0, 4}, {1, 0, 0}, {5, 0, 4}, 0, RLR_PARALLEL, {0, 0, 0}},
  };
  for (const Case& t : cases) {
    tagRLineEquation p, q;
    fp.FPMakeLineEquation(&t.a1, &t.a2, &p);
    fp.FPMakeLineEquation(&t.b1, &t.b2, &q);
    D3DVECTOR at = {9, 9, 9};
    int relation = 9;
    EXPECT_EQ(fp.FPIntersectLines(&p, &q, &at, &relation), t.found);
    EXPECT_EQ(relation, t.relation);
    ExpectVec(at, t.at);
  }
}

TEST(FootPrintLines, SegmentsCross) {
  CRFootPrint fp;
  fp.FPInitialise();
  struct Case {
    D3DVECTOR a1, a2, b1, b2;
    int want;
    D3DVECTOR crossing;
    int relation;
  } cases[] = {
      {{0, 0, 0}, {10, 0, 0}, {5, 0, -5}, {5, 0, 5}, 1, {5, 0, 0}, RLR_POINT},
      {{0, 0, 0}, {10, 0, 0}, {5, 0, 1}, {5, 0, 5}, 0, {5, 0, 0}, RLR_POINT},  // point kept
      {{2, 0, 0}, {3, 0, 0}, {0, 0, 0}, {10, 0, 0}, 1, {2, 0, 0}, RLR_SAME},
      {{0, 0, 0}, {10, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0, {0, 0, 0}, RLR_SAME},  // beyond both ends
      {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}, 1, {10, 0, 0}, RLR_SAME},
      {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 9}, 1, {10, 0, 0}, RLR_POINT},  // ends meet
      {{0, 0, 0}, {10, 0, 0}, {0, 0, 1}, {10, 0, 1}, 0, {0, 0, 0}, RLR_PARALLEL},
      {{0, 0, 0}, {4, 0, 4}, {0, 0, 4}, {4, 0, 0}, 1, {2, 0, 2}, RLR_POINT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fp.FPDoLinesCross(&c.a1, &c.a2, &c.b1, &c.b2), c.want);
    D3DVECTOR at;
    fp.FPGetCrossingPoint(&at);
    ExpectVec(at, c.crossing);
    EXPECT_EQ(fp.lineRelation, c.relation);
  }
}

TEST(FootPrintLines, InsideTest) {
  Outline s = Square();
  Outline l = LRoom();
  Outline two({{0, 0, 0}, {10, 0, 0}}, false);
  two->FPUpdateEdgeLineEquations();
  struct Case {
    CRFootPrint* fp;
    D3DVECTOR p;
    int inside;
  } cases[] = {
      {&s.fp, {5, 0, 5}, 1},   {&s.fp, {15, 0, 5}, 0}, {&s.fp, {5, 7, 5}, 1},
      {&s.fp, {-1, 0, 5}, 0},  {&s.fp, {5, 0, 10.5f}, 0},
      {&l.fp, {2, 0, 2}, 1},   {&l.fp, {8, 0, 8}, 1},   {&l.fp, {2, 0, 8}, 0},
      {&l.fp, {5, 0, 5}, 0},   {&l.fp, {8, 0, 2}, 1},   {&l.fp, {8, 0, 11}, 0},
      {&two.fp, {5, 0, 0}, 0}, {&two.fp, {5, 0, 5}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.fp->FPIsPointInside(&c.p), c.inside) << c.p.x << "," << c.p.z;
  D3DVECTOR a = {-5, 0, 0}, b = {5, 0, 5};
  EXPECT_EQ(two->FPPointsAreOnTheSameSide(&a, &b), 1);
  // Through a corner: both edges there are crossed, so the parity holds.
  D3DVECTOR out = {-5, 0, -5}, in = {5, 0, 5};
  EXPECT_EQ(s->FPPointsAreOnTheSameSide(&out, &in), 1);
  D3DVECTOR beyond = {15, 0, 5};
  EXPECT_EQ(s->FPPointsAreOnTheSameSide(&beyond, &in), 0);
}

TEST(FootPrintLines, MovesAgainstTheOutline) {
  Outline s = Square();
  const D3DVECTOR centre = {5, 0, 5};
  struct Case {
    D3DVECTOR pos, move;
    int margin, noMargin;
  } cases[] = {
      {centre, {4.8f, 0, 0}, 1, 0},   // ends 0.2 from the wall x = 10
      {centre, {4.6f, 0, 0}, 0, 0},
      {centre, {6, 0, 0}, 0, 1},      // through the wall: no end near it, but a crossing
      {centre, {4, 0, 0}, 0, 0},
      {centre, {5.2f, 0, -5.1f}, 0, 1},  // ends at (10.2, -0.1), beyond the edge's end
      {{9, 3, 5}, {0.8f, 0, 0}, 1, 0},   // heights play no part
      {{5, 0, 1}, {0, 0, -0.75f}, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s->FPIsBoundaryCrossed(&c.pos, &c.move), c.margin) << c.move.x << "," << c.move.z;
    EXPECT_EQ(s->FPIsBoundaryCrossedNoMargin(&c.pos, &c.move), c.noMargin)
        << c.move.x << "," << c.move.z;
  }
}

TEST(FootPrintLines, WalkIntoTheWallsOfASquareRoom) {
  Outline s = Square();
  D3DVECTOR pos = {5, 0, 5};
  const D3DVECTOR east = {2, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Tick(s.fp, &pos, east), -1);
  ExpectVec(pos, {9, 0, 5});  // head on into the wall: the move along it is nothing
  // At an angle the viewer slides along the wall at x = 10 towards +z.
  const D3DVECTOR slant = {1, 0, 0.5f};
  Tick(s.fp, &pos, slant);
  ExpectVec(pos, {9, 0, 5.5f});
  EXPECT_EQ(s->FPIsPointInside(&pos), 1);
}

TEST(FootPrintLines, WalkThroughAnLShapedRoomToItsPassage) {
  Outline l = LRoom();
  CRFootPrint& fp = l.fp;
  // The top of the wing, (10,0,10) to (6,0,10), leads to room 7.
  fp.FPSelectFirstEdge();
  fp.FPSelectNextEdgeNoWrap();
  fp.FPSelectNextEdgeNoWrap();
  fp.FPSetThisEdgeSectorAccess(7);

  D3DVECTOR pos = {2.5f, 0, 2};
  const D3DVECTOR move = {1, 0, 1};
  const std::vector<D3DVECTOR> path = {
      {3.5f, 0, 3},                             // free
      {4.5f, 0, 3}, {5.5f, 0, 3},               // slide along the corridor's side wall
      {6.5f, 0, 4},                             // round the inner corner into the wing
      {7.5f, 0, 5}, {8.5f, 0, 6}, {9.5f, 0, 7},
      {9.5f, 0, 8}, {9.5f, 0, 9},               // slide up the far wall
  };
  for (const D3DVECTOR& want : path) {
    ASSERT_EQ(Tick(fp, &pos, move), -1);
    ExpectVec(pos, want);
    EXPECT_EQ(fp.FPIsPointInside(&pos), 1) << pos.x << "," << pos.z;
  }
  // The far wall turns the move up into the passage, which lets it through.
  EXPECT_EQ(Tick(fp, &pos, move), 7);
  ExpectVec(pos, {9.5f, 0, 10});
}

TEST(FootPrintLines, CrossingBoxes) {
  Outline s = Square();
  D3DRMBOX box = {{9, 9, 9}, {9, 9, 9}};
  D3DVECTOR p1 = {-5, 1, 5}, p2 = {15, 1, 5};
  ASSERT_EQ(s->FPBoxBoundaryCrossingExclusive(&p1, &p2, &box), 1);
  ExpectVec(box.min, {0, 0, 5});
  ExpectVec(box.max, {10, 0, 5});
  D3DRMBOX kept = {{9, 9, 9}, {9, 9, 9}};
  D3DVECTOR in1 = {2, 0, 2}, in2 = {8, 0, 8};
  EXPECT_EQ(s->FPBoxBoundaryCrossingExclusive(&in1, &in2, &kept), 0);
  ExpectVec(kept.max, {9, 9, 9});
  // Inclusive: where the infinite lines meet, on the segment or not.
  ASSERT_EQ(s->FPBoxBoundaryCrossingInclusive(&in1, &in2, &box), 1);
  ExpectVec(box.min, {0, 0, 0});
  ExpectVec(box.max, {10, 0, 10});

  // A sloping outline gives the crossings their heights.
  Outline ramp({{0, 0, 0}, {10, 0, 0}, {10, 5, 10}, {0, 5, 10}});
  D3DVECTOR a = {5, 0, -5}, b = {5, 0, 15};
  ASSERT_EQ(ramp->FPBoxBoundaryCrossingExclusive(&a, &b, &box), 1);
  ExpectVec(box.min, {5, 0, 0});
  ExpectVec(box.max, {5, 5, 10});
}

TEST(FootPrintLines, HeightOnTheSelectedEdge) {
  Outline e({{0, 0, 0}, {10, 4, 0}, {10, 4, 10}}, false);
  D3DVECTOR p = {5, 9, 3};
  EXPECT_EQ(e->FPUpdateYFromSelectedEdgeCrossing(&p), 0);
  e->FPSelectFirstEdge();
  ASSERT_EQ(e->FPUpdateYFromSelectedEdgeCrossing(&p), 1);
  ExpectVec(p, {5, 2, 3});
  e->FPSelectNextEdgeNoWrap();  // along z, level
  p = {10, 0, 7};
  e->FPUpdateYFromSelectedEdgeCrossing(&p);
  EXPECT_FLOAT_EQ(p.y, 4);
}

TEST(FootPrintLines, CoincidentEdge) {
  Outline s = Square();
  D3DVECTOR p1 = {12, 0, 10}, p2 = {8, 0, 10};
  ASSERT_EQ(s->FPSelectCoincidentEdge(&p1, &p2), 1);
  D3DVECTOR from;
  s->FPGetEdgeFromVector(&from);
  ExpectVec(from, {10, 0, 10});
  D3DVECTOR q1 = {12, 0, 10}, q2 = {15, 0, 10};  // on the line but apart
  EXPECT_EQ(s->FPSelectCoincidentEdge(&q1, &q2), 0);
  s->FPGetEdgeFromVector(&from);
  ExpectVec(from, {0, 0, 10});  // left on the last edge
  D3DVECTOR r1 = {10, 0, 2}, r2 = {10, 0, 3};  // inside an edge
  ASSERT_EQ(s->FPSelectCoincidentEdge(&r1, &r2), 1);
  s->FPGetEdgeFromVector(&from);
  ExpectVec(from, {10, 0, 0});
}

TEST(FootPrintLines, DistancesAndSliding) {
  CRFootPrint fp;
  fp.FPInitialise();
  D3DVECTOR a1 = {0, 0, 0}, a2 = {10, 0, 0}, b1 = {5, 2, -5}, b2 = {5, 0, 5};
  float out = -1;
  ASSERT_EQ(fp.FPDistanceToEdge(&a1, &a2, &b1, &b2, &out), 1);
  EXPECT_FLOAT_EQ(out, std::sqrt(29.0f));
  D3DVECTOR c1 = {5, 0, 1};
  out = -1;
  EXPECT_EQ(fp.FPDistanceToEdge(&a1, &a2, &c1, &b2, &out), 0);
  EXPECT_EQ(out, -1);
  D3DVECTOR d1 = {8, 0, 0}, d2 = {20, 0, 0};
  ASSERT_EQ(fp.FPDistanceToEdge(&a1, &a2, &d1, &d2, &out), 1);  // overlapping on one line
  EXPECT_EQ(out, 0);

  struct Slide {
    D3DVECTOR move, want;
  } slides[] = {{{1, 5, 1}, {1, 5, 0}}, {{-2, 0, 3}, {-2, 0, 0}}, {{0, 1, 4}, {0, 1, 0}}};
  D3DVECTOR a = {10, 0, 0}, b = {0, 0, 0};
  for (const Slide& s : slides) {
    D3DVECTOR m = s.move;
    EXPECT_EQ(fp.FPAdjustTranslation(&a, &b, &m), 1);
    ExpectVec(m, s.want);
  }
}

TEST(FootPrintLines, EdgeSampleDistance) {
  Outline s = Square();
  D3DVECTOR p = {9, 0, 3};
  float out = 0;
  EXPECT_EQ(s->FPGetEdgeSampleDistance(&p, 1, &out), 0);
  EXPECT_FLOAT_EQ(out, 99.99f);
  s->FPSelectFirstEdge();
  ASSERT_EQ(s->FPGetEdgeSampleDistance(&p, 1, &out), 1);
  EXPECT_FLOAT_EQ(out, 3);
  D3DVECTOR high = {9, 4, 3};
  s->FPGetEdgeSampleDistance(&high, 1, &out);
  EXPECT_FLOAT_EQ(out, 5);
  D3DVECTOR nearStart = {1, 0, 0};
  s->FPGetEdgeSampleDistance(&nearStart, 2, &out);
  EXPECT_FLOAT_EQ(out, 1);  // sampled at (2,0,0), from the start

  // A repeated vertex makes an edge without length: no direction to sample along.
  Outline dup({{0, 0, 0}, {0, 0, 0}, {5, 0, 5}}, false);
  dup->FPSelectFirstEdge();
  EXPECT_EQ(dup->FPGetEdgeSampleDistance(&p, 1, &out), 0);
  EXPECT_FLOAT_EQ(out, 99.99f);
}
