#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corekit/ravbuilder.h"
#include "ravshapes.h"

namespace {

int32_t Count(CRAVBuilder& mesh) { return static_cast<int32_t>(Walk(mesh).size()); }

bool Same(const D3DVECTOR& p, const D3DVECTOR& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

// The progress callback is a plain function: the tests reach their checks through this.
std::function<int(int32_t, int32_t)> g_progress;
int Progress(int32_t done, int32_t total) { return g_progress(done, total); }

// Every face has area and faces the way outward gives; corners with one id share one point.
void ExpectClean(CRAVBuilder& mesh, const std::function<D3DVECTOR(const D3DVECTOR&)>& outward) {
  std::map<int32_t, D3DVECTOR> at;
  for (CRAVBaseTriangle* t : Walk(mesh)) {
    const int32_t* id = t->vertexId;
    ASSERT_TRUE(id[0] != id[1] && id[1] != id[2] && id[0] != id[2]) << "degenerate face";
    D3DVECTOR c = {(t->vertex[0].x + t->vertex[1].x + t->vertex[2].x) / 3,
                   (t->vertex[0].y + t->vertex[1].y + t->vertex[2].y) / 3,
                   (t->vertex[0].z + t->vertex[1].z + t->vertex[2].z) / 3};
    const D3DVECTOR out = outward(c);
    EXPECT_GT(t->normal.x * out.x + t->normal.y * out.y + t->normal.z * out.z, 0)
        << "flipped face";
    for (int k = 0; k < 3; ++k) {
      auto [it, fresh] = at.emplace(id[k], t->vertex[k]);
      EXPECT_TRUE(fresh || Same(it->second, t->vertex[k])) << "vertex " << id[k] << " split";
    }
  }
}

TEST(MeshOptimiser, ReducesAPlaneAndASphereToCleanStorableMeshes) {
  const struct {
    const char* what;
    std::function<void(CRAVBuilder&)> make;
    float ratio;
    std::function<D3DVECTOR(const D3DVECTOR&)> outward;
  } cases[] = {
      {"plane", [](CRAVBuilder& m) { AddGrid(m, 24, 10); }, 5,
       [](const D3DVECTOR&) { return D3DVECTOR{0, 0, 1}; }},
      {"sphere", [](CRAVBuilder& m) { AddSphere(m, 24, 32, 1); }, 8,
       [](const D3DVECTOR& c) { return c; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Builder mesh;
    c.make(mesh);
    const int32_t before = Count(mesh);
    mesh.VBSetOptimisedReductionRatio(c.ratio);
    ASSERT_EQ(mesh.VBRunOptimise(), 1);
    const int32_t after = Count(mesh);
    EXPECT_LT(after, before * 3 / 4);
    EXPECT_GT(after, 0);
    int32_t counted = 0;
    mesh.VBGetNumTriangles(&counted);
    EXPECT_EQ(counted, after);
    ExpectClean(mesh, c.outward);

    auto dir = std::filesystem::temp_directory_path() / ("talvo_opt_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    char name[RU_MAX_PATH + 1];
    std::snprintf(name, sizeof name, "%s/reduced.rav", dir.c_str());
    EXPECT_EQ(mesh.VBStore2RAVFile(name), 1);
    std::filesystem::remove_all(dir);
  }
}

// A frame face whose box has a diagonal of 10 (ratio 5 gives a full threshold of 0.5) and a face
// whose shortest edge A-B is given.
void FrameAndFace(CRAVBuilder& mesh, float edge) {
  AddFace(mesh, {0, 0, 0}, {0, 8, 0}, {6, 0, 0}, 100, 101, 102);
  AddFace(mesh, {1, 1, 0}, {1 + edge, 1, 0}, {1, 3, 0}, 1, 2, 3);
}

TEST(MeshOptimiser, CollapsesEdgesStrictlyShorterThanAGrowingThreshold) {
  const struct {
    int passes;
    float edge;
    int32_t left;
    int calls;  // one a face a pass: tells in which pass the face went
  } cases[] = {
      {1, 0.6f, 2, 2},    {1, 0.5f, 2, 2},    {1, 0.49f, 1, 2},
      {10, 0.049f, 1, 11},  // pass 0 uses 0.05
      {10, 0.051f, 1, 12},  // pass 1 uses 0.1
      {0, 0.01f, 2, 0},     // no passes: untouched, and a success
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.passes << " passes, edge " << c.edge);
    Builder mesh;
    FrameAndFace(mesh, c.edge);
    int calls = 0;
    g_progress = [&](int32_t, int32_t total) {
      EXPECT_EQ(total, (c.passes + 1) * 2);
      ++calls;
      return 1;
    };
    mesh.VBSetMaxRecursion(c.passes);
    mesh.VBSetProgressAccess(Progress);
    EXPECT_EQ(mesh.VBRunOptimise(), 1);
    EXPECT_EQ(Count(mesh), c.left);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST(MeshOptimiser, AFaceSharingAnEdgeWithACollapseIsSkippedThenRemoved) {
  Builder mesh;
  FrameAndFace(mesh, 0.3f);
  AddFace(mesh, {1.3f, 1, 0}, {1, 1, 0}, {1.2f, 0, 0}, 2, 1, 4);  // shares edge 1-2
  AddFace(mesh, {5, 5, 0}, {5, 5.2f, 0}, {4, 4, 0}, -1, -1, -1);  // short, but no shared ids
  const D3DVECTOR centroid = {1.1f, 5.0f / 3, 0};
  int call = 0;
  g_progress = [&](int32_t done, int32_t) {
    EXPECT_EQ(done, call);
    CRAVBaseTriangle* t = nullptr;
    EXPECT_EQ(mesh.VBGetCurrentTriangle(&t), 1);
    if (call == 1) {  // the collapsed face: three corners with one id at its centroid
      EXPECT_EQ(t->collapsed, 1);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t->vertexId[k], 3);
        EXPECT_NEAR(t->vertex[k].y, centroid.y, 1e-6);
      }
    }
    if (call == 2) {  // its neighbour: two corners there, marked moved and not examined
      EXPECT_EQ(t->collapsed, 0);
      EXPECT_EQ(t->moved, 1);
      EXPECT_EQ(t->vertexId[0], 3);
      EXPECT_EQ(t->vertexId[1], 3);
      EXPECT_TRUE(Same(t->vertex[0], t->vertex[1]));
    }
    ++call;
    return 1;
  };
  mesh.VBSetMaxRecursion(1);
  mesh.VBSetProgressAccess(Progress);
  ASSERT_EQ(mesh.VBRunOptimise(), 1);
  // The neighbour had no area left; the face without ids is no shared vertex and stays.
  std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[1]->vertexId[0], -1);
  EXPECT_EQ(faces[0]->moved + faces[1]->moved, 0);
}

TEST(MeshOptimiser, AnAbortOnTheFirstCallRemovesWhatCollapsedAndFails) {
  Builder mesh;
  AddGrid(mesh, 4, 4);
  int calls = 0;
  g_progress = [&](int32_t, int32_t) { return ++calls, 0; };
  mesh.VBSetOptimisedReductionRatio(50);
  mesh.VBSetMaxRecursion(1);
  mesh.VBSetProgressAccess(Progress);
  EXPECT_EQ(mesh.VBRunOptimise(), 0);
  EXPECT_EQ(calls, 1);
  std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
  EXPECT_EQ(faces.size(), 31u);
  for (CRAVBaseTriangle* t : faces) EXPECT_EQ(t->moved, 0);
}

TEST(MeshOptimiser, TakesBackCollapsesThatTurnANeighbourTooFar) {
  // Face F (ids 1 2 3) has a short edge; its centroid lies a distance below corner 3. G (3 4 5)
  // shares corner 3: flat, the collapse folds it over; raised, it turns it by about 53 degrees.
  const struct {
    float raise;
    float angleMax;
    int32_t left;
  } cases[] = {
      {0, 90, 2},   // folded over: taken back whatever the limit
      {2, 90, 1},   // turned, not folded: kept
      {2, 60, 1},
      {2, -1, 2},   // the default limit is 45 degrees
      {2, 30, 2},   // turned further than allowed: taken back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "raise " << c.raise << ", angle " << c.angleMax);
    Builder mesh;
    const D3DVECTOR corner3 = {0.05f, 3, 0};
    AddFace(mesh, {0, 0, 0}, {0.1f, 0, 0}, corner3, 1, 2, 3);
    AddFace(mesh, corner3, {-1, 2, c.raise}, {1, 2, c.raise}, 3, 4, 5);
    mesh.VBSetMaxRecursion(1);
    mesh.VBSetOptimisedAngleMax(c.angleMax);
    ASSERT_EQ(mesh.VBRunOptimise(), 1);
    std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
    ASSERT_EQ(static_cast<int32_t>(faces.size()), c.left);
    if (c.left == 2) EXPECT_TRUE(Same(faces[1]->vertex[0], corner3));
  }
}

TEST(MeshOptimiser, NeverEmptiesAMesh) {
  Builder mesh;
  AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1, 2, 3);
  AddFace(mesh, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, 2, 4, 3);
  mesh.VBSetOptimisedReductionRatio(100);
  ASSERT_EQ(mesh.VBRunOptimise(), 1);
  EXPECT_GE(Count(mesh), 1);
}

}  // namespace
