// Shapes shared by the extruded-shape tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "corekit/vgen.h"
#include "footprint_fixture.h"

// A shape that tears itself down, with a seed in the z = 0 plane.
struct Shape {
  CRVGen v;
  explicit Shape(std::initializer_list<std::pair<float, float>> seed = {}, int edgeType = 1) {
    v.RVInitialise();
    v.RVSetEdgeDetectType(edgeType);
    for (const auto& [x, y] : seed) Add(x, y);
  }
  void Add(float x, float y, float z = 0) {
    D3DVECTOR p = {x, y, z};
    EXPECT_EQ(v.RVAddSeedVertex(&p), 1);
  }
  void Instruct(int code, float magnitude, D3DVECTOR axis = {0, 0, 0}) {
    EXPECT_EQ(v.RVAddInstruction(code, &axis, magnitude), 1);
  }
  CRVGen* operator->() { return &v; }
};

using Triangle = std::array<int, 3>;

inline std::vector<Triangle> Triangles(CRVGen& v) {
  std::vector<Triangle> out;
  Triangle t;
  for (int more = v.RVGetFirstTesselatedTriangle(&t[0], &t[1], &t[2]); more;
       more = v.RVGetNextTesselatedTriangle(&t[0], &t[1], &t[2]))
    out.push_back(t);
  return out;
}

// Vertex n of the current generated plane.
inline D3DVECTOR GenVertex(CRVGen& v, int n) {
  D3DVECTOR p = {-99, -99, -99};
  EXPECT_EQ(v.RVGetGenVertexByNumber(n, &p), 1);
  return p;
}

// Counter-clockwise seen from +z.
inline std::initializer_list<std::pair<float, float>> kUnitSquare = {
    {0, 0}, {1, 0}, {1, 1}, {0, 1}};
inline std::initializer_list<std::pair<float, float>> kClockwiseSquare = {
    {0, 0}, {0, 1}, {1, 1}, {1, 0}};
// A 2 x 2 square with its upper right quarter cut away: the notch lies at (1..2, 1..2).
inline std::initializer_list<std::pair<float, float>> kLShape = {{0, 0}, {2, 0}, {2, 1},
                                                                 {1, 1}, {1, 2}, {0, 2}};
