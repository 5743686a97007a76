// The scene light's direction and up vector, and the light items whose cube shows only in design
// mode.
#include <algorithm>
#include <cmath>

#include "dxstate.h"
#include "dxtest.h"

namespace dxtest {
namespace {

constexpr float kPi = 3.14159265f;

void ExpectVector(const D3DVECTOR& seen, const D3DVECTOR& want) {
  EXPECT_NEAR(seen.x, want.x, 1e-4);
  EXPECT_NEAR(seen.y, want.y, 1e-4);
  EXPECT_NEAR(seen.z, want.z, 1e-4);
}

TEST(Lights, TheDirectionalLightFollowsItsAnglesWithAnUpVectorThatNeverVanishes) {
  Driver d;
  ASSERT_TRUE(d.Open());
  // Direction (lr, s, ud) with s = sqrt(max(0, 1 - lr^2 - ud^2)), negated for forwards-backwards
  // above 0; the frame's up is the given up (lr, 1 - s, ud) made square to the direction, and an
  // up shorter than 0.001 is (1, 0, 0) before that.
  struct Case {
    float lr, ud, fb;
    D3DVECTOR direction, up;
  };
  const Case cases[] = {
      {0.6f, 0, 0, {0.6f, 0.8f, 0}, {0.8f, -0.6f, 0}},
      {0.6f, 0, 1, {-0.6f, -0.8f, 0}, {-0.8f, 0.6f, 0}},
      {0, 0, 0, {0, 1, 0}, {1, 0, 0}},  // every light with its angles at 0
      {0, 0, 1, {0, -1, 0}, {-1, 0, 0}},
      {0.0004f, 0.0002f, 0, {0.0004f, 1, 0.0002f}, {1, -0.0004f, 0}},
      {0.8f, 0.8f, 0, {0.70711f, 0, 0.70711f}, {0, 1, 0}},  // beyond the circle: s is 0
  };
  CRLight ambient;
  ambient.LHInitialise();
  CRFog fog;
  fog.FGInitialise();
  IDirect3DRMFrame* root = nullptr;
  ASSERT_TRUE(DXGetFrame(d.root, &root));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lr << " " << c.ud << " " << c.fb);
    CRLight scene;
    scene.LHInitialise();
    scene.LHSetDynamicLight(1);
    scene.LHSetGlobalLight(1);
    scene.LHSetLeftRightAngle(c.lr);
    scene.LHSetUpDownAngle(c.ud);
    scene.LHSetForwardsBackwardsAngle(c.fb);
    ASSERT_EQ(d->VVSetAmbience(&scene, &ambient, &fog, 0), 1);
    ASSERT_NE(g_rw.directionalFrame, nullptr);
    D3DVECTOR direction{}, up{};
    g_rw.directionalFrame->GetOrientation(root, &direction, &up);
    ExpectVector(direction, c.direction);
    ExpectVector(up, c.up);
  }
}

TEST(Lights, TheRecordsChooseTheAmbientAndDirectionalLightsFogAndWireframe) {
  Driver d;
  ASSERT_TRUE(d.Open());
  CRLight scene, ambient;
  scene.LHInitialise();
  ambient.LHInitialise();
  ambient.LHSetDynamicLight(1);
  ambient.LHSetLightColor(0x202020);
  CRFog fog;
  fog.FGInitialise();
  auto apply = [&](int wireframe = 0) { ASSERT_EQ(d->VVSetAmbience(&scene, &ambient, &fog, wireframe), 1); };
  // A scene light that is not dynamic: one white ambient light, whatever the ambient record says.
  apply();
  ASSERT_NE(g_rw.ambient, nullptr);
  EXPECT_FLOAT_EQ(g_rw.ambient->GetColor().x, 1.0f);
  EXPECT_EQ(g_rw.directional, nullptr);
  // Dynamic but not global, with an ambient record that is not dynamic: neither light.
  scene.LHSetDynamicLight(1);
  ambient.LHSetDynamicLight(0);
  apply();
  EXPECT_EQ(g_rw.ambient, nullptr);
  EXPECT_EQ(g_rw.directional, nullptr);
  // Global, with a dynamic ambient record: both, the ambient in the record's colour.
  scene.LHSetGlobalLight(1);
  ambient.LHSetDynamicLight(1);
  apply();
  ASSERT_NE(g_rw.ambient, nullptr);
  EXPECT_NEAR(g_rw.ambient->GetColor().x, 32 / 255.0f, 1e-6);
  EXPECT_NE(g_rw.directional, nullptr);

  // Fog: its colour 0x00BBGGRR becomes 0x00RRGGBB; the map view takes it away and back.
  fog.FGSetFogEnabled(1);
  fog.FGSetFogStartDistance(30);
  fog.FGSetClipDistanceWithFog(40);
  fog.FGSetFogColor(0x000000FF);
  apply(1);
  IDirect3DRMFrame* root = nullptr;
  ASSERT_TRUE(DXGetFrame(d.root, &root));
  EXPECT_EQ(root->Scene().fog, 1);
  EXPECT_EQ(root->Scene().fogColour, 0x00FF0000u);
  EXPECT_EQ(g_rw.device->GetQuality(), D3DRMRENDER_WIREFRAME);
  ASSERT_EQ(d->VVSetMapView(1), 1);
  EXPECT_EQ(root->Scene().fog, 0);
  EXPECT_FLOAT_EQ(g_rw.viewport->GetBack(), 750.0f);
  ASSERT_EQ(d->VVSetMapView(0), 1);
  EXPECT_EQ(root->Scene().fog, 1);
  EXPECT_FLOAT_EQ(g_rw.viewport->GetBack(), 60.0f);
  apply(0);
  EXPECT_EQ(g_rw.device->GetQuality(), D3DRMRENDER_GOURAUD);
}

