// The object editor of ordinal 38 inside the driver: opening a RAV mesh, picking its triangles
// into the selection, the edits on the selection and storing the mesh back.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "corekit/ravbuilder.h"
#include "ogeditor.h"
#include "ogstate.h"
#include "scenetest.h"

namespace {

constexpr int kSize = 64;

struct Corner {
  float x, y, z, s = 0, t = 0;
};

class ObjectEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    scenetest::OpenInside(kSize, &view_, &root_);
    D3DVECTOR ahead{0, 0, 1}, up{0, 1, 0};
    ASSERT_EQ(OGSetOrientation(g_og.cameraFrame, &ahead, &up), 1);
  }
  void TearDown() override { scenetest::CloseInside(view_); }

  // A RAV file of the triangles, each with its own surface (showing source) and its own vertex ids.
  std::string Mesh(const char* name, const std::vector<std::array<Corner, 3>>& triangles,
                   const std::string& source = "") {
    CRAVBuilder mesh;
    mesh.VBInitialise();
    CRAVBaseTriangle t;
    int32_t id = 0;
    for (const auto& corners : triangles) {
      t.VTInitialise();
      t.VTGetMemory();
      t.surface->CTSetSource(source.c_str());
      for (int k = 0; k < 3; ++k) {
        t.vertex[k] = {corners[k].x, corners[k].y, corners[k].z};
        t.texture[k] = {corners[k].s, corners[k].t, 0};
        t.vertexId[k] = id++;
      }
      mesh.VBAddCopyTriangle(&t);
      t.VTTerminate();
    }
    char path[RU_MAX_PATH + 1];
    std::snprintf(path, sizeof path, "%s/%s", dir_.Path().c_str(), name);
    EXPECT_EQ(mesh.VBStore2RAVFile(path), 1);
    return path;
  }
  // A square of two triangles facing the camera at distance z, both showing source.
  std::string Square(float z, const std::string& source = "") {
    return Mesh("square.rav", {{{{-1, -1, z}, {1, -1, z}, {1, 1, z}}}, {{{-1, -1, z}, {1, 1, z}, {-1, 1, z}}}},
                source);
  }
  // The edited object stored (code 7) and loaded back into a prepared builder; 1 when both went.
  int StoreAndLoad(CRAVBuilder& back) {
    const std::string stored = dir_.Path() + "/stored.rav";
    tagRGenericRequest r{};
    r.request = 7;
    r.text = const_cast<char*>(stored.c_str());
    back.VBInitialise();
    return OGGenericRequest(&r) == 1 && back.VBLoadFrom3DFile(stored.c_str()) == 1;
  }
  // The edited object stored and loaded back: each face's surface source.
  std::vector<std::string> StoredSources() {
    CRAVBuilder back;
    EXPECT_TRUE(StoreAndLoad(back));
    std::vector<std::string> sources;
    CRAVBaseTriangle* t = nullptr;
    for (int more = back.VBGetFirstTriangle(&t); more; more = back.VBGetNextTriangle(&t)) {
      char source[RU_MAX_PATH + 1];
      t->surface->CTGetSource(source);
      sources.push_back(source);
    }
    return sources;
  }

  static int Request(int category, int code, int subMode = 0) {
    tagRGenericRequest r{};
    r.size = sizeof r;
    r.category = category;
    r.request = code;
    r.subMode = subMode;
    return OGGenericRequest(&r);
  }
  static int Open(const std::string& path) {
    tagRGenericRequest r{};
    r.request = 3;
    r.text = const_cast<char*>(path.c_str());
    return OGGenericRequest(&r);
  }
  static int Pick(int code, int x, int y) {
    tagRGenericRequest r{};
    r.request = code;
    r.x = x;
    r.y = y;
    return OGGenericRequest(&r);
  }
  static int Paint(int value) {
    tagRGenericRequest r{};
    r.request = 8;
    r.value = value;
    return OGGenericRequest(&r);
  }
  // The first selected triangle (the object's first without a selection).
  struct Face {
    Face() {
      t.VTInitialise();
      t.VTGetMemory();
    }
    CRAVBaseTriangle t;
  };
  static std::unique_ptr<Face> First() {
    auto out = std::make_unique<Face>();
    tagRGenericRequest r{};
    r.request = 15;
    r.object = &out->t;
    EXPECT_EQ(OGGenericRequest(&r), 1);
    return out;
  }
  static size_t Selected() {
    const OGObjectEditor* e = OGEditedObject();
    return e ? e->selected.faces.size() : 0;
  }

  HWND view_ = nullptr;
  int root_ = -1;
  pktest::TempDir dir_;
};

TEST_F(ObjectEditor, RequestsWithoutAnObjectAnswerZeroButTurnsStillTurn) {
  for (int code : {1, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17}) EXPECT_EQ(Request(0, code), 0) << code;
  EXPECT_EQ(Request(1, 9, 3), 0);
  const double before = g_og.editorAngles[1];
  EXPECT_EQ(Request(0, 19), 0);
  EXPECT_DOUBLE_EQ(g_og.editorAngles[1], before + 5.0);
  EXPECT_EQ(Open(dir_.Path() + "/missing.rav"), 0);
  EXPECT_EQ(OGEditedObject(), nullptr);
}

