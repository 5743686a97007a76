// Shape footprints, boxes, hit flags, rigid changes and the integrity check.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "vgen_fixture.h"

namespace {

// The unit square extruded by 2 along z, footprints built.
struct Prism : Shape {
  explicit Prism(int edgeType = 1) : Shape(kUnitSquare, edgeType) {
    EXPECT_EQ(v.RVTesselateSeedPlane(), 1);
    Instruct(RVI_EXTRUDE, 2);
    EXPECT_EQ(v.RVGenerate(), 1);
    EXPECT_EQ(v.RVUpdateVertexDependencies(), 1);
  }
};

std::vector<D3DVECTOR> Points(CRFootPrint* fp) {
  std::vector<D3DVECTOR> out;
  for (CRVertex* v = fp->first; v; v = v->next) out.push_back(v->attrib->position);
  return out;
}

}  // namespace

TEST(ShapeFootprints, SeedOnlyGivesTheSeedBoxAsRectangle) {
  Shape s({{0, 0}, {3, 0}, {3, 2}});
  EXPECT_EQ(s->RVUpdateVertexDependencies(), 1);
  Outline fp({}, false);
  ASSERT_EQ(s->RVFootPrintFromEnclosingBox(&fp.fp), 1);
  const std::vector<D3DVECTOR> p = Points(&fp.fp);
  ASSERT_EQ(p.size(), 4u);
  ExpectVec(p[0], {0, 0, 0});
  ExpectVec(p[2], {3, 2, 0});
  Shape none;
  EXPECT_EQ(none->RVUpdateVertexDependencies(), 0);
  EXPECT_EQ(none->RVFootPrintFromEnclosingBox(&fp.fp), 0);
}

TEST(ShapeFootprints, GeneratedPlaneOutlinesThePlaneAndBoxesTheSlab) {
  Prism s;
  CRFootPrint* fp = s->genPlanes->footPrint;
  const std::vector<D3DVECTOR> p = Points(fp);
  ASSERT_EQ(p.size(), 4u);
  for (const D3DVECTOR& v : p) EXPECT_FLOAT_EQ(v.z, 2);
  D3DRMBOX* box = nullptr;
  ASSERT_EQ(s->RVSelectFirstGenBox(&box), 1);
  ExpectVec(box->min, {0, 0, 0});
  ExpectVec(box->max, {1, 1, 2});
  EXPECT_EQ(s->RVSelectNextGenBox(&box), 0);
  ASSERT_EQ(s->RVGetGenFaceBox(&box), 1);
  EXPECT_FLOAT_EQ(box->max.z, 2);
  ASSERT_EQ(s->RVGetBoxForCurrentPlane(&box), 1);

  Outline whole({}, false);
  ASSERT_EQ(s->RVFootPrintFromEnclosingBox(&whole.fp), 1);
  const std::vector<D3DVECTOR> w = Points(&whole.fp);
  ExpectVec(w[1], {0, 0, 2});
  ExpectVec(w[2], {1, 1, 2});
  ExpectVec(w[3], {1, 1, 0});
}

TEST(ShapeFootprints, SideFaceFootprintsNeedTheTypeBeforeGenerating) {
  Prism faces(0);
  ASSERT_EQ(faces->RVSelectFirstGenPlane(), 1);
  D3DRMBOX* box = nullptr;
  ASSERT_EQ(faces->RVSelectFirstFaceBox(&box), 1);
  ExpectVec(box->min, {0, 0, 0});
  ExpectVec(box->max, {1, 0, 2});
  int count = 1;
  while (faces->RVSelectNextFaceBox(&box)) ++count;
  EXPECT_EQ(count, 4);
  faces->RVSelectGenVertexByNumber(1);
  D3DVECTOR a, b, c, d;
  ASSERT_EQ(faces->RVGetFrontFace(&a, &b, &c, &d), 1);
  const std::vector<D3DVECTOR> p = Points(faces->selectedGenVertex->faceFootPrint);
  ASSERT_EQ(p.size(), 4u);
  ExpectVec(p[0], a);
  ExpectVec(p[2], c);

  Prism boxes(1);
  EXPECT_EQ(boxes->RVSelectFirstGenPlane(), 1);
  EXPECT_EQ(boxes->RVSelectFirstFaceBox(&box), 0);
  boxes->RVSetEdgeDetectType(0);
  EXPECT_EQ(boxes->RVUpdateVertexDependencies(), 0);
}

