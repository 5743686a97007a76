#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "corekit/genlist.h"
#include "corekit/ravbuilder.h"
#include "ravshapes.h"

namespace {

struct List : CRGenList {
  List() { GLInitialise(); }
  explicit List(const std::vector<CRAVBaseTriangle*>& faces) : List() {
    for (CRAVBaseTriangle* t : faces) GLAdd(t, nullptr);
  }
  std::vector<int32_t> Ids() {
    std::vector<int32_t> out;
    void* o = nullptr;
    for (int r = GLSelectFirstObject(&o, nullptr); r; r = GLSelectNextObject(&o, nullptr))
      out.push_back(RAVRingId(o));
    return out;
  }
};

std::vector<int32_t> Sorted(const CRAVBaseTriangle* t) {
  std::vector<int32_t> ids(t->vertexId, t->vertexId + 3);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Ids 1 to 4 at the corners of the unit square, two faces over its diagonal 1-3, both facing -z;
// and a face outside the patch that shares vertex 2.
void Square(CRAVBuilder& mesh) {
  const D3DVECTOR p1 = {0, 0, 0}, p2 = {1, 0, 0}, p3 = {1, 1, 0}, p4 = {0, 1, 0};
  AddFace(mesh, p1, p2, p3, 1, 2, 3);
  AddFace(mesh, p1, p3, p4, 1, 3, 4);
  AddFace(mesh, p2, {2, 0, 0}, {2, 1, 0}, 2, 5, 6);
}

TEST(MeshPatch, TwoFacesGiveTheirOutlineAndARefillWoundTheSameWay) {
  Builder mesh;
  Square(mesh);
  std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
  faces[0]->colour = 0x111111;
  faces[1]->colour = 0x222222;
  List patch({faces[0], faces[1]});
  List ring;
  ASSERT_EQ(mesh.VBCreatePolygonVertexList(&ring, &patch), 1);
  EXPECT_EQ(ring.Ids(), (std::vector<int32_t>{2, 1, 4, 3}));

  ASSERT_EQ(mesh.VBReplacePolygonTriangles(&ring, &patch), 1);
  faces = Walk(mesh);
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(Sorted(faces[0]), (std::vector<int32_t>{2, 5, 6}));  // outside the patch: kept
  EXPECT_EQ(Sorted(faces[1]), (std::vector<int32_t>{1, 2, 4}));
  EXPECT_EQ(Sorted(faces[2]), (std::vector<int32_t>{2, 3, 4}));
  for (CRAVBaseTriangle* t : {faces[1], faces[2]}) {
    EXPECT_EQ(t->vertexId[RAV_A], 2);
    EXPECT_FLOAT_EQ(t->normal.z, -1.0f);
  }
  EXPECT_EQ(faces[1]->colour, 0x222222);  // of the first patch face carrying 4
  EXPECT_EQ(faces[2]->colour, 0x111111);  // and 3
  int32_t n = 0;
  mesh.VBGetNumTriangles(&n);
  EXPECT_EQ(n, 3);
}

TEST(MeshPatch, OneFaceIsReplacedByTheSameFace) {
  Builder mesh;
  AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 7, 8, 9);
  CRAVBaseTriangle* old = Walk(mesh)[0];
  List patch({old});
  List ring;
  ASSERT_EQ(mesh.VBCreatePolygonVertexList(&ring, &patch), 1);
  EXPECT_EQ(ring.Ids(), (std::vector<int32_t>{7, 8, 9}));
  List twice({old, old});  // named twice, deleted once
  ASSERT_EQ(mesh.VBReplacePolygonTriangles(&ring, &twice), 1);
  std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0]->vertexId[RAV_B], 8);
  EXPECT_EQ(faces[0]->vertex[RAV_B].y, 1.0f);
  EXPECT_FLOAT_EQ(faces[0]->normal.z, 1.0f);
}