TEST(LightMarkers, AHiddenLightItemsCubeShowsInDesignModeAndItsFrameIdKeepsNamingItsFrame) {
  Driver d;
  ASSERT_TRUE(d.Open());
  d.Unlit();
  CRCompText failSafe = d.Loaded(d.Texture("safe.bmp", kYellow, kYellow));
  ASSERT_EQ(d->VVSetFailSafeTexture(&failSafe), 1);
  CRCompText red = d.Loaded(d.Texture("red.bmp", kRed, kRed));
  CRLight lamp;
  lamp.LHInitialise();
  lamp.LHSetDynamicLight(1);
  lamp.LHSetLightItemVisible(0);
  lamp.LHSetLightColor(0x0000FF);
  lamp.LHSetLuminosity(40);
  IDirect3DRMFrame* root = nullptr;
  ASSERT_TRUE(DXGetFrame(d.root, &root));
  const size_t children = root->Children().size();
  int mesh = -1;
  const int frame = d.AddFrame(0, 0, 5, &mesh);
  ASSERT_EQ(d->VVAddUnitCube(mesh, &red, 1.0f, &lamp), 1);

  // Design mode is off: the cube went at once; the light hangs on a fresh frame at the item's
  // place that both records name, and the old frame has left the scene.
  auto expectHidden = [&] {
    const DXObjectRecord* item = DXFindRecord(DX_KIND_MESH, mesh);
    const DXObjectRecord* itemFrame = DXFindRecord(DX_KIND_FRAME, frame);
    ASSERT_TRUE(item && itemFrame);
    EXPECT_EQ(item->meshBuilder, nullptr);
    EXPECT_EQ(item->frame, itemFrame->frame);
    EXPECT_EQ(item->frame->GetParent(), root);
    EXPECT_EQ(root->Children().size(), children + 1);
    ASSERT_NE(item->spotLight, nullptr);
    const auto& lights = item->frame->Lights();
    EXPECT_NE(std::find(lights.begin(), lights.end(), item->spotLight), lights.end());
    const D3DVECTOR colour = item->spotLight->GetColor();
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.z, 0.0f);
    EXPECT_NEAR(item->spotLight->GetPenumbra(), 40 * kPi / 180, 1e-5);
    EXPECT_NEAR(item->spotLight->GetUmbra(), 30 * kPi / 180, 1e-5);
    ASSERT_EQ(d.Render(), 1);
    EXPECT_TRUE(Near(d.At(D3DVECTOR{0, 0, 4.5f}), kClear));
  };
  expectHidden();
  // The item's frame id moves the frame that now carries the light.
  ASSERT_EQ(d->VVSetPosition(frame, 0, 0, 6), 1);
  D3DVECTOR at{};
  DXFindRecord(DX_KIND_MESH, mesh)->frame->GetPosition(root, &at);
  EXPECT_FLOAT_EQ(at.z, 6.0f);

  // Design mode on: a marker cube in the fail-safe texture; off again: hidden as before.
  ASSERT_EQ(d->VVSetDesignMode(1), 1);
  const DXObjectRecord* item = DXFindRecord(DX_KIND_MESH, mesh);
  ASSERT_NE(item->meshBuilder, nullptr);
  EXPECT_EQ(item->meshBuilder->GetFaceCount(), 24);
  ASSERT_EQ(d.Render(), 1);
  EXPECT_TRUE(Near(d.At(D3DVECTOR{0, 0, 5.5f}), kYellow));
  int picked = -1;
  const Pixel centre = d.Project({0, 0, 5.5f});
  ASSERT_EQ(d->VVGetFirstFrameFromXY(centre.x, centre.y, &picked), 1);
  EXPECT_EQ(picked, frame);
  d->VVCloseFrameFromXY();
  ASSERT_EQ(d->VVSetDesignMode(0), 1);
  expectHidden();

  // The world engine's deletion takes the light and the frame away.
  EXPECT_EQ(d->VVDeleteMeshBuilder(mesh), 1);
  EXPECT_EQ(d->VVDeleteChildFrame(d.root, frame), 1);
  EXPECT_EQ(root->Children().size(), children);
}

}  // namespace
}  // namespace dxtest