TEST_F(ObjectEditor, PickingSelectsOnceAndDeselects) {
  ASSERT_EQ(Open(Square(5)), 1);
  const int c = kSize / 2;
  EXPECT_EQ(Pick(4, 1, 1), 0) << "off the object";
  EXPECT_EQ(Selected(), 0u);
  EXPECT_EQ(Pick(4, c + 4, c + 4), 1);  // below the diagonal in the picture: the first triangle
  EXPECT_EQ(Pick(4, c + 4, c + 4), 1);
  EXPECT_EQ(Selected(), 1u) << "selected once";
  EXPECT_EQ(Pick(6, c - 4, c - 4), 1) << "not selected";
  EXPECT_EQ(Selected(), 1u);
  EXPECT_EQ(Pick(6, c + 4, c + 4), 0) << "the last one out leaves the selection's arrays empty";
  EXPECT_EQ(Selected(), 0u);
  // Category 1 with any code but 9 shows the object coloured.
  EXPECT_EQ(Request(1, 10), 1);
  EXPECT_EQ(OGEditedObject()->viewMode, OG_VIEW_COLOURED);
}

// Far more triangles under the point than the first selection buffer holds: the nearest is
// still found.
TEST_F(ObjectEditor, DenseMeshPicksTheNearestTriangle) {
  std::vector<std::array<Corner, 3>> layers;
  for (int i = 0; i < 300; ++i) {
    const float z = 20.0f - i * 0.05f;  // the last layer is the nearest
    layers.push_back({{{-1, -1, z}, {1, -1, z}, {0, 1, z}}});
  }
  ASSERT_EQ(Open(Mesh("dense.rav", layers)), 1);
  ASSERT_EQ(Pick(4, kSize / 2, kSize / 2), 1);
  EXPECT_EQ(Selected(), 1u);
  EXPECT_NEAR(First()->t.vertex[0].z, 20.0f - 299 * 0.05f, 1e-4);
}

TEST_F(ObjectEditor, DeletingThePickedTriangleStoresOneFaceFewer) {
  ASSERT_EQ(Open(Square(5)), 1);
  EXPECT_EQ(Request(0, 14), 0) << "nothing selected";
  ASSERT_EQ(Pick(4, kSize / 2 + 4, kSize / 2 + 4), 1);
  EXPECT_EQ(Request(0, 14), 1);
  CRAVBuilder back;
  ASSERT_TRUE(StoreAndLoad(back));
  int32_t n = 0;
  back.VBGetNumTriangles(&n);
  EXPECT_EQ(n, 1);
}

TEST_F(ObjectEditor, TexturedViewStaysTexturedAfterADelete) {
  ASSERT_EQ(Open(Square(5)), 1);
  ASSERT_EQ(Request(1, 9, 0), 1);
  ASSERT_EQ(Pick(4, kSize / 2 + 4, kSize / 2 + 4), 1);
  ASSERT_EQ(Request(0, 14), 1);
  EXPECT_EQ(OGEditedObject()->object.groups.size(), 1u) << "rebuilt for the textured view last";
  // Placing it in the scene makes a frame under the root; the coloured view takes it away.
  EXPECT_EQ(Request(1, 9, 3), 1);
  const int frame = OGEditedObject()->copyFrame;
  EXPECT_NE(OGFindFrame(frame), nullptr);
  EXPECT_EQ(Request(1, 2), 1);
  EXPECT_EQ(OGFindFrame(frame), nullptr);
}

TEST_F(ObjectEditor, PaintingAndTexturingTheSelection) {
  ASSERT_EQ(Open(Square(5)), 1);
  EXPECT_EQ(Paint(0x123456), 1);  // no selection: every triangle
  EXPECT_EQ(First()->t.colour, 0x123456);
  EXPECT_EQ(Request(0, 12, 1), 0) << "only sub-mode 0 gives spherical coordinates";
  EXPECT_EQ(Request(0, 11, 1), 1);
  EXPECT_EQ(First()->t.colour, 0);
}

// The two faces of the square show one surface: an edit of the selected face changes it alone.
TEST_F(ObjectEditor, EditingOneFaceLeavesTheFacesThatShowedTheSameSurface) {
  const std::string wood = scenetest::WriteTexture(dir_, "wood.bmp", 0x804020, 0x804020);
  const int c = kSize / 2;
  ASSERT_EQ(Open(Square(5, wood)), 1);
  ASSERT_EQ(Pick(4, c + 4, c + 4), 1);  // the first triangle
  ASSERT_EQ(Paint(0x123456), 1);
  EXPECT_EQ(StoredSources(), (std::vector<std::string>{"", wood}));

  ASSERT_EQ(Open(Square(5, wood)), 1);
  ASSERT_EQ(Pick(4, c - 4, c - 4), 1);  // the second triangle
  auto face = First();
  face->t.surface->CTSetSource("stone.bmp");
  tagRGenericRequest r{};
  r.request = 16;
  r.object = &face->t;
  ASSERT_EQ(OGGenericRequest(&r), 1);
  EXPECT_EQ(StoredSources(), (std::vector<std::string>{wood, "stone.bmp"}));
}

