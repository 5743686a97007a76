#include "corekit/trianglesplit.h"

#include <gtest/gtest.h>

#include "footprint_fixture.h"

namespace {

tagBASETRIANGLE Triangle(D3DVECTOR a, D3DVECTOR b, D3DVECTOR c) {
  return {{a, b, c}, {0, 1, 0}, {0, 0, 1}};  // u, v: A (0,0), B (1,0), C (0,1)
}

}  // namespace

TEST(TriangleSplit, LongestSide) {
  struct Case {
    tagBASETRIANGLE t;
    int side;
  } cases[] = {
      {Triangle({0, 0, 0}, {4, 0, 0}, {0, 3, 0}), 1},
      {Triangle({0, 0, 0}, {9, 0, 0}, {4, 1, 0}), 0},
      {Triangle({0, 0, 0}, {1, 0, 0}, {5, 5, 5}), 2},
      {Triangle({0, 0, 0}, {2, 0, 0}, {1, 1.7320508f, 0}), 2},  // equilateral: the tie goes to 2
      {Triangle({0, 0, 0}, {2, 0, 0}, {1, 0, 5}), 2},          // B-C ties C-A
      {Triangle({1, 1, 1}, {1, 1, 1}, {1, 1, 1}), 2},
  };
  for (const Case& c : cases) {
    int side = -1;
    EXPECT_EQ(GXGetLongestSide(&c.t, &side), 1);
    EXPECT_EQ(side, c.side);
  }
}

TEST(TriangleSplit, HalvesKeepCornerOrder) {
  const tagBASETRIANGLE src = Triangle({0, 0, 0}, {4, 0, 0}, {0, 3, 0});
  tagBASETRIANGLE h1, h2;
  ASSERT_EQ(GXSplitTriangle(&src, &h1, &h2), 1);
  ExpectVec(h1.corner[0], {0, 0, 0});
  ExpectVec(h1.corner[1], {4, 0, 0});
  ExpectVec(h1.corner[2], {2, 1.5f, 0});
  ExpectVec(h2.corner[0], {0, 0, 0});
  ExpectVec(h2.corner[1], {2, 1.5f, 0});
  ExpectVec(h2.corner[2], {0, 3, 0});
  EXPECT_FLOAT_EQ(h1.u[2], 0.5f);
  EXPECT_FLOAT_EQ(h1.v[2], 0.5f);
  EXPECT_FLOAT_EQ(h2.u[1], 0.5f);
  EXPECT_FLOAT_EQ(h2.v[1], 0.5f);

  // Across side 0 and side 2 the new corner takes the right place.
  const tagBASETRIANGLE wide = Triangle({0, 0, 0}, {10, 0, 0}, {5, 1, 0});
  GXSplitTriangle(&wide, &h1, &h2);
  ExpectVec(h1.corner[1], {5, 0, 0});
  ExpectVec(h2.corner[0], {5, 0, 0});
  EXPECT_FLOAT_EQ(h1.u[1], 0.5f);
  const tagBASETRIANGLE tall = Triangle({0, 8, 0}, {1, 4, 0}, {0, 0, 0});
  GXSplitTriangle(&tall, &h1, &h2);
  ExpectVec(h1.corner[0], {0, 4, 0});  // C + (A - C) / 2 replaces A in the first half
  ExpectVec(h1.corner[1], {1, 4, 0});
  ExpectVec(h2.corner[0], {0, 8, 0});
  ExpectVec(h2.corner[2], {0, 4, 0});  // and C in the second
  EXPECT_FLOAT_EQ(h2.v[2], 0.5f);

  // In place: the source may be one of the outputs.
  tagBASETRIANGLE t = src, other;
  GXSplitTriangle(&t, &t, &other);
  ExpectVec(t.corner[2], {2, 1.5f, 0});
  ExpectVec(other.corner[2], {0, 3, 0});

  const tagBASETRIANGLE point = Triangle({1, 1, 1}, {1, 1, 1}, {1, 1, 1});
  GXSplitTriangle(&point, &h1, &h2);
  for (int i = 0; i < 3; ++i) {
    ExpectVec(h1.corner[i], {1, 1, 1});
    ExpectVec(h2.corner[i], {1, 1, 1});
  }
  tagBASETRIANGLE copy;
  GXCopyBaseTriangle(&src, &copy);
  ExpectVec(copy.corner[2], {0, 3, 0});
  EXPECT_EQ(copy.v[2], 1);
}
