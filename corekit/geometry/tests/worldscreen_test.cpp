#include "corekit/worldscreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CRTrans Ready() {
  CRTrans t;
  t.RTInitialise();
  return t;
}

}  // namespace

TEST(WorldScreen, FieldOfView) {
  CRTrans t = Ready();
  double v = 0, h = 0, a = 0;
  float hw = 0, hh = 0;
  t.RTGetFieldOfView(&v, &h, &hw, &hh, &a);
  EXPECT_DOUBLE_EQ(v, 49.5);
  EXPECT_NEAR(hh, 0.3227044, 1e-6);
  EXPECT_NEAR(hw, 0.3227044, 1e-6);
  EXPECT_NEAR(h, 49.5, 1e-4);
  EXPECT_EQ(a, 1.0);

  RECT r = {0, 0, 640, 480};
  ASSERT_EQ(t.RTSetAspectRatio(&r), 1);
  t.RTGetFieldOfView(&v, &h, &hw, &hh, &a);
  EXPECT_DOUBLE_EQ(a, 4.0 / 3.0);
  EXPECT_NEAR(hw, 0.4302726, 1e-6);
  EXPECT_NEAR(h, 63.156, 1e-3);
}

TEST(WorldScreen, ViewportWithoutSizeIsRefused) {
  CRTrans t = Ready();
  RECT r = {10, 20, 330, 260};
  ASSERT_EQ(t.RTSetAspectRatio(&r), 1);
  EXPECT_EQ(t.width, 320);
  const RECT flat[] = {{0, 5, 640, 5}, {7, 0, 7, 480}};
  for (const RECT& f : flat) EXPECT_EQ(t.RTSetAspectRatio(&f), 0);
  EXPECT_EQ(t.width, 320);
  EXPECT_DOUBLE_EQ(t.aspect, 320.0 / 240.0);
  EXPECT_TRUE(std::isfinite(t.aspect));

  // Nor can a view of zero size project anything.
  t.RTSetZoomFactor(0);
  D3DVECTOR p = {0, 0, 10};
  D3DRMVECTOR4D out = {9, 9, 9, 9};
  EXPECT_EQ(t.RTWorld2Screen(&out, &p), 0);
  EXPECT_EQ(out.x, 9);
}

TEST(WorldScreen, DefaultCameraProjection) {
  CRTrans t = Ready();
  struct Case {
    D3DVECTOR world;
    float x, y;
  } cases[] = {{{0, 0, 10}, 0, 0}, {{1, 0, 10}, 204.157f, 0}, {{0, 1, 10}, 0, 204.157f}};
  for (const Case& c : cases) {
    D3DRMVECTOR4D out;
    ASSERT_EQ(t.RTWorld2Screen(&out, &c.world), 1);
    EXPECT_NEAR(out.x, c.x, 1e-3);
    EXPECT_NEAR(out.y, c.y, 1e-3);
    EXPECT_NEAR(out.z, 9.308688, 1e-5);
    EXPECT_FLOAT_EQ(out.w, 10);
  }
}

TEST(WorldScreen, ProjectionAndBackReturnTheSamePoint) {
  struct Camera {
    D3DVECTOR pos, dir, up;
    double zoom;
    RECT view;
  } cameras[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.1, {0, 0, 640, 480}},
      {{3, 1.7f, -4}, {1, 0, 0}, {0, 1, 0}, 1.1, {0, 0, 800, 600}},
      {{-2, 5, 9}, {0.3f, -0.5f, -1}, {0, 1, 0}, 0.8, {0, 0, 1024, 768}},
      {{10, 0, 10}, {-1, 0.2f, 0.4f}, {0.2f, 1, 0.1f}, 1.6, {100, 50, 740, 530}},
      {{0, 2, 0}, {0, 0, 3}, {1, 0, 0}, 1.1, {0, 0, 320, 240}},     // lying on its side
      {{1, 1, 1}, {0, -1, 0.001f}, {0, 0, 1}, 1.0, {0, 0, 640, 480}},  // looking down
  };
  const D3DVECTOR points[] = {{0, 0, 10}, {5, -3, 20}, {-7, 4, 2}, {12, 12, -30}, {0.5f, 0.2f, 1}};
  for (const Camera& c : cameras) {
    CRTrans t = Ready();
    t.RTSetCameraPosition(c.pos.x, c.pos.y, c.pos.z);
    t.RTSetCameraOrientation(&c.dir, &c.up);
    t.RTSetZoomFactor(c.zoom);
    t.RTSetAspectRatio(&c.view);
    for (const D3DVECTOR& p : points) {
      D3DRMVECTOR4D s;
      D3DVECTOR back;
      ASSERT_EQ(t.RTWorld2Screen(&s, &p), 1);
      ASSERT_EQ(t.RTScreen2World(&back, &s), 1);
      EXPECT_NEAR(back.x, p.x, 2e-3) << c.pos.x << " " << p.x;
      EXPECT_NEAR(back.y, p.y, 2e-3) << c.pos.x << " " << p.y;
      EXPECT_NEAR(back.z, p.z, 2e-3) << c.pos.x << " " << p.z;
    }
  }
}

TEST(WorldScreen, CameraTurnsToLookAlongZ) {
  CRTrans t = Ready();
  const D3DVECTOR east = {1, 0, 0}, up = {0, 1, 0};
  t.RTSetCameraOrientation(&east, &up);
  // A point straight ahead lands in the middle of the view at its distance, give or take the
  // 1/10000 radian by which the yaw falls short of a right angle.
  D3DVECTOR ahead = {10, 0, 0};
  D3DRMVECTOR4D s;
  t.RTWorld2Screen(&s, &ahead);
  EXPECT_DOUBLE_EQ(t.yaw, std::atan(10000.0));
  EXPECT_NEAR(s.x, 0, 0.25);
  EXPECT_NEAR(s.w, 10, 1e-4);
  // To the camera's left (+z when facing +x) is negative x on the screen.
  D3DVECTOR left = {10, 0, 1};
  t.RTWorld2Screen(&s, &left);
  EXPECT_LT(s.x, 0);
  // Up stays up.
  D3DVECTOR above = {10, 1, 0};
  t.RTWorld2Screen(&s, &above);
  EXPECT_GT(s.y, 0);
  // A point behind the camera has a negative depth.
  D3DVECTOR behind = {-5, 0, 0};
  t.RTWorld2Screen(&s, &behind);
  EXPECT_LT(s.w, 0);
}
