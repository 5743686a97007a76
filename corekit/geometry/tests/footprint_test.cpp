/*
 * Drives CRFootPrint as a closed outline of vertices with one selected edge, and pins both return
 * codes and stored values. A test builds an outline, moves the selection with the select calls,
 * then reads or writes through it, so the order of the calls matters. Box, centre, plane and edge
 * lines are derived from the vertices by a separate step: editing or transforming vertices leaves
 * them stale, while copying an outline brings them up to date.
 */
#include "corekit/footprint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "footprint_fixture.h"

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;

// Reads the start vertex of the selected edge. The getter's return code is dropped, so the -99
// preset is what shows up in a comparison if nothing was written.
D3DVECTOR SelectedFrom(CRFootPrint& fp) {
  D3DVECTOR v = {-99, -99, -99};
  fp.FPGetEdgeFromVector(&v);
  return v;
}

}  // namespace

// With no vertices, selection, box, centre and per-edge calls report 0. FPDeleteAllEdges still
// reports 1, because an outline that is already empty meets its goal.
TEST(FootPrint, EmptyOutline) {
  CRFootPrint fp;
  fp.FPInitialise();
  D3DRMBOX* box = nullptr;
  D3DVECTOR c;
  EXPECT_EQ(fp.FPSelectFirstEdge(), 0);
  EXPECT_EQ(fp.selected, nullptr);
  EXPECT_EQ(fp.FPGetBox(&box), 0);
  EXPECT_EQ(fp.FPSet3DBoxFromVertices(), 0);
  // The failed 3D box pass above must not mark a box as set, or FPGetBox would hand out bounds
  // that no vertex supplied.
  EXPECT_EQ(fp.flags, 0);
  EXPECT_EQ(fp.FPSet2DBoxFromVertices(), 0);
  EXPECT_EQ(fp.FPCalcCentreOfGravity(&c), 0);
  EXPECT_EQ(fp.FPUpdateVertexDependencies(), 0);
  EXPECT_EQ(fp.FPDeleteAllEdges(), 1);
  EXPECT_EQ(fp.FPGetEdgeToVector(&c), 0);
  EXPECT_EQ(fp.FPSelectNextEdgeWrapping(), 0);
  EXPECT_EQ(fp.FPSetAllAccess(5), 0);
  EXPECT_EQ(fp.FPSetAllEdgeResist(5), 0);
  EXPECT_EQ(fp.FPDeleteSelectedEdge(), 0);
  EXPECT_EQ(fp.FPSetThisEdgeResist(1), 0);
  int type = 0;
  EXPECT_EQ(fp.FPGetType(&type), 1);
  // A type of -1 makes FPGetType report 0, whereas the type left by FPInitialise reads back with
  // 1.
  fp.FPSetType(-1);
  EXPECT_EQ(fp.FPGetType(&type), 0);
}

// FPInitialise is skipped on purpose: the constructor alone has to leave members in a state the
// destructor can handle. The same goes for a vertex, whose VXTerminate reports 0 when there is
// nothing to release.
TEST(FootPrint, NeverInitialisedObjectDestroysSafely) {
  auto* fp = new CRFootPrint;
  delete fp;
  auto* v = new CRVertex;
  EXPECT_EQ(v->VXTerminate(), 0);
  delete v;
}

TEST(FootPrint, SingleVertex) {
  Outline one({{3, 4, 5}}, false);
  EXPECT_EQ(one->FPSet3DBoxFromVertices(), 0);  // the box is set all the same
  D3DRMBOX* box = nullptr;
  ASSERT_EQ(one->FPGetBox(&box), 1);
  ExpectVec(box->min, {3, 4, 5});
  ExpectVec(box->max, {3, 4, 5});
  EXPECT_EQ(one->FPUpdateVertexDependencies(), 0);
  ASSERT_EQ(one->FPSelectFirstEdge(), 1);
  D3DVECTOR to;
  // The edge ends where it starts, because the outline closes on its single vertex.
  ASSERT_EQ(one->FPGetEdgeToVector(&to), 1);
  ExpectVec(to, {3, 4, 5});
  // Stepping back has no other vertex to reach and reports 0, unlike the forward step below.
  EXPECT_EQ(one->FPSelectPreviousEdgeWrapping(), 0);
  EXPECT_EQ(one->FPSelectNextEdgeWrapping(), 1);  // wraps onto itself
}

