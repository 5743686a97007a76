// Outlines shared by the footprint tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "corekit/footprint.h"

// A footprint that tears itself down, made from a list of points (FPUpdateVertexDependencies is
// run when ready is set).
struct Outline {
  CRFootPrint fp;
  Outline(std::initializer_list<D3DVECTOR> points, bool ready = true) {
    fp.FPInitialise();
    for (const D3DVECTOR& p : points) fp.FPAddVertex(&p);
    if (ready) EXPECT_EQ(fp.FPUpdateVertexDependencies(), 1);
  }
  CRFootPrint* operator->() { return &fp; }
};

// The 10 x 10 square room on the ground, counter-clockwise seen from above.
inline Outline Square() { return Outline({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}); }

// An L-shaped room: a 10 x 4 corridor along x with a 4 x 10 wing going up z at its far end.
inline Outline LRoom() {
  return Outline({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {6, 0, 10}, {6, 0, 4}, {0, 0, 4}});
}

inline void ExpectVec(const D3DVECTOR& got, const D3DVECTOR& want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
