// The static list draws its groups by texture, yet draws the picture that drawing them in pool
// order draws: groups that touch or overlap keep their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ogstate.h"
#include "platform/gl/drawing.h"
#include "scenetest.h"

namespace {

using scenetest::WriteTexture;

// A pool of one-triangle groups, each triangle at its own place and with its own texture.
struct Triangles {
  OGPool pool;
  explicit Triangles(const std::vector<std::pair<D3DVECTOR, GLuint>>& at) {
    const auto n = static_cast<GLuint>(at.size());
    pool.vertices.data.reset(new OGVertex[3 * n]{});
    pool.faces.data.reset(new OGFace[n]{});
    pool.groups.data.reset(new OGFaceGroup[n]{});
    pool.vertices.count = 3 * n, pool.faces.count = n, pool.groups.count = n;
    for (GLuint i = 0; i < n; ++i) {
      const D3DVECTOR p = at[i].first;
      OGVertex* v = &pool.vertices.data[3 * i];
      v[0].x = p.x, v[0].y = p.y, v[0].z = p.z;
      v[1].x = p.x + 1, v[1].y = p.y, v[1].z = p.z;
      v[2].x = p.x, v[2].y = p.y + 1, v[2].z = p.z;
      pool.faces.data[i] = {{3 * i, 3 * i + 1, 3 * i + 2}};
      OGFaceGroup& g = pool.groups.data[i];
      g.texture = at[i].second;
      g.triangleCount = 1;
      g.firstTriangle = i;
      g.push = g.pop = 1;
    }
  }
};

TEST(DrawOrder, GroupsGoByTextureUnlessTheyMeet) {
  struct Case {
    const char* name;
    std::vector<std::pair<D3DVECTOR, GLuint>> groups;
    std::vector<GLuint> order;
  };
  const Case cases[] = {
      {"apart", {{{0, 0, 0}, 1}, {{5, 0, 0}, 2}, {{10, 0, 0}, 1}, {{15, 0, 0}, 2}}, {0, 2, 1, 3}},
      {"the second overlaps the third",
       {{{0, 0, 0}, 1}, {{5, 0, 0}, 2}, {{5.5f, 0, 0}, 1}, {{15, 0, 0}, 2}},
       {0, 1, 3, 2}},
      {"touching at a corner", {{{0, 0, 0}, 1}, {{1, 0, 0}, 2}, {{2, 0, 0}, 1}}, {0, 1, 2}},
      {"one texture", {{{0, 0, 0}, 3}, {{0, 0, 0}, 3}, {{9, 9, 9}, 3}}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Triangles t(c.groups);
    EXPECT_EQ(OGStaticDrawOrder(t.pool), c.order);
  }
}

// Triangles of many sizes around the origin, many of them meeting: the order holds each group
// once, and of two groups that meet the earlier still comes first.
TEST(DrawOrder, ACrowdKeepsTheOrderOfEveryPairThatMeets) {
  std::vector<std::pair<D3DVECTOR, GLuint>> groups;
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (int i = 0; i < 400; ++i)
    groups.push_back({{next(40) * 0.25f - 5, next(40) * 0.25f - 5, next(8) * 0.5f - 2},
                      static_cast<GLuint>(1 + next(4))});
  Triangles t(groups);
  for (GLuint i = 0; i < 400; i += 7) {  // some large ones too
    OGVertex* v = &t.pool.vertices.data[3 * i];
    v[1].x += 30, v[2].y -= 25;
  }
  const std::vector<GLuint> order = OGStaticDrawOrder(t.pool);
  ASSERT_EQ(order.size(), groups.size());
  std::vector<size_t> at(order.size(), order.size());
  for (size_t k = 0; k < order.size(); ++k) at[order[k]] = k;
  auto low = [&](GLuint g, int axis) {
    const OGVertex* v = &t.pool.vertices.data[3 * g];
    const float c[3] = {(&v[0].x)[axis], (&v[1].x)[axis], (&v[2].x)[axis]};
    return std::min({c[0], c[1], c[2]});
  };
  auto high = [&](GLuint g, int axis) {
    const OGVertex* v = &t.pool.vertices.data[3 * g];
    const float c[3] = {(&v[0].x)[axis], (&v[1].x)[axis], (&v[2].x)[axis]};
    return std::max({c[0], c[1], c[2]});
  };
  for (GLuint a = 0; a < groups.size(); ++a) {
    ASSERT_LT(at[a], order.size()) << "group " << a << " left out";
    for (GLuint b = a + 1; b < groups.size(); ++b) {
      bool meet = true;
      for (int k = 0; k < 3; ++k) meet = meet && low(a, k) <= high(b, k) && low(b, k) <= high(a, k);
      if (meet) EXPECT_LT(at[a], at[b]) << a << " and " << b;
    }
  }
}

class DrawOrderPicture : public ::testing::Test {
 protected:
  static constexpr int kSize = 96;
  void SetUp() override {
    scenetest::OpenInside(kSize, &view_, &root_);
    CRLight unlit;
    unlit.LHInitialise();
    CRFog fog;
    fog.FGInitialise();
    ASSERT_EQ(OGSetAmbience(&unlit, &unlit, &fog, 0), 1);
    const uint32_t colours[3] = {scenetest::kRed, scenetest::kGreen, scenetest::kBlue};
    for (int i = 0; i < 3; ++i) {
      textures_[i].CTInitialise();
      const std::string file = WriteTexture(dir_, "t" + std::to_string(i) + ".bmp", colours[i],
                                            scenetest::kYellow);
      textures_[i].CTSetSource(file.c_str());
      ASSERT_EQ(OGLoadTexture(&textures_[i]), 1);
    }
  }
  void TearDown() override { scenetest::CloseInside(view_); }

  void Panel(float x, float y, float z, float width, D3DVECTOR along, int texture) {
    int frame = 0, mesh = 0;
    ASSERT_EQ(OGAddFrameAndMeshBuilder(root_, &frame, &mesh, x, y, z), 1);
    D3DVECTOR up{0, 1, 0};
    ASSERT_EQ(OGSetOrientation(frame, &along, &up), 1);
    D3DVECTOR outline{0, 1.5f, width};
    ASSERT_EQ(OGAddBasePanelVector(mesh, &outline, &textures_[texture], nullptr, 0, nullptr), 1);
  }
  std::vector<uint8_t> Picture() {
    EXPECT_EQ(OGRenderScene(), 1);
    const platform::gl::ViewFrame f = platform::gl::ViewPicture(view_);
    return std::vector<uint8_t>(f.pixels, f.pixels + f.stride * f.height);
  }

  HWND view_ = nullptr;
  int root_ = -1;
  pktest::TempDir dir_;
  CRCompText textures_[3];
};

TEST_F(DrawOrderPicture, TheSortedListDrawsThePictureOfThePoolOrder) {
  // Textures taking turns along a wall; two panels in one plane overlapping (their fragments meet
  // at one depth), one panel coinciding with another, and a corner.
  for (int i = 0; i < 8; ++i) Panel(-3.0f + 0.8f * i, -1.5f + 0.2f * i, 7, 0.7f, {1, 0, 0}, i % 3);
  Panel(-1, 0, 5, 1.5f, {1, 0, 0}, 1);
  Panel(-0.5f, 0.3f, 5, 1.5f, {1, 0, 0}, 0);
  Panel(0.5f, -1, 4, 0.8f, {1, 0, 0}, 2);
  Panel(0.5f, -1, 4, 0.8f, {1, 0, 0}, 0);
  Panel(-1.5f, -1, 4, 1, {1, 0, 0}, 1);
  Panel(-1.5f, -1, 4, 1, {0, 0, 1}, 2);
  const struct {
    D3DVECTOR at, look;
  } cameras[] = {{{0, 0, 0}, {0, 0, 1}}, {{2, 1, 1}, {-0.3f, -0.1f, 1}}, {{-1, 0, 10}, {0, 0, -1}}};
  for (const auto& c : cameras) {
    D3DVECTOR up{0, 1, 0}, look = c.look;
    ASSERT_EQ(OGSetPosition(g_og.cameraFrame, c.at.x, c.at.y, c.at.z), 1);
    ASSERT_EQ(OGSetOrientation(g_og.cameraFrame, &look, &up), 1);
    ASSERT_EQ(OGCompileStaticList(), 1);
    const std::vector<uint8_t> sorted = Picture();
    ASSERT_EQ(OGCompileStaticList(true), 1);
    const std::vector<uint8_t> pooled = Picture();
    EXPECT_TRUE(sorted == pooled) << "camera at " << c.at.x << ", " << c.at.y << ", " << c.at.z;
  }
}

}  // namespace
