#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "corekit/ravbuilder.h"
#include "ravshapes.h"
#include "scratchfolder.h"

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

    const systest::ScratchFolder scratch("talvo_opt");
    const std::filesystem::path& dir = scratch.path();
    char name[RU_MAX_PATH + 1];
    std::snprintf(name, sizeof name, "%s/reduced.rav", dir.c_str());
    EXPECT_EQ(mesh.VBStore2RAVFile(name), 1);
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

// A digest (FNV-1a) of everything a run leaves or shows: its result, the counts, the walk
// position, every face's corners, ids, normal and marks, and what each progress call saw.
struct Digest {
  uint32_t value = 2166136261u;
  void Mix(const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) value = (value ^ static_cast<const unsigned char*>(data)[i]) * 16777619u;
  }
  template <class T>
  void Add(const T& v) {
    Mix(&v, sizeof v);
  }
};

// Meshes whose runs take every way through the optimiser: even and uneven spheres and planes,
// long thin faces, corners without ids and one id at two points.
void Jitter(CRAVBuilder& mesh, uint32_t seed, float amount, bool dropIds) {
  uint32_t state = seed;
  auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
  std::map<int32_t, D3DVECTOR> moved;
  for (CRAVBaseTriangle* t : Walk(mesh)) {
    for (int k = 0; k < 3; ++k) {
      auto [it, fresh] = moved.try_emplace(t->vertexId[k]);
      if (fresh) {
        const float d[3] = {static_cast<float>(next() % 2001) / 1000.0f - 1.0f,
                            static_cast<float>(next() % 2001) / 1000.0f - 1.0f,
                            static_cast<float>(next() % 2001) / 1000.0f - 1.0f};
        it->second = {t->vertex[k].x + amount * d[0], t->vertex[k].y + amount * d[1],
                      t->vertex[k].z + amount * d[2]};
      }
      // Now and then a corner keeps its own point or loses its id.
      const uint32_t r = next() % 53;
      if (!(dropIds && r == 0)) t->vertex[k] = it->second;
      if (dropIds && r == 1) t->vertexId[k] = -1;
    }
  }
}

// The run takes the sizing box of the faces it began with, bit for bit as VBUpdateSizingBox grows
// it corner by corner: a side stays at the first of equal coordinates (0 and -0), never moves to
// one that is not a number, and stays one that is not a number where the first corner has it.
TEST(MeshOptimiser, TakesTheSizingBoxAsGrowingItCornerByCornerWould) {
  const float pool[] = {NAN, 0.0f, -0.0f, 1, -1, 2.5f, INFINITY, -INFINITY, 0.25f};
  uint32_t seed = 7;
  const auto next = [&seed, &pool] {
    seed = seed * 1664525u + 1013904223u;
    return pool[(seed >> 16) % std::size(pool)];
  };
  for (int faces = 1; faces <= 9; ++faces) {
    for (int trial = 0; trial < 40; ++trial) {
      Builder run, grown;
      for (int f = 0; f < faces; ++f) {
        D3DVECTOR c[3];
        for (D3DVECTOR& v : c) v = {next(), next(), next()};
        AddFace(run, c[0], c[1], c[2]);
        AddFace(grown, c[0], c[1], c[2]);
      }
      run.VBSetMaxRecursion(1);
      run.VBRunOptimise();
      grown.VBUpdateSizingBox();
      D3DRMBOX *got = nullptr, *want = nullptr;
      ASSERT_TRUE(run.VBGetSizingBox(&got) && grown.VBGetSizingBox(&want));
      EXPECT_EQ(std::memcmp(got, want, sizeof(D3DRMBOX)), 0) << faces << " faces, trial " << trial;
    }
  }
}

TEST(MeshOptimiser, KeepsItsResultsOnATableOfMeshesAndSettings) {
  const struct {
    const char* what;
    std::function<void(CRAVBuilder&)> make;
    uint32_t digest;
  } meshes[] = {
      {"sphere", [](CRAVBuilder& m) { AddSphere(m, 20, 28, 1); }, 4285951583u},
      {"uneven sphere",
       [](CRAVBuilder& m) {
         AddSphere(m, 22, 30, 2);
         Jitter(m, 7, 0.08f, false);
       },
       1578907761u},
      {"uneven plane",
       [](CRAVBuilder& m) {
         AddGrid(m, 26, 10);
         Jitter(m, 11, 0.15f, false);
       },
       1473118448u},
      {"strips",
       [](CRAVBuilder& m) {
         for (int s = 0; s < 6; ++s) {
           AddSphere(m, 40, 4, 0.3f + 0.1f * s);
           Jitter(m, 13 + s, 0.01f, false);
         }
       },
       1712941616u},
      {"loose ids",
       [](CRAVBuilder& m) {
         AddSphere(m, 18, 24, 1);
         AddGrid(m, 12, 3);
         Jitter(m, 17, 0.05f, true);
       },
       3297185470u},
  };
  const float ratios[] = {1.5f, 5, 12};
  const int passes[] = {1, 4, 10};
  const float angles[] = {-1, 20, 120};
  // No progress; progress that lets the run go on; progress that stops it halfway.
  const int progresses[] = {0, 1, 2};
  for (const auto& m : meshes) {
    SCOPED_TRACE(m.what);
    Digest digest;
    for (float ratio : ratios)
      for (int n : passes)
        for (float angle : angles)
          for (int progress : progresses) {
            Builder mesh;
            m.make(mesh);
            const int32_t faces = Count(mesh);
            mesh.VBSetOptimisedReductionRatio(ratio);
            mesh.VBSetMaxRecursion(n);
            mesh.VBSetOptimisedAngleMax(angle);
            int32_t calls = 0;
            g_progress = [&](int32_t done, int32_t total) {
              digest.Add(done);
              digest.Add(total);
              CRAVBaseTriangle* t = nullptr;
              if (mesh.VBGetCurrentTriangle(&t)) {
                digest.Add(t->vertex);
                digest.Add(t->vertexId);
                digest.Add(t->moved);
                digest.Add(t->collapsed);
              }
              return progress == 2 && ++calls > faces * n / 2 ? 0 : 1;
            };
            if (progress) mesh.VBSetProgressAccess(Progress);
            digest.Add(mesh.VBRunOptimise());
            int32_t count = 0;
            mesh.VBGetNumTriangles(&count);
            digest.Add(count);
            mesh.VBGetNumVertices(&count);
            digest.Add(count);
            CRAVBaseTriangle* current = nullptr;
            digest.Add(mesh.VBGetCurrentTriangle(&current) ? current->vertex[0] : D3DVECTOR{});
            for (CRAVBaseTriangle* t : Walk(mesh)) {
              digest.Add(t->vertex);
              digest.Add(t->vertexId);
              digest.Add(t->normal);
              digest.Add(t->moved);
              digest.Add(t->collapsed);
            }
          }
    EXPECT_EQ(digest.value, m.digest);
  }
}

}  // namespace