TEST(ShapeFootprints, HitFlags) {
  Prism s;
  s.Instruct(RVI_EXTRUDE, 1);
  ASSERT_EQ(s->RVGenerate(), 1);
  EXPECT_EQ(s->RVSetSeedFaceHit(), 1);
  EXPECT_EQ(s->RVIsSeedFaceHit(), 1);
  EXPECT_EQ(s->RVSetGenFaceHit(), 1);  // the last plane is current
  s->RVSelectGenVertexByNumber(2);
  EXPECT_EQ(s->RVSetSelectedHitFace(), 1);
  EXPECT_EQ(s->RVSelectHitFaceByNumber(2), 0);
  EXPECT_EQ(s->RVSelectHitFaceByNumber(0), 0);
  s->RVSelectFirstGenPlane();
  ASSERT_EQ(s->RVSelectHitFaceByNumber(1), 1);
  EXPECT_EQ(s->currentPlane, s->genPlanes->next);
  EXPECT_EQ(s->RVIsSelectedHitFace(), 1);
  EXPECT_EQ(s->RVIsGenFaceHit(), 1);

  EXPECT_EQ(s->RVClearHitFaces(), 1);
  EXPECT_EQ(s->RVIsSeedFaceHit(), 0);
  EXPECT_EQ(s->RVIsGenFaceHit(), 0);
  EXPECT_EQ(s->RVIsSelectedHitFace(), 0);
  EXPECT_EQ(s->RVSelectHitFaceByNumber(1), 0);

  Shape none;
  EXPECT_EQ(none->RVSetSeedFaceHit(), 0);
  EXPECT_EQ(none->RVIsSeedFaceHit(), 0);
  EXPECT_EQ(none->RVSetGenFaceHit(), 0);
  EXPECT_EQ(none->RVSetSelectedHitFace(), 0);
}

TEST(ShapeFootprints, RigidChanges) {
  Prism s;
  ASSERT_EQ(s->RVInvertResize(2), 1);
  D3DVECTOR p;
  s->RVGetSeedVertexByNumber(2, &p);
  ExpectVec(p, {-2, 2, 0});
  ExpectVec(s->seedPlane->corner[1], {-2, 2, 0});
  s->RVSelectFirstGenPlane();
  ExpectVec(GenVertex(s.v, 2), {-2, 2, 4});
  ExpectVec(s->genPlanes->normal, {0, 0, 1});  // normals stay

  ASSERT_EQ(s->RVRotateHorizontal(1.5707964f), 1);  // about +y: +z goes to +x
  s->RVSelectFirstGenPlane();
  ExpectVec(GenVertex(s.v, 0), {4, 0, 0});
  EXPECT_EQ(s->selectedSeedVertex, s->seedPlane->firstVertex->nextVertex->nextVertex->nextVertex);
  D3DVECTOR by = {1, 2, 3};
  ASSERT_EQ(s->RVTranslate(&by), 1);
  ExpectVec(GenVertex(s.v, 0), {5, 2, 3});
  ASSERT_EQ(s->RVRoll(0), 1);
  ASSERT_EQ(s->RVElevate(0), 1);
  ExpectVec(GenVertex(s.v, 0), {5, 2, 3});

  Shape none;
  EXPECT_EQ(none->RVTranslate(&by), 0);
  EXPECT_EQ(none->RVInvertResize(2), 0);
}

TEST(ShapeFootprints, IntegrityLine) {
  Shape s(kUnitSquare);
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  char message[RU_MAX_PATH + 1] = "";
  EXPECT_EQ(s->RVCheckIntegrity(message, log), 1);
  std::rewind(log);
  char text[64] = "";
  ASSERT_NE(std::fgets(text, sizeof text, log), nullptr);
  EXPECT_STREQ(text, "  Extruder: footprint.");
  EXPECT_STREQ(message, "");
  std::fclose(log);
}
