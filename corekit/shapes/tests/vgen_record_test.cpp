// The extruded-shape record: lifecycle, plain values, surfaces, seed vertices, instructions and
// the walk over generated planes.
#include <cstring>

#include "vgen_fixture.h"

TEST(ShapeRecord, FreshShapeHasDefaultsAndNoSeed) {
  Shape s;
  int n = 0;
  float f = 0;
  D3DVECTOR p;
  EXPECT_EQ(s->RVGetNumVertices(&n), 0);
  EXPECT_EQ(s->RVGetFirstSeedVertex(&p), 0);
  EXPECT_EQ(s->selectedSeedVertex, nullptr);
  EXPECT_EQ(s->RVGetNormalDirection(&n), 0);
  EXPECT_EQ(s->RVGetVersion(&n), 1);
  EXPECT_EQ(n, 384);
  s->RVGetDeltaTranslation(&f);
  EXPECT_FLOAT_EQ(f, 20.0f);
  s->RVGetDeltaRotation(&f);
  EXPECT_FLOAT_EQ(f, 0.34906584f);
  EXPECT_EQ(s->RVIsEdgeDetectBoxType(), 1);
  EXPECT_EQ(s->RVSetNormalDirection(0), 1);
  EXPECT_EQ(s->RVGetNormalDirection(&n), 1);
  EXPECT_EQ(n, 0);
}