TEST(FootPrint, SquareDependencies) {
  Outline s = Square();
  D3DRMBOX* box = nullptr;
  D3DVECTOR* ext = nullptr;
  D3DVECTOR c;
  s->FPGetCentreOfGravity(&c);
  ExpectVec(c, {5, 0, 5});
  ASSERT_EQ(s->FPGetBox(&box), 1);
  ExpectVec(box->min, {0, 0, 0});
  ExpectVec(box->max, {10, 0, 10});
  s->FPGetExternalVertex(&ext);
  // The external vertex lies outside the 0 to 10 box in x, y and z.
  ExpectVec(*ext, {27.3133f, 6.550404f, 113.00314f});
  EXPECT_EQ(s->vertexCount, 4);
  // Edge lines are computed: the first edge runs along x.
  EXPECT_EQ(s->first->edgeLine.kind, RLE_CONST_Z);
  EXPECT_EQ(s->plane.inUse, 1);
  // The corners share y = 0, as the box shows, so the plane is classed as flat.
  EXPECT_EQ(s->plane.planeClass, RPC_FLAT);
}

TEST(FootPrint, EdgeWalk) {
  Outline t({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false);
  CRFootPrint& fp = t.fp;
  ASSERT_EQ(fp.FPSelectFirstEdge(), 1);
  EXPECT_EQ(fp.FPIsSelectedTheFirst(), 1);
  EXPECT_EQ(fp.FPSelectPreviousEdgeNoWrap(), 0);
  // Stepping back from the first vertex wraps to the last one, (2,0,0), where the NoWrap call
  // refused.
  EXPECT_EQ(fp.FPSelectPreviousEdgeWrapping(), 1);
  ExpectVec(SelectedFrom(fp), {2, 0, 0});
  D3DVECTOR to;
  fp.FPGetEdgeToVector(&to);  // the last edge closes the outline
  ExpectVec(to, {0, 0, 0});
  EXPECT_EQ(fp.FPSelectNextEdgeNoWrap(), 0);
  EXPECT_EQ(fp.lastResult, 0);
  ExpectVec(SelectedFrom(fp), {2, 0, 0});  // unchanged
  EXPECT_EQ(fp.FPSelectPreviousEdgeNoWrap(), 1);
  ExpectVec(SelectedFrom(fp), {1, 0, 0});
  // From (1,0,0) the two steps go to (2,0,0) and then wrap to (0,0,0), the first vertex.
  EXPECT_EQ(fp.FPSelectNextEdgeWrapping(), 1);
  EXPECT_EQ(fp.FPSelectNextEdgeWrapping(), 1);
  EXPECT_EQ(fp.FPIsSelectedTheFirst(), 1);

  D3DVECTOR moved = {5, 5, 5};
  // The vertex of the selected edge is overwritten in place; no edge is added.
  EXPECT_EQ(fp.FPUpdateEdgeFromVector(&moved), 1);
  ExpectVec(fp.first->attrib->position, {5, 5, 5});
  // Derived values wait for the next update.
  EXPECT_EQ(fp.flags, 0);
}

TEST(FootPrint, DeleteSelectedEdge) {
  Outline t({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false);
  CRFootPrint& fp = t.fp;
  fp.FPSelectFirstEdge();
  // Deleting the first edge promotes its successor: (1,0,0) becomes both first and selected.
  ASSERT_EQ(fp.FPDeleteSelectedEdge(), 1);
  EXPECT_EQ(fp.vertexCount, 2);
  EXPECT_EQ(fp.FPIsSelectedTheFirst(), 1);
  ExpectVec(SelectedFrom(fp), {1, 0, 0});
  fp.FPSelectNextEdgeNoWrap();
  // Now the last edge, (2,0,0), goes. It has no successor, so the selection lands on the remaining
  // (1,0,0).
  ASSERT_EQ(fp.FPDeleteSelectedEdge(), 1);
  EXPECT_EQ(fp.vertexCount, 1);
  ExpectVec(SelectedFrom(fp), {1, 0, 0});
  ASSERT_EQ(fp.FPDeleteSelectedEdge(), 1);
  EXPECT_EQ(fp.vertexCount, 0);
  EXPECT_EQ(fp.first, nullptr);
  EXPECT_EQ(fp.FPDeleteSelectedEdge(), 0);
}

TEST(FootPrint, EdgeProperties) {
  Outline s = Square();
  CRFootPrint& fp = s.fp;
  int v = 0;
  EXPECT_EQ(fp.FPGetThisEdgeResist(&v), 0);  // nothing selected
  fp.FPSelectFirstEdge();
  fp.FPGetThisEdgeResist(&v);
  EXPECT_EQ(v, 999);
  fp.FPGetThisEdgeProperty(&v);
  EXPECT_EQ(v, 3);
  // Access values report 0 until they are set, unlike resist and property, which start at 999 and
  // 3.
  EXPECT_EQ(fp.FPGetThisEdgeSectorAccess(&v), 0);
  EXPECT_EQ(fp.FPGetThisEdgeItemAccess(&v), 0);

  // Selecting the second edge first lets the check below tell a restored selection from one reset
  // to the first edge.
  fp.FPSelectNextEdgeNoWrap();
  EXPECT_EQ(fp.FPSetAllAccess(5), 1);
  EXPECT_EQ(fp.FPSetAllEdgeResist(7), 1);
  ExpectVec(SelectedFrom(fp), {10, 0, 0});  // the selection is kept
  // The loop ends when the NoWrap step fails, which leaves the last edge selected; the setters
  // after the loop therefore act on that edge. FPSetAllAccess reaches sector access but not item
  // access.
  for (int ok = fp.FPSelectFirstEdge(); ok; ok = fp.FPSelectNextEdgeNoWrap()) {
    ASSERT_EQ(fp.FPGetThisEdgeSectorAccess(&v), 1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(fp.FPGetThisEdgeItemAccess(&v), 0);
    fp.FPGetThisEdgeResist(&v);
    EXPECT_EQ(v, 7);
  }
  fp.FPSetThisEdgeItemAccess(12);
  fp.FPSetThisEdgeProperty(6);
  fp.FPSetThisEdgeResist(1);
  EXPECT_EQ(fp.FPGetThisEdgeItemAccess(&v), 1);
  EXPECT_EQ(v, 12);
  fp.FPGetThisEdgeProperty(&v);
  EXPECT_EQ(v, 6);
}

// The box has two sources: the clearance gives y and the vertices give x and z. FPGetBox reports 0
// until both are present. Here y runs from 1 to 3 although the vertices sit at y = 9.
TEST(FootPrint, BoxesAndClearance) {
  CRFootPrint fp;
  fp.FPInitialise();
  float top = 0, bottom = 0;
  EXPECT_EQ(fp.FPGetClearance(&top, &bottom), 0);
  fp.FPSetClearance(3, 1);
  ASSERT_EQ(fp.FPGetClearance(&top, &bottom), 1);
  EXPECT_EQ(top, 3);
  EXPECT_EQ(bottom, 1);
  D3DRMBOX* box = nullptr;
  EXPECT_EQ(fp.FPGetBox(&box), 0);  // the x-z extent is still missing
  fp.FPAddVertex(-1, 9, 2);
  fp.FPAddVertex(4, 9, -3);
  ASSERT_EQ(fp.FPSet2DBoxFromVertices(), 1);
  ASSERT_EQ(fp.FPGetBox(&box), 1);
  ExpectVec(box->min, {-1, 1, -3});  // y stays the clearance
  ExpectVec(box->max, {4, 3, 2});

  D3DRMBOX b, moved;
  D3DVECTOR p = {1, 1, 1}, q = {-2, 5, 0}, off = {10, 0, 0};
  // The box starts as the single point p, so adding q = (-2,5,0) lowers min to (-2,1,0) and raises
  // max to (1,5,1).
  fp.FPInitBox(&b, &p);
  fp.FPUpdate3DBoxFromVertex(&b, &q);
  ExpectVec(b.min, {-2, 1, 0});
  ExpectVec(b.max, {1, 5, 1});
  fp.FPSetBox(&moved, &b, &off);
  ExpectVec(moved.min, {8, 1, 0});
  D3DRMBOX grown = b;
  fp.FPUpdate3DBoxFromBox(&grown, &moved);
  ExpectVec(grown.max, {11, 5, 1});
  // This overload shifts b by (0,0,-1) and stores the result in the footprint itself. The earlier
  // box pointer sees the change, so it refers to the footprint's own box and not to a copy.
  fp.FPSetBox(&b, 0, 0, -1);
  ExpectVec(box->min, {-2, 1, -1});
  EXPECT_EQ(fp.flags, RFP_CLEARANCE_SET | RFP_EXTENT_SET);
}

TEST(FootPrint, Transforms) {
  struct Case {
    const char* what;
    int (*apply)(CRFootPrint&);
    D3DVECTOR second;  // where (10,0,0) goes
  } cases[] = {
      {"rotate", [](CRFootPrint& f) { return f.FPRotateHorizontal(kHalfPi); }, {0, 0, -10}},
      {"elevate", [](CRFootPrint& f) { return f.FPElevate(kHalfPi); }, {10, 0, 0}},
      {"roll", [](CRFootPrint& f) { return f.FPRoll(kHalfPi); }, {0, 10, 0}},
      {"resize", [](CRFootPrint& f) { return f.FPResize(0.5f); }, {5, 0, 0}},
      {"translate",
       [](CRFootPrint& f) {
         D3DVECTOR t = {1, 2, 3};
         return f.FPTranslate(&t);
       },
       {11, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outline s = Square();
    // A fresh square per case keeps one transform from feeding the next. The walk over the
    // vertices moves the selection, so callers have to select again afterwards.
    ASSERT_EQ(c.apply(s.fp), 1);
    ExpectVec(s->first->next->attrib->position, c.second);
    EXPECT_EQ(s->FPSelectNextEdgeNoWrap(), 0);  // left on the last vertex
    D3DVECTOR centre;
    s->FPGetCentreOfGravity(&centre);
    // After the translation by (1,2,3) the true centre would be (6,2,8), yet the stored one stays
    // at (5,0,5).
    ExpectVec(centre, {5, 0, 5});  // derived values are not updated
  }
  // Elevating turns about -x: +z goes up.
  Outline s = Square();
  s->FPElevate(kHalfPi);
  ExpectVec(s->first->next->next->next->attrib->position, {0, 10, 0});
}

TEST(FootPrint, CopyFrom) {
  Outline src({{0, 0, 0}, {4, 0, 0}});
  CRFootPrint& s = src.fp;
  s.FPSelectFirstEdge();
  s.FPSetThisEdgeSectorAccess(2);
  s.FPSetThisEdgeItemAccess(8);
  s.FPSetThisEdgeProperty(5);
  s.FPSetThisEdgeResist(40);
  s.FPSelectNextEdgeNoWrap();
  // The second edge gets an item access without a sector access, so the copy is checked for
  // dropping it in that case too.
  s.FPSetThisEdgeItemAccess(9);

  CRFootPrint copy;
  copy.FPInitialise();
  copy.FPAddVertex(7, 7, 7);  // replaced by the copy
  ASSERT_EQ(copy.FPCopyFrom(&s), 1);
  EXPECT_EQ(copy.vertexCount, 2);
  ExpectVec(SelectedFrom(s), {4, 0, 0});  // the source's selection is kept
  int v = 0;
  copy.FPSelectFirstEdge();
  ExpectVec(SelectedFrom(copy), {0, 0, 0});
  ASSERT_EQ(copy.FPGetThisEdgeSectorAccess(&v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(copy.FPGetThisEdgeItemAccess(&v), 0);  // never copied
  copy.FPGetThisEdgeProperty(&v);
  EXPECT_EQ(v, 5);
  copy.FPGetThisEdgeResist(&v);
  EXPECT_EQ(v, 40);
  EXPECT_EQ(copy.first->edgeLine.kind, RLE_CONST_Z);
  copy.FPSelectNextEdgeNoWrap();
  EXPECT_EQ(copy.FPGetThisEdgeItemAccess(&v), 0);
  D3DRMBOX* box = nullptr;
  ASSERT_EQ(copy.FPGetBox(&box), 1);
  // No update call was made on the copy: FPCopyFrom derives box, centre and edge lines itself. A
  // surviving (7,7,7) would have raised this maximum.
  ExpectVec(box->max, {4, 0, 0});
  ExpectVec(copy.centre, {2, 0, 0});

  EXPECT_EQ(copy.FPCopyFrom(nullptr), 0);
  // Clearing the target before reading the source would destroy the outline here, so the self-copy
  // has to be handled apart.
  EXPECT_EQ(copy.FPCopyFrom(&copy), 1);  // copying onto itself keeps the outline
  EXPECT_EQ(copy.vertexCount, 2);
}
