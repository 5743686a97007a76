// The static list draws its groups by texture, yet draws the picture that drawing them in pool
// order draws: groups that touch or overlap keep their order.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ogstate.h"
#include "platform/gl/drawing.h"
#include "scenetest.h"

namespace {

using scenetest::WriteTexture;

// The process's address space in bytes, as the kernel counts it against RLIMIT_AS.
rlim_t AddressSpace() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmSize:") {
      rlim_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes << 10;
    }
  return 0;
}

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

// Of two groups whose triangles' boxes meet, the earlier comes first in `order`, which holds each
// group once.
void ExpectEveryMeetingPairKept(const Triangles& t, const std::vector<GLuint>& order) {
  const GLuint n = t.pool.groups.count;
  ASSERT_EQ(order.size(), n);
  std::vector<size_t> at(n, n);
  for (size_t k = 0; k < n; ++k) at[order[k]] = k;
  std::vector<std::array<float, 6>> box(n);  // low x, y, z, high x, y, z
  for (GLuint g = 0; g < n; ++g) {
    const OGVertex* v = &t.pool.vertices.data[3 * g];
    for (int k = 0; k < 3; ++k) {
      const float c[3] = {(&v[0].x)[k], (&v[1].x)[k], (&v[2].x)[k]};
      box[g][k] = std::min({c[0], c[1], c[2]});
      box[g][k + 3] = std::max({c[0], c[1], c[2]});
    }
  }
  for (GLuint a = 0; a < n; ++a) {
    ASSERT_LT(at[a], n) << "group " << a << " left out";
    for (GLuint b = a + 1; b < n; ++b) {
      bool meet = true;
      for (int k = 0; k < 3; ++k) meet = meet && box[a][k] <= box[b][k + 3] && box[b][k] <= box[a][k + 3];
      if (meet) ASSERT_LT(at[a], at[b]) << a << " and " << b;
    }
  }
}

// Crowds of triangles, many of them meeting: triangles of many sizes around the origin, copies in
// one place among others, and a row that all meet one another though none holds another.
TEST(DrawOrder, ACrowdKeepsTheOrderOfEveryPairThatMeets) {
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  using Groups = std::vector<std::pair<D3DVECTOR, GLuint>>;
  const auto texture = [&next] { return static_cast<GLuint>(1 + next(4)); };
  struct Crowd {
    const char* name;
    int count;
    std::function<D3DVECTOR(int)> at;
  };
  const Crowd crowds[] = {
      {"sizes around the origin", 400,
       [&](int) {
         return D3DVECTOR{next(40) * 0.25f - 5, next(40) * 0.25f - 5, next(8) * 0.5f - 2};
       }},
      {"copies in one place among others", 600,
       [&](int i) {
         return i % 3 ? D3DVECTOR{2, 1, 0} : D3DVECTOR{next(40) * 0.25f - 5, next(40) * 0.25f - 5, 0};
       }},
      {"a row that all meet", 2500, [](int i) { return D3DVECTOR{1e-4f * i, 0, 0}; }},
  };
  for (const Crowd& crowd : crowds) {
    SCOPED_TRACE(crowd.name);
    Groups groups;
    for (int i = 0; i < crowd.count; ++i) groups.push_back({crowd.at(i), texture()});
    Triangles t(groups);
    if (crowd.count == 400) {
      for (GLuint i = 0; i < 400; i += 7) {  // some large ones too
        OGVertex* v = &t.pool.vertices.data[3 * i];
        v[1].x += 30, v[2].y -= 25;
      }
    }
    ExpectEveryMeetingPairKept(t, OGStaticDrawOrder(t.pool));
  }
}

// Copies of one triangle in one place wait for each other in a chain: ordering 20,000 of them needs
// memory in step with their number (all pairs would take more than a gigabyte).
TEST(DrawOrderDeathTest, CopiesInOnePlaceTakeMemoryInStepWithTheirNumber) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr GLuint kCopies = 20000;
  EXPECT_EXIT(
      {
        const Triangles t(std::vector<std::pair<D3DVECTOR, GLuint>>(kCopies, {{1, 2, 3}, 1}));
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = AddressSpace() + (rlim_t{256} << 20);
        setrlimit(RLIMIT_AS, &limit);
        const std::vector<GLuint> order = OGStaticDrawOrder(t.pool);
        std::vector<GLuint> pool(kCopies);
        for (GLuint i = 0; i < kCopies; ++i) pool[i] = i;
        std::exit(order == pool ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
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

// The sorted list holds its triangles placed in the world, with the normals that lighting gave
// them inside their turns; the pool order draws each group inside its turns. Unlit and lit by a
// slanting light, with a cube drawn after the list that must keep its own shading.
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
  Panel(1.5f, 0.5f, 6, 1, {1, 0, 1}, 1);
  int frame = 0, mesh = 0;
  ASSERT_EQ(OGAddFrameAndMeshBuilder(root_, &frame, &mesh, 1.5f, -1, 6), 1);
  ASSERT_EQ(OGAddUnitCube(mesh, &textures_[0], 0.8f, nullptr), 1);
  const struct {
    D3DVECTOR at, look;
  } cameras[] = {{{0, 0, 0}, {0, 0, 1}}, {{2, 1, 1}, {-0.3f, -0.1f, 1}}, {{-1, 0, 10}, {0, 0, -1}}};
  CRLight sun, ambient;
  sun.LHInitialise();
  ambient.LHInitialise();
  sun.LHSetDynamicLight(1);
  sun.LHSetGlobalLight(1);
  sun.LHSetLeftRightAngle(0.6f);
  sun.LHSetUpDownAngle(0.3f);
  sun.LHSetForwardsBackwardsAngle(-0.5f);
  CRFog fog;
  fog.FGInitialise();
  for (const bool lit : {false, true}) {
    if (lit) ASSERT_EQ(OGSetAmbience(&sun, &ambient, &fog, 0), 1);
    for (const auto& c : cameras) {
      D3DVECTOR up{0, 1, 0}, look = c.look;
      ASSERT_EQ(OGSetPosition(g_og.cameraFrame, c.at.x, c.at.y, c.at.z), 1);
      ASSERT_EQ(OGSetOrientation(g_og.cameraFrame, &look, &up), 1);
      ASSERT_EQ(OGCompileStaticList(), 1);
      const std::vector<uint8_t> sorted = Picture();
      ASSERT_EQ(OGCompileStaticList(true), 1);
      const std::vector<uint8_t> pooled = Picture();
      EXPECT_TRUE(sorted == pooled) << (lit ? "lit" : "unlit") << ", camera at " << c.at.x << ", "
                                    << c.at.y << ", " << c.at.z;
    }
  }
}

}  // namespace
