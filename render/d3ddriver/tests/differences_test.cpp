// The documented differences between the two drivers, each seen on both sides in the same scene,
// and this driver's side of them in its own state.
#include <cmath>
#include <functional>
#include <vector>

#include "dxstate.h"
#include "dxtest.h"

namespace dxtest {
namespace {

constexpr float kPi = 3.14159265f;

// Lights and fog: scene light, ambient light (0: not dynamic) and fog (start, clip; 0: off).
void Ambience(Driver& d, bool sceneDynamic, uint32_t ambientColour, float fogStart = 0,
              float fogClip = 0) {
  CRLight scene, ambient;
  scene.LHInitialise();
  ambient.LHInitialise();
  scene.LHSetDynamicLight(sceneDynamic);
  ambient.LHSetDynamicLight(ambientColour != 0);
  ambient.LHSetLightColor(ambientColour);
  CRFog fog;
  fog.FGInitialise();
  fog.FGSetBackgroundColor(0x661A1A);  // the scene's own background, 0.1, 0.1, 0.4
  fog.FGSetFogEnabled(fogClip > 0);
  fog.FGSetFogStartDistance(fogStart);
  fog.FGSetClipDistanceWithFog(fogClip);
  fog.FGSetFogColor(0x0000FF);  // red, as the record holds colours
  ASSERT_EQ(d->VVSetAmbience(&scene, &ambient, &fog, 0), 1);
}

// A cube of the edge round the point, in one colour.
void Cube(Driver& d, D3DVECTOR at, float edge, uint32_t colour) {
  CRCompText t = d.Loaded(d.Texture("cube.bmp", colour, colour));
  int mesh = -1;
  d.AddFrame(at.x, at.y, at.z, &mesh);
  ASSERT_EQ(d->VVAddUnitCube(mesh, &t, edge, nullptr), 1);
}

void Sky(Driver& d) {
  CRCompText sky;
  sky.CTInitialise();
  sky.CTSetSource(d.Texture("sky.bmp", kYellow, kYellow).c_str());
  ASSERT_EQ(d->VVSetSkyTexture(&sky), 1) << d.Comment();
}

// A lamp item at (0, 0, 5) looking along +z with a spot of luminosity 40, and small white faces
// 5 ahead of it at the given angles off its axis; the red of each face, and the lamp's mesh id.
// The lamp's frame is oriented once its light exists, or before, as the world engine may do.
std::vector<int> SpotRow(Driver& d, const std::vector<float>& degrees, int* lampMesh = nullptr,
                         bool orientFirst = false) {
  Ambience(d, true, 0);
  CRCompText white = d.Loaded(d.Texture("white.bmp", 0xFFFFFF, 0xFFFFFF));
  auto across = [](float deg) { return 5 * std::tan(deg * kPi / 180); };
  int mesh = -1;
  for (float deg : degrees) {
    d.AddFrame(across(deg), 0, 10.05f, &mesh);
    EXPECT_EQ(d->VVAddUnitCube(mesh, &white, 0.1f, nullptr), 1);
  }
  CRLight lamp;
  lamp.LHInitialise();
  lamp.LHSetDynamicLight(1);
  lamp.LHSetLightItemVisible(1);
  lamp.LHSetLuminosity(40);
  lamp.LHSetLightColor(0xFFFFFF);
  const int frame = d.AddFrame(0, 0, 5, &mesh);
  D3DVECTOR forward{0, 0, 1}, up{0, 1, 0};
  if (orientFirst) EXPECT_EQ(d->VVSetOrientation(frame, &forward, &up), 1);
  EXPECT_EQ(d->VVAddUnitCube(mesh, &white, 0.01f, &lamp), 1);
  if (!orientFirst) EXPECT_EQ(d->VVSetOrientation(frame, &forward, &up), 1);
  if (lampMesh) *lampMesh = mesh;
  EXPECT_EQ(d.Render(), 1);
  std::vector<int> red;
  for (float deg : degrees) red.push_back(int(d.At(D3DVECTOR{across(deg), 0, 10}) >> 16));
  return red;
}

uint32_t Centre(Driver& d) {
  EXPECT_EQ(d.Render(), 1);
  return d.At(Pixel{d.width / 2, d.height / 2});
}

TEST(Differences, EachShowsAsDocumentedOnBothSides) {
  struct Case {
    const char* what;
    std::function<uint32_t(Driver&)> observe;
    uint32_t direct3d, opengl;
    bool colour;  // compared as colours, else as numbers within the tolerance
    int tolerance = 0;
  };
  const Case cases[] = {
      // gldriver's ambient is the root of c / 255, but it goes into both the light model's and
      // the material's ambient, whose product shows: both pictures are alike.
      {"an ambient light of 0x40 gives c / 255 here, its root twice over in gldriver",
       [](Driver& d) {
         Ambience(d, true, 0x404040);
         Cube(d, {0, 0, 4}, 2, 0xFFFFFF);
         return Centre(d) >> 16;
       },
       64, 64, false, 3},
      {"with fog from 30 to 40 a face at 50 lies within the back distance 60 here, beyond 40 there",
       [](Driver& d) {
         Ambience(d, false, 0, 30, 40);
         Cube(d, {0, 0, 55}, 10, 0xFFFFFF);
         return Centre(d);
       },
       kRed, kClear, true},
      {"from inside a cube with back faces on: its mirrored faces here, nothing in gldriver",
       [](Driver& d) {
         Ambience(d, false, 0);
         d->VVSetBackFaces(1);
         Cube(d, {0, 0, 0}, 2, kRed);
         return Centre(d);
       },
       kRed, kClear, true},
      {"the sky in map view: drawn here, left out in gldriver",
       [](Driver& d) {
         Ambience(d, false, 0);
         Sky(d);
         d->VVSetMapView(1);
         d.Look(0, 0, 0, {0, 0, 1});
         return Centre(d);
       },
       kYellow, kClear, true},
      // Lit per vertex: small faces. At 17.5 degrees off the axis: 0.5 (half-way from the
      // umbra's 15 to the penumbra's 20) x cos 17.5 here; cos^3 of the spot x cos 17.5 there.
      {"a spot of luminosity 40: umbra 30 and penumbra 40 degrees here, a cutoff of 20 and "
       "exponent 3 in gldriver",
       [](Driver& d) { return uint32_t(SpotRow(d, {17.5f})[0]); },
       122, 211, false, 12},
      {"beyond 20 degrees off its axis neither driver's spot lights",
       [](Driver& d) { return uint32_t(SpotRow(d, {21})[0]); },
       0, 0, false, 0},
      {"a point that shows only the sky picks the sky's frame here, nothing in gldriver",
       [](Driver& d) {
         Ambience(d, false, 0);
         Sky(d);
         d.Render();
         int picked = -1;
         const int hit = d->VVGetFirstFrameFromXY(d.width / 2, d.height / 2, &picked);
         d->VVCloseFrameFromXY();
         return uint32_t(hit);
       },
       1, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* file : {static_cast<const char*>(nullptr), "gldriver.dll"}) {
      Driver d(file);
      ASSERT_TRUE(d.Open());
      const uint32_t seen = c.observe(d), want = file ? c.opengl : c.direct3d;
      if (c.colour)
        EXPECT_TRUE(Near(seen, want)) << (file ? file : "d3ddriver");
      else
        EXPECT_NEAR(double(seen), double(want), c.tolerance) << (file ? file : "d3ddriver");
    }
  }
}

TEST(Differences, ASpotFollowsItsFrameOrientedBeforeTheLightExisted) {
  for (const char* file : {static_cast<const char*>(nullptr), "gldriver.dll"}) {
    SCOPED_TRACE(file ? file : "d3ddriver");
    Driver d(file);
    ASSERT_TRUE(d.Open());
    const std::vector<int> red = SpotRow(d, {0, 21}, nullptr, true);
    EXPECT_GT(red[0], 200);  // on the axis: lit
    EXPECT_EQ(red[1], 0);    // beyond the cone: dark
  }
}

TEST(Differences, ThisDriversSideInItsState) {
  Driver d;
  ASSERT_TRUE(d.Open());
  // The back distance: 20 beyond the larger of fog start and end, 750 without fog.
  Ambience(d, true, 0, 30, 40);
  EXPECT_FLOAT_EQ(g_rw.viewport->GetBack(), 60.0f);
  Ambience(d, true, 0);
  EXPECT_FLOAT_EQ(g_rw.viewport->GetBack(), 750.0f);

  // A lit item's spot of luminosity 40: penumbra 40 and umbra 30 degrees, full cones: full light
  // out to 15 degrees off its axis.
  int lamp = -1;
  const std::vector<int> red = SpotRow(d, {0, 14}, &lamp);
  const DXObjectRecord* record = DXFindRecord(DX_KIND_MESH, lamp);
  ASSERT_TRUE(record && record->spotLight);
  EXPECT_NEAR(record->spotLight->GetPenumbra(), 40 * kPi / 180, 1e-5);
  EXPECT_NEAR(record->spotLight->GetUmbra(), 30 * kPi / 180, 1e-5);
  EXPECT_NEAR(red[0], 255, 3);
  EXPECT_NEAR(red[1], 255 * std::cos(14 * kPi / 180), 4);

  // Setting the same sky twice keeps its mesh (gldriver builds it again).
  Sky(d);
  const int sky = g_rw.skyMesh;
  Sky(d);
  EXPECT_EQ(g_rw.skyMesh, sky);
}

}  // namespace
}  // namespace dxtest
