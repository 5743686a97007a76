// Picking that draws only the frames that may be hit answers exactly as the selection pass over
// every frame does, point by point, on scenes with ties, turns, crowds and the camera inside.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ogstate.h"
#include "scenetest.h"

namespace {

using scenetest::WriteTexture;

constexpr int kSize = 64;

class Pick : public ::testing::Test {
 protected:
  void SetUp() override {
    scenetest::OpenInside(kSize, &view_, &root_);
    red_.CTInitialise();
    red_.CTSetSource(WriteTexture(dir_, "red.bmp", scenetest::kRed, scenetest::kRed).c_str());
    ASSERT_EQ(OGLoadTexture(&red_), 1);
  }
  void TearDown() override { scenetest::CloseInside(view_); }

 public:  // for the scenes' builders
  int Frame(float x, float y, float z, int* mesh) {
    int frame = 0;
    EXPECT_EQ(OGAddFrameAndMeshBuilder(root_, &frame, mesh, x, y, z), 1);
    return frame;
  }
  void Cube(float x, float y, float z, float edge = 1.0f, D3DVECTOR facing = {0, 0, 1}) {
    int mesh = 0;
    const int frame = Frame(x, y, z, &mesh);
    ASSERT_EQ(OGAddUnitCube(mesh, &red_, edge, nullptr), 1);
    D3DVECTOR up{0, 1, 0};
    ASSERT_EQ(OGSetOrientation(frame, &facing, &up), 1);
  }
  void Panel(float x, float y, float z, D3DVECTOR outline, D3DVECTOR facing) {
    int mesh = 0;
    const int frame = Frame(x, y, z, &mesh);
    D3DVECTOR up{0, 1, 0};
    ASSERT_EQ(OGSetOrientation(frame, &facing, &up), 1);
    ASSERT_EQ(OGAddBasePanelVector(mesh, &outline, &red_, nullptr, 0, nullptr), 1);
  }
  // Two triangles of a model, away from the frame's place and each turned into its own plane.
  void Model(float x, float y, float z) {
    int mesh = 0;
    Frame(x, y, z, &mesh);
    OGModelTriangle t[2];
    t[0].corner[0] = {2, 0, 0}, t[0].corner[1] = {3, 0, 0}, t[0].corner[2] = {2, 1, 1};
    t[1].corner[0] = {-1, -1, 0}, t[1].corner[1] = {-1, 1, 0.5f}, t[1].corner[2] = {-2, 0, 1};
    for (OGModelTriangle& m : t) m.texture = &red_;
    ASSERT_EQ(OGAddTrianglesToNode(mesh, t, 2, nullptr, 0.0f), 1);
  }
  void Look(float x, float y, float z, D3DVECTOR direction) {
    D3DVECTOR up{0, 1, 0};
    ASSERT_EQ(OGSetPosition(g_og.cameraFrame, x, y, z), 1);
    ASSERT_EQ(OGSetOrientation(g_og.cameraFrame, &direction, &up), 1);
  }

  HWND view_ = nullptr;
  int root_ = -1;

 protected:
  pktest::TempDir dir_;
  CRCompText red_;
};

TEST_F(Pick, DrawingOnlyTheCandidatesPicksWhatTheWholeSelectionPassPicks) {
  struct Scene {
    std::string name;
    std::function<void(Pick&)> build;
  };
  const Scene scenes[] = {
      {"cubes in a row, two of them in one place",
       [](Pick& p) {
         for (int i = 0; i < 5; ++i) p.Cube(-2.0f + i, 0.3f * i, 4.0f + i);
         p.Cube(0, 0, 6, 2.0f);
         p.Cube(0, 0, 6, 2.0f);
         p.Look(0, 0, 0, {0, 0, 1});
       }},
      {"a grid of panels seen at a slant",
       [](Pick& p) {
         for (int i = 0; i < 36; ++i)
           p.Panel((i % 6) * 1.1f - 3.3f, (i / 6) * 1.1f - 3.3f, 9, {0, 1, 1}, {1, 0, 0});
         p.Look(1.5f, 0.5f, -1, {-0.2f, 0.1f, 1});
       }},
      {"forty cubes along the ray overflow the selection buffer",
       [](Pick& p) {
         for (int i = 0; i < 40; ++i) p.Cube(0, 0, 3.0f + 0.5f * i, 0.25f);
         p.Cube(1.5f, 0, 5);
         p.Look(0, 0, 0, {0, 0, 1});
       }},
      {"the camera inside a cube, others behind it and beside it",
       [](Pick& p) {
         p.Cube(0, 0, 0, 3.0f);
         p.Cube(0, 0, -5);
         p.Cube(2, 1, 4, 1.0f, {1, 0, 1});
         p.Look(0, 0, 0.2f, {0.1f, 0, 1});
       }},
      {"turned model triangles far from the origin, seen from above",
       [](Pick& p) {
         p.Model(500, 300, -800);
         p.Cube(502, 295, -800, 1.5f, {0, 1, 1});
         p.Look(501, 306, -800, {0.01f, -1, 0.02f});
       }},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    OGDestroyScene();
    OGInitScene();
    RECT window{0, 0, kSize, kSize};
    ASSERT_EQ(OGBuildScene(&window, 1.1f, &root_, 0), 1);
    ASSERT_EQ(OGLoadTexture(&red_), 1);
    scene.build(*this);
    int hits = 0;
    for (int y = 0; y < kSize; y += 3)
      for (int x = 0; x < kSize; x += 3) {
        // The narrowed pick first: it compiles the pick lists of its candidates alone.
        int all = -1, narrowed = -1;
        const int near = OGPickFrame(x, y, &narrowed, true);
        const int whole = OGPickFrame(x, y, &all, false);
        ASSERT_EQ(near, whole) << x << ", " << y;
        ASSERT_EQ(narrowed, all) << x << ", " << y;
        hits += whole;
      }
    EXPECT_GT(hits, 0);  // the scene is in view
  }
}

// Many frames behind the clicked point overflow a small selection buffer: the click must still
// pick the nearest frame, as it does when only a few lie behind it.
TEST_F(Pick, ACrowdBehindThePointStillPicksTheNearestFrame) {
  for (const int behind : {1, 24, 40, 200}) {
    SCOPED_TRACE(behind);
    OGDestroyScene();
    OGInitScene();
    RECT window{0, 0, kSize, kSize};
    ASSERT_EQ(OGBuildScene(&window, 1.1f, &root_, 0), 1);
    ASSERT_EQ(OGLoadTexture(&red_), 1);
    int mesh = 0;
    const int nearest = Frame(0, 0, 3, &mesh);
    ASSERT_EQ(OGAddUnitCube(mesh, &red_, 0.25f, nullptr), 1);
    for (int i = 1; i <= behind; ++i) Cube(0, 0, 3.0f + 0.1f * i, 0.25f);
    Look(0, 0, 0, {0, 0, 1});
    for (const bool narrowed : {false, true}) {
      int picked = -1;
      EXPECT_EQ(OGPickFrame(kSize / 2, kSize / 2, &picked, narrowed), 1) << narrowed;
      EXPECT_EQ(picked, nearest) << narrowed;
    }
  }
}

}  // namespace
