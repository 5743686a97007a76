#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "corekit/ravbuilder.h"
#include "ravshapes.h"

namespace {

void ExpectNear(const D3DVECTOR& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5);
  EXPECT_NEAR(v.y, y, 1e-5);
  EXPECT_NEAR(v.z, z, 1e-5);
}

TEST(RAVBuilder, EmptyMeshFailsWhereItNeedsFacesAndBoxModeStillMovesTheBox) {
  Builder mesh;
  CRAVBaseTriangle* t = nullptr;
  int32_t n = -1;
  EXPECT_EQ(mesh.VBGetFirstTriangle(&t), 0);
  EXPECT_EQ(mesh.VBGetCurrentTriangle(&t), 0);
  EXPECT_EQ(mesh.VBUpdateTrigVertCount(), 1);
  EXPECT_EQ(mesh.VBGetNumTriangles(&n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(mesh.VBGetNumVertices(&n), 0);
  EXPECT_EQ(mesh.VBUpdateSizingBox(), 0);
  EXPECT_EQ(mesh.VBCenterObject(), 0);
  EXPECT_EQ(mesh.VBClearHitFaces(), 0);
  EXPECT_EQ(mesh.VBResetVertices(), 0);
  EXPECT_EQ(mesh.VBCreateFaceFootPrints(), 0);
  EXPECT_EQ(mesh.VBSetFaceHit(), 0);
  EXPECT_EQ(mesh.VBRunOptimise(), 0);
  D3DVECTOR v = {1, 2, 3};
  EXPECT_EQ(mesh.VBTranslate(&v), 1);
  EXPECT_EQ(mesh.VBRoll(1.0), 1);
  mesh.VBSetEdgeDetectType(0);
  EXPECT_EQ(mesh.VBTranslate(&v), 0);
  EXPECT_EQ(mesh.VBRoll(1.0), 0);
  EXPECT_EQ(mesh.VBUpdateEnclosingBox(), 0);
}

TEST(RAVBuilder, WalkStopsOnTheLastFaceAndCountsFollowAdds) {
  Builder mesh;
  AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  AddFace(mesh, {0, 0, 1}, {0, 1, 1}, {1, 0, 1});
  int32_t n = 0;
  ASSERT_EQ(mesh.VBGetNumTriangles(&n), 1);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(mesh.VBGetNumVertices(&n), 1);
  EXPECT_EQ(n, 6);
  std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
  ASSERT_EQ(faces.size(), 2u);
  CRAVBaseTriangle* t = nullptr;
  EXPECT_EQ(mesh.VBGetNextTriangle(&t), 0);
  ASSERT_EQ(mesh.VBGetCurrentTriangle(&t), 1);
  EXPECT_EQ(t, faces[1]);
  // The normal is (A - B) x (C - B), normalised.
  ExpectNear(faces[0]->normal, 0, 0, 1);
}

TEST(RAVBuilder, CollinearFaceIsAddedWithoutANormal) {
  Builder mesh;
  EXPECT_EQ(AddFace(mesh, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 1);
  CRAVBaseTriangle* t = nullptr;
  ASSERT_EQ(mesh.VBGetFirstTriangle(&t), 1);
  t->normal = {7, 7, 7};
  EXPECT_EQ(mesh.VBUpdateNormal(t), 0);
  ExpectNear(t->normal, 7, 7, 7);
}

TEST(RAVBuilder, AddedFaceOwnsACopyOfTheSurface) {
  Builder mesh;
  CRAVBaseTriangle tmpl;
  tmpl.VTInitialise();
  ASSERT_EQ(tmpl.VTGetMemory(), 1);
  EXPECT_EQ(tmpl.VTGetMemory(), 0);  // it has one already
  tmpl.surface->CTSetSource("wall.bmp");
  tmpl.vertex[RAV_B] = {0, 1, 0};
  tmpl.vertex[RAV_C] = {1, 0, 0};
  tmpl.vertexId[RAV_C] = 9;
  tmpl.colour = 0x123456;
  ASSERT_EQ(mesh.VBAddCopyTriangle(&tmpl), 1);
  tmpl.surface->CTSetSource("other.bmp");
  EXPECT_EQ(tmpl.VTReset(), 1);

  CRAVBaseTriangle* t = nullptr;
  ASSERT_EQ(mesh.VBGetFirstTriangle(&t), 1);
  ASSERT_NE(t->surface, tmpl.surface);
  char source[RU_MAX_PATH + 1];
  t->surface->CTGetSource(source);
  EXPECT_STREQ(source, "wall.bmp");
  EXPECT_EQ(t->vertexId[RAV_C], 9);
  EXPECT_EQ(t->colour, 0x123456);
  // The reset template is back to its defaults.
  tmpl.surface->CTGetSource(source);
  EXPECT_STREQ(source, "");
  EXPECT_EQ(tmpl.vertexId[RAV_C], -1);
  EXPECT_EQ(tmpl.colour, 0xFFFFFF);
}

// Faces whose surfaces are alike show one record of the mesh, not a record each; a change to one
// face alone gives that face a record of its own and leaves the faces it shared with as they were.
TEST(RAVBuilder, AlikeSurfacesShareOneRecordUntilAFaceChangesAlone) {
  Builder mesh;
  CRAVBaseTriangle tmpl;
  tmpl.VTInitialise();
  tmpl.VTGetMemory();
  const std::vector<std::string> sources = {"wall.bmp", "wall.bmp", "brick.bmp", "wall.bmp", "wall.bmp"};
  for (const std::string& source : sources) {
    tmpl.surface->CTSetSource(source.c_str());
    ASSERT_EQ(mesh.VBAddCopyTriangle(&tmpl), 1);
  }
  std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
  EXPECT_EQ(faces[0]->surface, faces[1]->surface);
  EXPECT_EQ(faces[0]->surface, faces[3]->surface);
  EXPECT_NE(faces[0]->surface, faces[2]->surface);

  CRCompText* own = faces[1]->VTOwnSurface();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own, faces[1]->surface);
  EXPECT_NE(own, faces[0]->surface);
  own->CTSetSource("own.bmp");
  CRCompText stone;
  stone.CTInitialise();
  stone.CTSetSource("stone.bmp");
  ASSERT_EQ(faces[3]->VTCopyFrom(&stone), 1);
  ASSERT_EQ(faces[4]->VTReset(), 1);
  std::vector<std::string> now;
  for (const CRAVBaseTriangle* t : faces) now.push_back(Source(t));
  EXPECT_EQ(now, (std::vector<std::string>{"wall.bmp", "own.bmp", "brick.bmp", "stone.bmp", ""}));
  // Taking a face's own record again changes nothing; the mesh ends its faces' own records.
  EXPECT_EQ(faces[1]->VTOwnSurface(), own);
}

TEST(RAVBuilder, SelectsTheNthHitFace) {
  Builder mesh;
  for (int i = 0; i < 4; ++i) AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
  faces[1]->hit = faces[3]->hit = 1;
  CRAVBaseTriangle* t = nullptr;
  ASSERT_EQ(mesh.VBSelectHitFaceByNumber(2), 1);
  ASSERT_EQ(mesh.VBGetCurrentTriangle(&t), 1);
  EXPECT_EQ(t, faces[3]);
  faces[3]->hit = 0;
  EXPECT_EQ(mesh.VBSelectHitFaceByNumber(2), 0);
  // Hitting goes to the current face; clearing clears all.
  mesh.VBGetFirstTriangle(&t);
  EXPECT_EQ(mesh.VBSetFaceHit(), 1);
  EXPECT_EQ(faces[0]->hit, 1);
  EXPECT_EQ(mesh.VBClearHitFaces(), 1);
  EXPECT_EQ(faces[0]->hit + faces[1]->hit, 0);
}

TEST(RAVBuilder, InvertResizeMinusOneTurnsHalfAboutX) {
  Builder mesh;
  AddFace(mesh, {1, 2, 3}, {0, 1, 0}, {1, 0, 0});
  ASSERT_EQ(mesh.VBUpdateSizingBox(), 1);
  EXPECT_EQ(mesh.VBInvertResize(-1.0f), 1);
  CRAVBaseTriangle* t = nullptr;
  mesh.VBGetFirstTriangle(&t);
  ExpectNear(t->vertex[RAV_A], 1, -2, -3);
  D3DRMBOX* box = nullptr;
  ASSERT_EQ(mesh.VBGetSizingBox(&box), 1);
  ExpectNear(box->max, 1, -2, -3);  // scaled and mirrored, not sorted again
}

TEST(RAVBuilder, CentringMovesTheModelButKeepsTheOldSizingBox) {
  Builder mesh;
  AddFace(mesh, {2, 2, 2}, {4, 6, 2}, {2, 2, 8});
  ASSERT_EQ(mesh.VBCenterObject(), 1);
  CRAVBaseTriangle* t = nullptr;
  mesh.VBGetFirstTriangle(&t);
  ExpectNear(t->vertex[RAV_A], -1, -2, -3);
  D3DRMBOX* box = nullptr;
  ASSERT_EQ(mesh.VBGetSizingBox(&box), 1);
  ExpectNear(box->min, 2, 2, 2);
}

TEST(RAVBuilder, BoxModeTurnsTheEnclosingBoxAndSortsItAgain) {
  Builder mesh;
  AddFace(mesh, {1, 0, 0}, {0, 2, 0}, {0, 0, 3});
  D3DRMBOX* box = nullptr;
  EXPECT_EQ(mesh.VBGetEnclosingBox(&box), 0);
  mesh.VBUpdateSizingBox();
  mesh.VBPresetEnclosingBox();
  ASSERT_EQ(mesh.VBRoll(std::acos(-1.0) / 2), 1);
  ASSERT_EQ(mesh.VBGetEnclosingBox(&box), 1);
  ExpectNear(box->max, -2, 1, 3);  // max (1, 2, 3) turned a quarter about +z
  ASSERT_EQ(mesh.VBUpdateEnclosingBox(), 1);
  ExpectNear(box->min, -2, 0, 0);
  ExpectNear(box->max, 0, 1, 3);
  // The faces themselves are not touched in box mode.
  CRAVBaseTriangle* t = nullptr;
  mesh.VBGetFirstTriangle(&t);
  ExpectNear(t->placed[RAV_A], 0, 0, 0);

  CRFootPrint fp;
  fp.FPInitialise();
  ASSERT_EQ(mesh.VBFootPrintFromEnclosingBox(&fp), 1);
  EXPECT_EQ(fp.vertexCount, 4);
  EXPECT_EQ(mesh.VBFootPrintFromEnclosingBox(nullptr), 0);
}

TEST(RAVBuilder, FaceModePlacesCornersAndGivesEachFaceACollisionBox) {
  Builder mesh;
  AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  AddFace(mesh, {0, 0, 0}, {0, 0, 2}, {2, 0, 0});
  mesh.VBSetEdgeDetectType(0);
  ASSERT_EQ(mesh.VBResetVertices(), 1);
  const D3DVECTOR move = {10, 0, 0};
  ASSERT_EQ(mesh.VBTranslate(&move), 1);
  ASSERT_EQ(mesh.VBUpdateEnclosingBox(), 1);
  D3DRMBOX* box = nullptr;
  ASSERT_EQ(mesh.VBGetEnclosingBox(&box), 1);
  ExpectNear(box->min, 10, 0, 0);
  ExpectNear(box->max, 12, 1, 2);

  D3DRMBOX* hit = nullptr;
  EXPECT_EQ(mesh.VBGetFirstCollisionBox(&hit), 0);  // no face footprints yet
  ASSERT_EQ(mesh.VBCreateFaceFootPrints(), 1);
  ASSERT_EQ(mesh.VBGetFirstCollisionBox(&hit), 1);
  ExpectNear(hit->max, 11, 1, 0);
  ASSERT_EQ(mesh.VBGetNextCollisionBox(&hit), 1);
  ExpectNear(hit->max, 12, 0, 2);
  EXPECT_EQ(mesh.VBGetNextCollisionBox(&hit), 0);
  // Making them again replaces the old footprints.
  EXPECT_EQ(mesh.VBCreateFaceFootPrints(), 1);
}

}  // namespace