// A corner at the centre of the box keeps its coordinates; the others get finite ones.
TEST_F(ObjectEditor, SphericalCoordinatesLeaveTheCentreAlone) {
  ASSERT_EQ(Open(Mesh("centre.rav", {{{{0, 0, 5, 0.25f, 0.75f}, {1, 0, 5}, {0, 1, 5}}},
                                     {{{-1, -1, 5}, {1, -1, 5}, {0, -0.5f, 5}}}})),
            1);
  ASSERT_EQ(Request(0, 12, 0), 1);
  const auto face = First();
  const CRAVBaseTriangle& t = face->t;
  EXPECT_FLOAT_EQ(t.texture[0].x, 0.25f);
  EXPECT_FLOAT_EQ(t.texture[0].y, 0.75f);
  for (int k : {1, 2}) {
    EXPECT_TRUE(std::isfinite(t.texture[k].x));
    EXPECT_TRUE(std::isfinite(t.texture[k].y));
  }
}

// Code 16 takes the triangle code 15 handed out back into the same face; the ids stay the face's.
TEST_F(ObjectEditor, ChangedPropertiesGoBackIntoTheFirstSelectedFace) {
  ASSERT_EQ(Open(Square(5)), 1);
  ASSERT_EQ(Pick(4, kSize / 2 - 4, kSize / 2 - 4), 1);  // the second triangle
  auto face = First();
  const int32_t id = face->t.vertexId[0];
  face->t.colour = 0x00336699;
  face->t.vertex[2].z = 7;
  face->t.vertexId[0] = 99;
  tagRGenericRequest r{};
  r.request = 16;
  EXPECT_EQ(OGGenericRequest(&r), 0) << "nothing handed in";
  r.object = &face->t;
  ASSERT_EQ(OGGenericRequest(&r), 1);
  ASSERT_EQ(Request(0, 1), 1);
  CRAVBuilder back;
  ASSERT_TRUE(StoreAndLoad(back));
  CRAVBaseTriangle* t = nullptr;
  ASSERT_EQ(back.VBGetFirstTriangle(&t), 1);
  EXPECT_EQ(t->colour, 0xFFFFFF) << "the first triangle is untouched";
  ASSERT_EQ(back.VBGetNextTriangle(&t), 1);
  EXPECT_EQ(t->colour, 0x00336699);
  EXPECT_FLOAT_EQ(t->vertex[2].z, 7);
  EXPECT_EQ(t->vertexId[0], id);
}

// The selection pass that draws only the triangles near the point picks what the whole pass picks,
// over the view, with the mesh turned and partly behind the camera.
TEST_F(ObjectEditor, NarrowedPickEqualsTheWholePass) {
  std::vector<std::array<Corner, 3>> faces;
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 12; ++j) {
      const float a = i * 0.2618f, b = (j - 6) * 0.25f, a2 = a + 0.2618f, b2 = b + 0.25f;
      auto at = [](float u, float v) {
        return Corner{2 * std::cos(v) * std::cos(u), 2 * std::sin(v), 2 * std::cos(v) * std::sin(u) + 8};
      };
      faces.push_back({at(a, b), at(a2, b), at(a2, b2)});
      faces.push_back({at(a, b), at(a2, b2), at(a, b2)});
    }
  // Strips reaching from behind the camera far into the view, both windings.
  for (float x : {-1.5f, 0.5f}) {
    faces.push_back({{{x, -0.5f, -3}, {x + 1, -0.5f, 9}, {x + 1, 0.5f, 9}}});
    faces.push_back({{{x, 0.6f, -3}, {x + 1, 1.6f, 9}, {x + 1, 0.6f, 9}}});
  }
  ASSERT_EQ(Open(Mesh("globe.rav", faces)), 1);
  for (int turn : {0, 1}) {
    if (turn) ASSERT_EQ(Request(0, 19), 0);
    int hits = 0;
    for (int y = 0; y < kSize; y += 3)
      for (int x = 0; x < kSize; x += 3) {
        int all = -1, narrowed = -1;
        const int whole = OGPickEditedTriangle(OGEditedObject(), x, y, &all, false);
        ASSERT_EQ(OGPickEditedTriangle(OGEditedObject(), x, y, &narrowed, true), whole) << x << ", " << y;
        ASSERT_EQ(narrowed, all) << x << ", " << y;
        hits += whole;
      }
    EXPECT_GT(hits, 0);
  }
}

}  // namespace