TEST(MeshPatch, NoOutlineOrFanWhereThereIsNone) {
  // A torus whose every vertex six faces share has no outline.
  Builder torus;
  const int n = 4;
  auto at = [](int i, int j) {
    const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / n;
    return D3DVECTOR{static_cast<float>((3 + std::cos(v)) * std::cos(u)),
                     static_cast<float>(std::sin(v)),
                     static_cast<float>((3 + std::cos(v)) * std::sin(u))};
  };
  auto id = [](int i, int j) { return (j % n) * n + (i % n); };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      AddFace(torus, at(i, j), at(i + 1, j), at(i + 1, j + 1), id(i, j), id(i + 1, j),
              id(i + 1, j + 1));
      AddFace(torus, at(i, j), at(i + 1, j + 1), at(i, j + 1), id(i, j), id(i + 1, j + 1),
              id(i, j + 1));
    }
  }
  List all(Walk(torus));
  List ring;
  EXPECT_EQ(torus.VBCreatePolygonVertexList(&ring, &all), 0);

  Builder mesh;
  Square(mesh);
  List empty;
  List two;
  two.GLAdd(RAVRingObject(1), nullptr);
  two.GLAdd(RAVRingObject(2), nullptr);
  List patch({Walk(mesh)[0]});
  EXPECT_EQ(mesh.VBCreatePolygonVertexList(&ring, &empty), 0);
  EXPECT_EQ(mesh.VBReplacePolygonTriangles(&two, &patch), 0);
  EXPECT_EQ(mesh.VBFlattenTriangles(&empty), 0);
  EXPECT_EQ(mesh.VBFlattenTriangles(nullptr), 0);
  EXPECT_EQ(Walk(mesh).size(), 3u);
}

TEST(MeshPatch, FlatteningPutsThePatchOnThePlaneThroughItsCentre) {
  const struct {
    const char* what;
    float shift;  // along x and y, so that the centre lies off the normal's line
  } cases[] = {{"centred on the origin", 0}, {"away from the origin", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float s = c.shift;
    Builder mesh;
    // A pyramid over the square -1..1 (ids 1 to 5, 5 the peak), plus one face outside the patch
    // sharing the peak and one corner without an id.
    const D3DVECTOR p1 = {s - 1, s - 1, -1}, p2 = {s + 1, s - 1, -1}, p3 = {s + 1, s + 1, -1},
                    p4 = {s - 1, s + 1, -1}, p5 = {s, s, 1};
    AddFace(mesh, p1, p5, p2, 1, 5, 2);
    AddFace(mesh, p2, p5, p3, 2, 5, 3);
    AddFace(mesh, p3, p5, p4, 3, 5, 4);
    AddFace(mesh, p4, p5, p1, 4, 5, 1);
    AddFace(mesh, p5, {s + 3, s, 3}, {s + 3, s + 1, 3}, 5, -1, -1);
    std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
    faces[0]->vertexId[RAV_A] = -1;  // this corner moves alone
    List patch({faces[0], faces[1], faces[2], faces[3]});
    ASSERT_EQ(mesh.VBFlattenTriangles(&patch), 1);
    // The mean normal is +z and the box centre's height 0: every patch corner lands there, the
    // peak straight above the centre too.
    for (int f = 0; f < 4; ++f)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(faces[f]->vertex[k].z, 0.0f, 1e-5);
    EXPECT_NEAR(faces[0]->vertex[RAV_A].x, s - 1, 1e-5);
    EXPECT_NEAR(faces[0]->vertex[RAV_B].x, s, 1e-5);
    EXPECT_NEAR(faces[4]->vertex[RAV_A].z, 0.0f, 1e-5);  // shares the peak: moved with it
    EXPECT_EQ(faces[4]->vertex[RAV_B].z, 3.0f);           // the id -1 corner elsewhere stays
    EXPECT_EQ(faces[4]->moved, 1);
  }
}

}  // namespace
