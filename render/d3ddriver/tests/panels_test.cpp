// Profiled panels: four triangles round an apex, each split m - 1 times, in both drivers.
#include <algorithm>

#include "dxstate.h"
#include "dxtest.h"

namespace dxtest {
namespace {

// across and up are fractions of the outline's length and height, while depth is a distance out of
// its plane: 0.5, 0.5, 0.7 on the outline (0, 3, 4) puts the apex at (0.7, 1.5, 2).
CRCompPanel Profiled(float across, float up, float depth, int multiplier) {
  CRCompPanel panel;
  panel.CPInitialise();
  panel.CPSetEnabled(1);
  panel.CPSetPanelProfile(across, up, depth);
  panel.CPSetTriangleMultiplier(multiplier);
  return panel;
}

TEST(ProfiledPanel, ItHasFourTrianglesTimesTwoToTheSplitsAndItsApexStandsOutTowardsPlusX) {
  Driver d;
  ASSERT_TRUE(d.Open());
  CRCompText red = d.Loaded(d.Texture("red.bmp", kRed, kRed));
  D3DVECTOR outline{0, 3, 4};
  struct Case {
    int multiplier, backFaces, faces;
  };
  // The count is 4 x 2^(multiplier - 1), doubled when back faces are on: multiplier 3 gives 16, or
  // 32 with them.
  for (const Case& c : {Case{1, 1, 8}, {3, 1, 32}, {1, 0, 4}, {3, 0, 16}}) {
    d->VVSetBackFaces(c.backFaces);
    int mesh = -1;
    d.AddFrame(0, 0, 0, &mesh);
    CRCompPanel panel = Profiled(0.5f, 0.5f, 0.7f, c.multiplier);
    ASSERT_EQ(d->VVAddBasePanelVector(mesh, &outline, &red, &panel, 0, nullptr), 1);
    IDirect3DRMMeshBuilder* builder = nullptr;
    ASSERT_TRUE(DXGetMeshBuilder(mesh, &builder));
    EXPECT_EQ(builder->GetFaceCount(), c.faces) << c.multiplier << " " << c.backFaces;
    // Starts below the outline's own x of 0, so a vertex must replace it.
    float most = -1;
    for (int f = 0; f < builder->GetFaceCount(); ++f)
      for (int k = 0; k < 3; ++k) {
        D3DVECTOR p{};
        builder->GetFace(f)->GetVertex(k, &p, nullptr);
        most = std::max(most, p.x);
      }
    EXPECT_FLOAT_EQ(most, 0.7f);  // the apex, at (p2, p1 y, p0 z)
  }
}

TEST(Compare, AFlatProfileShowsAsThePlainPanelInBothDrivers) {
  for (const char* file : {static_cast<const char*>(nullptr), "gldriver.dll"}) {
    SCOPED_TRACE(file ? file : "d3ddriver");
    Driver d(file);
    ASSERT_TRUE(d.Open());
    d.Unlit();
    CRCompText halves = d.Loaded(d.Texture("halves.bmp", kRed, kGreen));
    int mesh = -1;
    d.AddFrame(2, -1.5f, 1, &mesh);
    D3DVECTOR outline{0, 3, 4};  // along +z from z = 1, facing +x
    // Depth 0 keeps the apex in the panel's plane, at (2, 0, 3) in the scene, so the split
    // triangles must together show the texture as one rectangle would.
    CRCompPanel panel = Profiled(0.5f, 0.5f, 0.0f, 2);
    ASSERT_EQ(d->VVAddBasePanelVector(mesh, &outline, &halves, &panel, 0, nullptr), 1);
    d.Look(6, 0, 3, {-1, 0, 0});
    ASSERT_EQ(d.Render(), 1);
    // The panel runs from z = 1 to 5 and its colour changes at z = 3: 1.5 and 2.5 are red, 4.5 is
    // green, and 5.3 is past the end.
    EXPECT_TRUE(Near(d.At(D3DVECTOR{2, 0.5f, 1.5f}), kRed));
    EXPECT_TRUE(Near(d.At(D3DVECTOR{2, -0.5f, 4.5f}), kGreen));
    EXPECT_TRUE(Near(d.At(D3DVECTOR{2, 1.0f, 2.5f}), kRed));
    EXPECT_TRUE(Near(d.At(D3DVECTOR{2, 0, 5.3f}), kClear));
  }
}

}  // namespace
}  // namespace dxtest
