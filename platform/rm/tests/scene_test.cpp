// The layer's decisions on handedness, field, lights and fog, seen in rendered pictures, and the
// frame tree's poses.
#include <cmath>

#include "rmtest.h"

namespace rmtest {
namespace {

constexpr float kPi = 3.14159265f;

// The unit cube's faces as quads whose front faces look outwards.
void Cube(IDirect3DRMMeshBuilder* mesh, float h, D3DVECTOR colour) {
  const D3DVECTOR q[6][4] = {
      {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}},
      {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}},
      {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
      {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}},
      {{h, h, h}, {h, h, -h}, {-h, h, -h}, {-h, h, h}},
      {{h, -h, h}, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}}};
  for (auto& f : q) RmScene::Quad(mesh, f[0], f[1], f[2], f[3], colour);
}

using Handedness = RmScene;

TEST_F(Handedness, CubeIsSolidFromOutsideAndOpenFromInsideWhileTheSkyShowsInside) {
  IDirect3DRMMeshBuilder* cube = Mesh(0, 0, 4);
  cube->SetQuality(D3DRMRENDER_UNLITFLAT);
  Cube(cube, 1, {1, 0, 0});
  Render();
  EXPECT_TRUE(Near(At(32, 32), 0xFF0000));
  // x runs to the right, y up: a marker at (+1.5, +1.5, 4) lands in the top-right quarter.
  IDirect3DRMMeshBuilder* marker = Mesh(1.5f, 1.5f, 4);
  marker->SetQuality(D3DRMRENDER_UNLITFLAT);
  Facing(marker, 0, 0, 0, 0.2f, {0, 1, 0});
  Render();
  EXPECT_TRUE(Near(At(32 + 24, 32 - 24), 0x00FF00));
  EXPECT_TRUE(Near(At(32 - 24, 32 + 24), kBackground));

  // From the cube's centre every face is a back face: culled, so nothing of it shows.
  camera_->SetPosition(root_, 0, 0, 4);
  Render();
  EXPECT_TRUE(Near(At(32, 32), kBackground));

  // A box whose faces look inwards (the sky's) is seen from inside.
  IDirect3DRMMeshBuilder* sky = Mesh(0, 0, 4);
  sky->SetQuality(D3DRMRENDER_UNLITFLAT);
  // The forward face as the sky lays it: the mirrored pair of an outward quad.
  const float h = 10;
  Triangle(sky, {h, -h, h}, {-h, -h, h}, {h, h, h}, {0, 0, 1});
  Triangle(sky, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  Render();
  EXPECT_TRUE(Near(At(32, 32), 0x0000FF));
}

TEST_F(RmScene, FieldIsHalfTheVerticalAngleAndFrontAndBackClip) {
  IDirect3DRMMeshBuilder* mesh = Mesh(0, 0, 0);
  mesh->SetQuality(D3DRMRENDER_UNLITFLAT);
  // At distance 5 the view reaches 2.5 up; a bar at y = 2 sits at row 32 - 32 * 0.8 = 6.4.
  Quad(mesh, {3, 1.9f, 5}, {-3, 1.9f, 5}, {-3, 2.1f, 5}, {3, 2.1f, 5}, {1, 1, 1});
  Render();
  EXPECT_TRUE(Near(At(32, 6), 0xFFFFFF));
  EXPECT_TRUE(Near(At(32, 12), kBackground));
  viewport_->SetField(std::atan(0.25f));  // twice the zoom: the bar leaves the view
  Render();
  EXPECT_TRUE(Near(At(32, 1), kBackground));
  // Nearer than the front or beyond the back is not drawn.
  IDirect3DRMMeshBuilder* square = Mesh(0, 0, 0);
  square->SetQuality(D3DRMRENDER_UNLITFLAT);
  Facing(square, 0, 0, 0.3f, 0.05f, {0, 1, 0});
  Facing(square, 0, 0, 150, 40, {0, 1, 0});
  Render();
  EXPECT_TRUE(Near(At(32, 32), kBackground));
}

class Lights : public RmScene {
 protected:
  // A lit white square facing the camera at distance 4 (normal -z), in squares of 0.1 so that
  // the per-vertex lighting is seen close to where it is computed.
  void Target(float half = 1.5f) {
    IDirect3DRMMeshBuilder* mesh = Mesh(0, 0, 0);
    for (float x = -half; x < half; x += 0.1f)
      for (float y = -0.5f; y < 0.5f; y += 0.1f) Facing(mesh, x + 0.05f, y + 0.05f, 4, 0.05f);
  }
  IDirect3DRMLight* Add(D3DRMLIGHTTYPE type, float c, IDirect3DRMFrame* on) {
    IDirect3DRMLight* light = nullptr;
    EXPECT_EQ(rm_->CreateLightRGB(type, c, c, c, &light), D3DRM_OK);
    on->AddLight(light);
    light->Release();
    return light;
  }
};

TEST_F(Lights, AmbientAndDirectionalAddUpWithoutDistance) {
  Target();
  Render();
  EXPECT_TRUE(Near(At(32, 32), 0x000000));  // no light, no colour
  Add(D3DRMLIGHT_AMBIENT, 0.25f, root_);
  Render();
  EXPECT_NEAR(Red(32, 32), 64, 3);
  IDirect3DRMFrame* sun = nullptr;
  rm_->CreateFrame(root_, &sun);
  sun->SetPosition(root_, 0, 0, -500);  // far away makes no difference
  sun->SetOrientation(root_, 0, -1, 1, 0, 1, 1);  // 45 degrees onto the square
  Add(D3DRMLIGHT_DIRECTIONAL, 1, sun);
  sun->Release();
  Render();
  EXPECT_NEAR(Red(32, 32), 64 + 180, 4);
}

TEST_F(Lights, SpotConeIsFullInsideTheUmbraAndFadesToThePenumbra) {
  Target(4);
  IDirect3DRMLight* spot = Add(D3DRMLIGHT_SPOT, 1, camera_);
  spot->SetUmbra(30 * kPi / 180);
  spot->SetPenumbra(40 * kPi / 180);
  Render();
  // Column offsets from the centre at distance 4: tan(a) x 4 x 32 / 2 pixels.
  auto column = [](float degrees) { return 32 + int(std::tan(degrees * kPi / 180) * 4 * 16); };
  EXPECT_NEAR(Red(32, 32), 255, 3);
  EXPECT_NEAR(Red(column(12), 32), 255 * 0.95, 8);   // inside 15 degrees: full (times N.L)
  EXPECT_NEAR(Red(column(17.5f), 32), 255 * 0.5 * 0.95, 25);  // half way to 20 degrees
  EXPECT_EQ(Red(column(24), 32), 0);                          // outside 20 degrees
}

TEST_F(Lights, BeyondTheProgramsSpotLightsTheNearestShine) {
  // One narrow spot a unit before each square; only the square farthest from the camera is dark.
  constexpr int kSquares = RM_MAX_SPOT_LIGHTS + 1;
  auto place = [](int i) {
    return D3DVECTOR{(i % 6 - 2.5f) * 1.5f, (i / 6 - 1) * 1.5f, 4 + i * 0.01f};
  };
  int farthest = 0;
  float most = 0;
  for (int i = 0; i < kSquares; ++i) {
    const D3DVECTOR p = place(i);
    IDirect3DRMFrame* frame = nullptr;
    Facing(Mesh(p.x, p.y, p.z, &frame), 0, 0, 0, 0.3f);
    IDirect3DRMFrame* lamp = nullptr;
    rm_->CreateFrame(frame, &lamp);
    lamp->SetPosition(frame, 0, 0, -1);
    IDirect3DRMLight* spot = Add(D3DRMLIGHT_SPOT, 1, lamp);
    spot->SetUmbra(0.9f);
    spot->SetPenumbra(1.0f);
    lamp->Release();
    const float d = p.x * p.x + p.y * p.y + (p.z + 8) * (p.z + 8);
    if (d > most) most = d, farthest = i;
  }
  camera_->SetPosition(root_, 0, 0, -8);
  Render();
  for (int i = 0; i < kSquares; ++i) {
    const D3DVECTOR p = place(i);
    const float z = p.z + 8;
    const int red = Red(32 + int(p.x / z * 64), 32 - int(p.y / z * 64));
    if (i == farthest)
      EXPECT_EQ(red, 0) << i;
    else
      EXPECT_GT(red, 200) << i;
  }
}

TEST_F(RmScene, LinearFogFromStartToEndInTheFogColour) {
  IDirect3DRMMeshBuilder* mesh = Mesh(0, 0, 0);
  mesh->SetQuality(D3DRMRENDER_UNLITFLAT);
  Facing(mesh, -1, 0, 5, 0.5f, {0, 0, 0});
  Facing(mesh, 1, 0, 5, 0.5f, {0, 0, 0});
  root_->SetSceneBackgroundRGB(0, 0, 1);
  root_->SetSceneFogEnable(1);
  root_->SetSceneFogColor(0xFF0000);
  root_->SetSceneFogParams(3, 7, 1);
  Render();
  EXPECT_NEAR(Red(32 - 13, 32), 128, 6);  // half way
  EXPECT_TRUE(Near(At(2, 2), 0x0000FF));   // the background is not fogged
  root_->SetSceneFogEnable(0);
  Render();
  EXPECT_TRUE(Near(At(32 - 13, 32), 0));
}

TEST(Frames, PosesAreRelativeToTheirReferenceAndRotationTurnsPerMove) {
  IDirect3DRM* rm = nullptr;
  ASSERT_EQ(Direct3DRMCreate(&rm), D3DRM_OK);
  IDirect3DRMFrame *root = nullptr, *parent = nullptr, *child = nullptr;
  rm->CreateFrame(nullptr, &root);
  rm->CreateFrame(root, &parent);
  rm->CreateFrame(parent, &child);
  parent->SetPosition(root, 1, 2, 3);
  parent->SetOrientation(root, 1, 0, 0, 0, 1, 0);  // z along world +x
  child->SetPosition(parent, 0, 0, 2);              // two ahead of the parent
  D3DVECTOR p{};
  child->GetPosition(root, &p);
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
  child->SetPosition(root, 0, 0, 0);
  child->GetPosition(parent, &p);
  EXPECT_NEAR(p.x, 3, 1e-5);  // the parent's x axis is the world's -z
  D3DVECTOR local{0, 0, 1}, world{};
  parent->Transform(&world, &local);
  EXPECT_NEAR(world.x, 2, 1e-5);
  EXPECT_NEAR(world.z, 3, 1e-5);

  // A quarter turn per unit of time about y: direction +x becomes -z after one Move(1).
  parent->SetRotation(root, 0, 1, 0, kPi / 2);
  root->Move(1);
  D3DVECTOR dir{}, up{};
  parent->GetOrientation(root, &dir, &up);
  EXPECT_NEAR(dir.x, 0, 1e-5);
  EXPECT_NEAR(dir.z, -1, 1e-5);
  EXPECT_NEAR(up.y, 1, 1e-5);

  EXPECT_EQ(root->DeleteChild(parent), D3DRM_OK);
  EXPECT_NE(root->DeleteChild(parent), D3DRM_OK);
  EXPECT_EQ(parent->GetParent(), nullptr);
  for (RMObject* o : {static_cast<RMObject*>(child), static_cast<RMObject*>(parent),
                      static_cast<RMObject*>(root), static_cast<RMObject*>(rm)})
    o->Release();
}

}  // namespace
}  // namespace rmtest