TEST(ShapeRecord, TerminateKeepsPlainValuesAndInitialiseResetsThem) {
  Shape s(kUnitSquare);
  s->RVSetNormalDirection(1);
  s->RVTerminate();
  int n = 0;
  EXPECT_EQ(s->RVGetNormalDirection(&n), 1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(s->seedPlane, nullptr);
  EXPECT_EQ(s->front, nullptr);
  s->RVInitialise();
  EXPECT_EQ(s->RVGetNormalDirection(&n), 0);
  EXPECT_NE(s->front, nullptr);
}

TEST(ShapeRecord, SeedVertexGetsFaceFootprintOnlyForFaceCollisions) {
  for (int type : {0, 1}) {
    Shape s({}, type);
    EXPECT_EQ(s->seedPlane, nullptr);
    s.Add(1, 2);
    ASSERT_NE(s->seedPlane, nullptr);
    EXPECT_NE(s->seedPlane->footPrint, nullptr);
    EXPECT_EQ(s->seedPlane->firstVertex->faceFootPrint != nullptr, type == 0) << type;
  }
}

TEST(ShapeRecord, SeedWalkAndSelection) {
  Shape s(kUnitSquare);
  D3DVECTOR p;
  int n = 0;
  EXPECT_EQ(s->RVGetNumVertices(&n), 1);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(s->RVSelectSeedVertexByNumber(-1), 1);
  s->RVGetSelectedSeedVertex(&p);
  ExpectVec(p, {0, 0, 0});
  EXPECT_EQ(s->RVSelectSeedVertexByNumber(4), 0);
  EXPECT_EQ(s->RVGetSeedVertexByNumber(3, &p), 1);
  ExpectVec(p, {0, 1, 0});
  EXPECT_EQ(s->RVGetNextSeedVertex(&p), 0);  // at the end the selection stays
  EXPECT_EQ(s->RVGetPrevSeedVertex(&p), 1);
  ExpectVec(p, {1, 1, 0});
  EXPECT_EQ(s->RVGetFirstSeedVertex(&p), 1);
  EXPECT_EQ(s->RVGetPrevSeedVertex(&p), 0);

  // Insert after the first, delete the second: the outline is as before.
  D3DVECTOR mid = {0.5f, -1, 0};
  EXPECT_EQ(s->RVInsertAfterSelectedSeedVertex(&mid), 1);
  EXPECT_EQ(s->RVGetNextSeedVertex(&p), 1);
  ExpectVec(p, mid);
  EXPECT_EQ(s->RVDeleteSelectedSeedVertex(), 1);
  EXPECT_EQ(s->RVDeleteSelectedSeedVertex(), 0);  // the selection went with it
  EXPECT_EQ(s->RVInsertAfterSelectedSeedVertex(&mid), 0);
  EXPECT_EQ(s->RVGetLastSeedVertex(&p), 1);
  ExpectVec(p, {0, 1, 0});
  s->RVGetNumVertices(&n);
  EXPECT_EQ(n, 4);
  tagRTessVertex* tess = nullptr;
  EXPECT_EQ(s->RVGetSelectedSeedVertexTessPointer(&tess), 1);
  EXPECT_EQ(tess, &s->seedPlane->firstVertex->nextVertex->nextVertex->nextVertex->attrib->tess);
}

TEST(ShapeRecord, SurfaceTexturesTilingsAndIcons) {
  Shape s;
  s->back->CTSetTiling(2, 5);
  int across = 0, down = 0;
  EXPECT_EQ(s->RVSetBackTiling(3), 1);
  s->back->CTGetTiling(&across, &down);
  EXPECT_EQ(across, 3);
  EXPECT_EQ(down, 5);
  EXPECT_EQ(s->RVSetBackTilingVertical(4), 1);
  EXPECT_EQ(s->RVGetBackTiling(&across), 1);
  EXPECT_EQ(s->RVGetBackTilingVertical(&down), 1);
  EXPECT_EQ(across, 3);
  EXPECT_EQ(down, 4);
  s->RVSetWrapTilingVertical(7);  // each getter reads its own record
  EXPECT_EQ(s->RVGetFrontTilingVertical(&down), 1);
  EXPECT_EQ(down, 1);

  char out[RU_MAX_PATH + 1] = "untouched";
  EXPECT_EQ(s->RVGetFrontPlaneTexture(out), 0);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(s->RVSetFrontPlaneTexture("C:\\tex\\wall.bmp"), 1);
  EXPECT_EQ(s->RVGetFrontPlaneTexture(out), 1);
  EXPECT_STREQ(out, "C:\\tex\\wall.bmp");

  char icon[RU_MAX_ICONINDEX + 1];
  EXPECT_EQ(s->RVGetWrapIconIndex(icon), 0);
  s->RVSetWrapIconIndex("0123456789abcdefXYZ");
  EXPECT_EQ(s->RVGetWrapIconIndex(icon), 1);
  EXPECT_STREQ(icon, "0123456789abcdef");

  // An absent record makes every operation on it fail.
  delete s->wrap;
  s->wrap = nullptr;
  EXPECT_EQ(s->RVSetWrapTiling(2), 0);
  EXPECT_EQ(s->RVGetWrapTiling(&across), 0);
  EXPECT_EQ(s->RVSetWrapSurfaceTexture("a.bmp"), 0);
}

TEST(ShapeRecord, Instructions) {
  Shape s;
  int code = 0, n = 0;
  D3DVECTOR v;
  float m = 0;
  EXPECT_EQ(s->RVGetFirstInstruction(&code, &v, &m), 0);
  EXPECT_EQ(s->RVGetNumInstructs(&n), 0);
  for (int c : {3, 1, 5}) s.Instruct(c, static_cast<float>(c) / 2, {0, 0, 1});
  EXPECT_EQ(s->RVGetFirstInstruction(&code, &v, &m), 1);
  EXPECT_EQ(code, 3);
  EXPECT_FLOAT_EQ(m, 1.5f);
  ExpectVec(v, {0, 0, 1});
  EXPECT_EQ(s->RVDeleteSelectedInstruction(), 1);
  EXPECT_EQ(s->RVDeleteSelectedInstruction(), 0);
  EXPECT_EQ(s->RVGetFirstInstruction(&code, &v, &m), 1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(s->RVGetNextInstruction(&code, &v, &m), 1);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(s->RVGetNextInstruction(&code, &v, &m), 0);
  EXPECT_EQ(s->RVGetNumInstructs(&n), 1);
  EXPECT_EQ(n, 2);
  s->RVDeleteAllInstructions();
  EXPECT_EQ(s->RVGetNumInstructs(&n), 0);
}

TEST(ShapeRecord, SeedFromFootPrintKeepsTheFootprintsSelection) {
  Outline fp({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
  fp->FPSelectFirstEdge();
  fp->FPSelectNextEdgeNoWrap();
  CRVertex* kept = fp->selected;
  Shape s(kUnitSquare);
  EXPECT_EQ(s->RVSeedFromFootPrint(&fp.fp), 1);
  EXPECT_EQ(fp->selected, kept);
  int n = 0;
  s->RVGetNumVertices(&n);
  EXPECT_EQ(n, 3);
  D3DVECTOR p;
  s->RVGetSeedVertexByNumber(2, &p);
  ExpectVec(p, {3, 4, 0});

  Outline empty({}, false);
  EXPECT_EQ(s->RVSeedFromFootPrint(&empty.fp), 0);
  EXPECT_EQ(s->RVGetNumVertices(&n), 0);
}

TEST(ShapeRecord, SeedFootprintFlatOrAsItStands) {
  Shape s({{1, 2}, {3, 2}, {3, 5}});
  Outline fp({}, false);
  EXPECT_EQ(s->RVFootPrintFromSeed(&fp.fp, 1), 1);
  D3DRMBOX* box = nullptr;
  ASSERT_EQ(fp->FPGetBox(&box), 1);
  ExpectVec(box->min, {1, 0, 2});
  ExpectVec(box->max, {3, 0, 5});
  EXPECT_EQ(s->RVFootPrintFromSeed(&fp.fp, 0), 1);
  fp->FPGetBox(&box);
  ExpectVec(box->max, {3, 5, 0});
  EXPECT_EQ(fp->vertexCount, 3);

  Shape none;
  EXPECT_EQ(none->RVFootPrintFromSeed(&fp.fp, 1), 0);
  EXPECT_EQ(none->RVGetSeedFaceBox(&box), 0);
}

TEST(ShapeRecord, GeneratedPlaneWalk) {
  Shape s(kUnitSquare);
  EXPECT_EQ(s->RVSelectFirstGenPlane(), 0);
  EXPECT_EQ(s->RVSelectFirstGenVertex(), 0);
  s.Instruct(RVI_EXTRUDE, 1);
  s.Instruct(RVI_EXTRUDE, 2);
  ASSERT_EQ(s->RVGenerate(), 1);
  EXPECT_EQ(s->RVSelectPrevGenPlane(), 1);  // the last plane was current
  EXPECT_EQ(s->RVSelectPrevGenPlane(), 0);
  EXPECT_EQ(s->currentPlane, s->genPlanes);
  EXPECT_EQ(s->RVSelectFirstGenVertex(), 1);
  EXPECT_EQ(s->RVSelectGenVertexByNumber(-5), 1);
  EXPECT_EQ(s->selectedGenVertex, s->genPlanes->firstVertex);
  D3DVECTOR p;
  EXPECT_EQ(s->RVGetGenVertexByNumber(2, &p), 1);  // the selection stays
  ExpectVec(p, {1, 1, 1});
  EXPECT_EQ(s->selectedGenVertex, s->genPlanes->firstVertex);
  EXPECT_EQ(s->RVSelectGenVertexByNumber(3), 1);
  EXPECT_EQ(s->RVSelectNextGenVertex(), 0);
  EXPECT_EQ(s->RVSelectGenVertexByNumber(4), 0);
  EXPECT_EQ(s->selectedGenVertex, nullptr);
  EXPECT_EQ(s->RVSelectNextGenPlane(), 1);
  EXPECT_EQ(s->RVSelectNextGenPlane(), 0);
  EXPECT_EQ(s->RVSelectGenVertexByNumber(0), 1);
  D3DVECTOR moved = {5, 5, 5};
  EXPECT_EQ(s->RVUpdateSelectedGenVertex(&moved), 1);
  EXPECT_EQ(s->RVGetGenVertexByNumber(0, &p), 1);
  ExpectVec(p, moved);
}
