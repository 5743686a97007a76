#include "corekit/framerotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "corekit/vectormath.h"
#include "footprint_fixture.h"

namespace {

D3DVECTOR Turned(D3DVECTOR in, D3DVECTOR dir, D3DVECTOR up, int flag) {
  D3DVECTOR out = {-99, -99, -99};
  EXPECT_EQ(RUVectorRotateAgainstFrame(&out, &in, &dir, &up, flag), 1);
  return out;
}

}  // namespace

TEST(FrameRotation, WorkedCases) {
  struct Case {
    const char* what;
    D3DVECTOR in, dir, up, want;
  } cases[] = {
      {"standard frame", {1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {1, 2, 3}},
      {"facing +x", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0.0001f}},
      {"on its side", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}},
      {"looking up", {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}},
      {"looking up, forward", {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
      {"looking down", {0, 0, 1}, {0, -1, 0}, {0, 0, 1}, {0, -1, 0}},
      {"upside down", {0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {0, -1, 0}},
      {"up along dir", {0, 0, 2}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0.0002f}},  // no roll
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectVec(Turned(c.in, c.dir, c.up, 1), c.want);
  }
}

TEST(FrameRotation, FlagAndInput) {
  D3DVECTOR in = {0, 0, 5}, dir = {0, 0, 1}, up = {0, 1, 0}, out = {7, 7, 7};
  EXPECT_EQ(RUVectorRotateAgainstFrame(&out, &in, &dir, &up, 2), 0);
  ExpectVec(out, {7, 7, 7}, 0);
  // The caller's vector comes back normalised; out keeps the length.
  D3DVECTOR v = {3, 0, 4};
  ASSERT_EQ(RUVectorRotateAgainstFrame(&out, &v, &dir, &up, 1), 1);
  ExpectVec(v, {0.6f, 0, 0.8f});
  ExpectVec(out, {3, 0, 4});
  D3DVECTOR zero = {0, 0, 0};
  ASSERT_EQ(RUVectorRotateAgainstFrame(&out, &zero, &dir, &up, 1), 1);
  ExpectVec(out, {0, 0, 0});
}

// For any direction and an up vector square to it, a turn into the frame takes +z onto the
// direction and +y onto up, keeps lengths, and the turn back undoes it.
TEST(FrameRotation, IntoTheFrameAndBack) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-1, 1);
  int checked = 0;
  while (checked < 300) {
    D3DVECTOR dir = {coord(rng), coord(rng), coord(rng)}, side = {coord(rng), coord(rng), coord(rng)};
    D3DVECTOR up;
    if (!RUVectorNormalise(&dir) || !RUVectorCrossProduct(&side, &dir, &up)) continue;
    RUVectorNormalise(&up);
    SCOPED_TRACE(testing::Message() << "dir " << dir.x << "," << dir.y << "," << dir.z << " up "
                                    << up.x << "," << up.y << "," << up.z);
    ExpectVec(Turned({0, 0, 1}, dir, up, 1), dir, 2e-3f);
    ExpectVec(Turned({0, 1, 0}, dir, up, 1), up, 2e-3f);
    D3DVECTOR p = {coord(rng) * 5, coord(rng) * 5, coord(rng) * 5};
    D3DVECTOR there = Turned(p, dir, up, 1);
    ExpectVec(Turned(there, dir, up, 0), p, 5e-3f);
    ++checked;
  }
}

// Vertical directions and up vectors go through their own cases. Looking straight down with up
// along x is where a roll of the wrong sense would show the view upside down.
TEST(FrameRotation, VerticalFrames) {
  struct Frame {
    D3DVECTOR dir, up;
  } frames[] = {
      {{0, 1, 0}, {1, 0, 0}},  {{0, 1, 0}, {0, 0, -1}}, {{0, -1, 0}, {0, 0, 1}},
      {{0, -1, 0}, {-1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 0, -1}},
      {{0, 1, 0}, {-1, 0, 0}},  {{1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
      {{1, 0, 0}, {0, -1, 0}}, {{0.6f, 0, 0.8f}, {0.8f, 0, -0.6f}}, {{0.6f, 0, 0.8f}, {-0.8f, 0, 0.6f}},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(testing::Message() << "dir " << f.dir.x << "," << f.dir.y << "," << f.dir.z
                                    << " up " << f.up.x << "," << f.up.y << "," << f.up.z);
    ExpectVec(Turned({0, 0, 1}, f.dir, f.up, 1), f.dir, 2e-3f);
    ExpectVec(Turned({0, 1, 0}, f.dir, f.up, 1), f.up, 2e-3f);
    ExpectVec(Turned(Turned({1, 2, 3}, f.dir, f.up, 1), f.dir, f.up, 0), {1, 2, 3}, 5e-3f);
  }
}
