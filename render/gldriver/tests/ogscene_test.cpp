// The scene store, lights, textures and builders seen from inside the driver.
#include <gtest/gtest.h>

#include <cmath>

#include "drivershare/panelgeometry.h"
#include "ogstate.h"
#include "platform/gl/drawing.h"
#include "scenetest.h"

namespace {

using scenetest::WriteTexture;

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    scenetest::OpenInside(64, &view_, &root_);
    red_ = Description(WriteTexture(dir_, "red.bmp", scenetest::kRed, scenetest::kRed));
  }
  void TearDown() override { scenetest::CloseInside(view_); }
  CRCompText Description(const std::string& source) {
    CRCompText d;
    d.CTInitialise();
    d.CTSetSource(source.c_str());
    return d;
  }
  OGMeshNode* NewNode(float x = 0, float y = 0, float z = 0, int* frame = nullptr) {
    int f = 0, mesh = 0;
    EXPECT_EQ(OGAddFrameAndMeshBuilder(root_, &f, &mesh, x, y, z), 1);
    if (frame) *frame = f;
    return OGFindNode(mesh);
  }
  OGMeshNode* Cube(float x = 0, float y = 0, float z = 0, CRLight* light = nullptr) {
    OGMeshNode* node = NewNode(x, y, z);
    EXPECT_EQ(OGLoadTexture(&red_), 1);
    EXPECT_EQ(OGAddUnitCube(node->id, &red_, 2.0f, light), 1);
    return node;
  }
  static int Records() {
    int n = 0;
    for (CPicturekitList* r = g_og.textures.head; r; r = r->next) ++n;
    return n;
  }

  HWND view_ = nullptr;
  int root_ = -1;
  pktest::TempDir dir_;
  CRCompText red_;
};

TEST_F(Store, IdsAreTheSmallestFree) {
  EXPECT_EQ(root_, 1000);
  EXPECT_EQ(g_og.cameraFrame, 1001);
  int a = 0, b = 0, mesh = 0;
  ASSERT_EQ(OGAddFrameAndMeshBuilder(root_, &a, &mesh, 0, 0, 0), 1);
  EXPECT_EQ(a, 1002);
  EXPECT_EQ(mesh, 2000);
  ASSERT_EQ(OGAddFrameAndMeshBuilder(a, &b, &mesh, 0, 0, 0), 1);
  EXPECT_EQ(OGFindFrame(b)->parent, a);
  ASSERT_EQ(OGDeleteChildFrame(root_, a), 1);
  ASSERT_EQ(OGAddFrameAndMeshBuilder(root_, &a, &mesh, 0, 0, 0), 1);
  EXPECT_EQ(a, 1002);
  EXPECT_EQ(mesh, 2000);
  EXPECT_EQ(OGAddFrameAndMeshBuilder(999, &a, &mesh, 0, 0, 0), 0);  // unknown parent
  EXPECT_EQ(OGDeleteChildFrame(root_, 4242), 0);
}

// Taking items away marks their pool stale instead of rebuilding it each time (a world of n items
// closed in n rebuilds was quadratic); the pool is rebuilt once, when it is next read.
TEST_F(Store, DeletedNodesLeaveTheirPoolAtItsNextUse) {
  int frames[3] = {};
  for (int i = 0; i < 3; ++i) {
    NewNode(float(i), 0, 0, &frames[i]);
    ASSERT_EQ(OGLoadTexture(&red_), 1);
    ASSERT_EQ(OGAddUnitCube(OGFindFrame(frames[i])->node->id, &red_, 2.0f, nullptr), 1);
  }
  const GLuint groups = g_og.pools[OG_KIND_DYNAMIC].groups.count;
  ASSERT_EQ(groups, 18u);
  ASSERT_EQ(OGDeleteChildFrame(root_, frames[0]), 1);
  ASSERT_EQ(OGDeleteChildFrame(root_, frames[1]), 1);
  EXPECT_EQ(g_og.pools[OG_KIND_DYNAMIC].groups.count, groups);  // not rebuilt yet
  // A move of the one left waits for the rebuild, which takes its place.
  ASSERT_EQ(OGSetPosition(frames[2], 5, 0, 0), 1);
  const OGPool& pool = OGFreshPool(OG_KIND_DYNAMIC);
  ASSERT_EQ(pool.groups.count, 6u);
  EXPECT_EQ(pool.groups.data[0].frameX, 5.0f);
  // A node added to a stale pool joins it at the rebuild, once.
  ASSERT_EQ(OGDeleteChildFrame(root_, frames[2]), 1);
  Cube();
  EXPECT_EQ(OGFreshPool(OG_KIND_DYNAMIC).groups.count, 6u);
}

// A node's pick list goes with the node: when its frame is deleted and when the scene goes.
TEST_F(Store, PickListsGoWithTheirNodes) {
  OGMeshNode* cube = Cube();
  const GLuint list = cube->holder->get();
  ASSERT_TRUE(glIsList(list));
  ASSERT_EQ(OGDeleteChildFrame(root_, cube->frame->id), 1);
  EXPECT_FALSE(glIsList(list));

  const GLuint kept = Cube()->holder->get();
  OGDestroySceneData();
  EXPECT_FALSE(glIsList(kept));
  EXPECT_EQ(OGFindFrame(root_), nullptr);
}

// A pool that lacks room grows by the larger of what comes and 1024, and at least doubles (so that
// a scene built node by node is rebuilt only a few times); it is rebuilt from the nodes when it grows.
TEST_F(Store, APoolGrowsByWhatComesOrByAStepAndAtLeastDoubles) {
  auto commit = [&](GLuint vertices) {
    OGMeshNode* node = NewNode();
    ASSERT_EQ(OGAllocateNode(node, vertices, 1, 1), 1);
    node->groups[0].push = node->groups[0].pop = 1;
    ASSERT_EQ(OGCommitMeshNode(node, node->frame, glGenLists(1), nullptr, 0, OG_KIND_STATIC), 1);
  };
  commit(1025);
  EXPECT_EQ(g_og.pools[OG_KIND_STATIC].vertices.capacity, 1025u);
  commit(10);
  EXPECT_EQ(g_og.pools[OG_KIND_STATIC].vertices.capacity, 2 * 1025u);
  EXPECT_EQ(g_og.pools[OG_KIND_STATIC].vertices.count, 1035u);
  EXPECT_EQ(g_og.pools[OG_KIND_STATIC].faces.data[1].v[0], 1025u);  // raised by its base vertex
}

// Moving a static node's frame leaves its pool copy until the pool is rebuilt; a dynamic node's
// groups follow at once.
TEST_F(Store, StaticNodesKeepTheirPoseUntilRebuilt) {
  int panelFrame = 0;
  OGMeshNode* panel = NewNode(1, 0, 0, &panelFrame);
  ASSERT_EQ(OGLoadTexture(&red_), 1);
  D3DVECTOR outline{0, 1, 1};
  ASSERT_EQ(OGAddBasePanelVector(panel->id, &outline, &red_, nullptr, 0, nullptr), 1);
  ASSERT_EQ(panel->kind, OG_KIND_STATIC);
  OGMeshNode* cube = Cube();
  ASSERT_EQ(OGSetPosition(panelFrame, 5, 0, 0), 1);
  ASSERT_EQ(OGSetPosition(cube->frame->id, 7, 0, 0), 1);
  EXPECT_EQ(g_og.pools[OG_KIND_STATIC].groups.data[panel->firstGroup].frameX, 1.0f);
  EXPECT_EQ(g_og.pools[OG_KIND_DYNAMIC].groups.data[cube->firstGroup].frameX, 7.0f);
  ASSERT_EQ(OGSetDesignMode(0), 1);  // rebuilds both pools
  EXPECT_EQ(g_og.pools[OG_KIND_STATIC].groups.data[panel->firstGroup].frameX, 5.0f);
}

// A cube whose dynamic light's own item is hidden is in no pool and cannot be picked until
// design mode is on.
TEST_F(Store, DesignOnlyCubesShowInDesignMode) {
  CRLight light;
  light.LHInitialise();
  light.LHSetDynamicLight(1);
  light.LHSetLightItemVisible(0);
  OGMeshNode* cube = Cube(0, 0, 5, &light);
  EXPECT_EQ(cube->designOnly, 1);
  EXPECT_EQ(cube->frame->light, 1);  // light 0 is never used
  EXPECT_EQ(g_og.pools[OG_KIND_DYNAMIC].groups.count, 0u);
  D3DVECTOR d{0, 0, 1}, up{0, 1, 0};
  ASSERT_EQ(OGSetOrientation(g_og.cameraFrame, &d, &up), 1);
  int picked = 0;
  EXPECT_EQ(OGGetFirstFrameFromXY(32, 32, &picked), 0);
  ASSERT_EQ(OGSetDesignMode(1), 1);
  EXPECT_EQ(g_og.pools[OG_KIND_DYNAMIC].groups.count, 6u);
  ASSERT_EQ(OGGetFirstFrameFromXY(32, 32, &picked), 1);
  EXPECT_EQ(picked, cube->frame->id);
}

TEST_F(Store, OfTwoFramesAtOneDepthTheFirstIsPicked) {
  OGMeshNode* first = Cube(0, 0, 5);
  Cube(0, 0, 5);
  D3DVECTOR d{0, 0, 1}, up{0, 1, 0};
  ASSERT_EQ(OGSetOrientation(g_og.cameraFrame, &d, &up), 1);
  int picked = 0;
  ASSERT_EQ(OGGetFirstFrameFromXY(32, 32, &picked), 1);
  EXPECT_EQ(picked, first->frame->id);
}

TEST_F(Store, MapViewRaisesTheCamera) {
  ASSERT_EQ(OGSetMapView(1), 1);
  ASSERT_EQ(OGSetPosition(g_og.cameraFrame, 2, 1.6f, 3), 1);
  EXPECT_FLOAT_EQ(g_og.camera->position.y, 81.6f);
  EXPECT_FLOAT_EQ(OGFindFrame(g_og.cameraFrame)->y, 81.6f);
  D3DVECTOR d{0, 0, 1}, up{0, 1, 0};
  ASSERT_EQ(OGSetOrientation(g_og.cameraFrame, &d, &up), 1);
  EXPECT_FLOAT_EQ(g_og.camera->direction.y, -1.0f);
  EXPECT_FLOAT_EQ(g_og.camera->up.z, 1.0f);
}

TEST_F(Store, TheGlobalLightShinesFromItsAngles) {
  struct Case {
    float fb;
    float y;
  } cases[] = {{0.0f, 1.0f}, {-0.5f, -1.0f}};
  for (const Case& c : cases) {
    CRLight sun, ambient;
    sun.LHInitialise();
    ambient.LHInitialise();
    sun.LHSetDynamicLight(1);
    sun.LHSetGlobalLight(1);
    sun.LHSetLightColor(0x0000FF);  // red
    sun.LHSetForwardsBackwardsAngle(c.fb);
    ASSERT_EQ(OGSetAmbience(&sun, &ambient, nullptr, 0), 1);
    ASSERT_EQ(g_og.lights.size(), 1u);
    const OGLight& light = g_og.lights[0];
    EXPECT_EQ(light.number, g_og.globalLight);
    EXPECT_FLOAT_EQ(light.position[1], c.y);
    EXPECT_FLOAT_EQ(light.position[3], 0.0f);
    EXPECT_FLOAT_EQ(g_og.materialDiffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(g_og.materialDiffuse[1], 0.0f);
    EXPECT_EQ(g_og.lighting, 1);
  }
  // A scene light that is not dynamic leaves the scene unlit, flat shaded.
  CRLight dark, ambient;
  dark.LHInitialise();
  ambient.LHInitialise();
  ambient.LHSetDynamicLight(1);
  ASSERT_EQ(OGSetAmbience(&dark, &ambient, nullptr, 0), 1);
  GLint shade = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_FLAT);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(g_og.lighting, 0);
}

TEST_F(Store, ItemLightsEndWithTheDevicesLights) {
  CRLight light;
  light.LHInitialise();
  light.LHSetDynamicLight(1);
  light.LHSetLuminosity(60.0f);
  int given = 0;
  for (int i = 0; i < g_og.lightCount; ++i) {
    int frame = 0;
    NewNode(0, 0, 0, &frame);
    given += OGAttachLight(frame, &light);
  }
  EXPECT_EQ(given, g_og.lightCount - 1);
  EXPECT_EQ(g_og.lights.front().number, 1);
  EXPECT_FLOAT_EQ(g_og.lights.front().spotCutoff, 30.0f);
  EXPECT_EQ(OGRenderScene(), 1) << g_og.lastError.Comment();
}

TEST_F(Store, TheStoreLoadsEachImageOnce) {
  CRCompText again = red_, sky = red_;
  ASSERT_EQ(OGLoadTexture(&red_), 1);
  ASSERT_EQ(OGLoadTexture(&again), 1);
  EXPECT_EQ(Records(), 1);
  sky.CTSetIsSkyFace(1);
  ASSERT_EQ(OGLoadTexture(&sky), 1);
  EXPECT_EQ(Records(), 2);
  GLuint first = 0, second = 0;
  ASSERT_EQ(OGGetTextureNumber(&first, &red_), 1);
  ASSERT_EQ(OGGetTextureNumber(&second, &again), 1);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, 0u);
}

TEST_F(Store, TexturesThatCannotLoadFailWithoutAFailSafe) {
  for (const std::string name : {"picture.ppm", "notes.txt", "missing.bmp", ""}) {
    const std::string source = name.empty() ? "" : dir_.Write(name, {'B', 'M', 0});
    CRCompText d = Description(name == "missing.bmp" ? dir_.Path() + "/gone.bmp" : source);
    EXPECT_EQ(OGLoadTexture(&d), 0) << name;
    char text[RU_MAX_PATH + 1] = "", comment[VV_COMMENT_SIZE] = "";
    d.CTGetSource(text);
    OGGetComment(comment);
    EXPECT_STREQ(comment, text);  // the comment names the source
  }
  EXPECT_EQ(Records(), 0);
}

TEST_F(Store, TheFailSafeStandsInAndOutlivesTheScene) {
  CRCompText fallback = Description(WriteTexture(dir_, "safe.bmp", scenetest::kBlue, 0));
  ASSERT_EQ(OGSetFailSafeTexture(&fallback), 1);
  CRCompText plain = Description(dir_.Path() + "/gone.bmp");
  ASSERT_EQ(OGLoadTexture(&plain), 1);
  EXPECT_TRUE(plain.CTIsTheSameImageAs(&fallback));
  // A sky face takes the fail-safe as a sky face, loaded anew, with tiling 1 x 1.
  CRCompText face = Description(dir_.Path() + "/gone_fw.bmp");
  face.CTSetIsSkyFace(1);
  face.CTSetTiling(3, 3);
  ASSERT_EQ(OGLoadTexture(&face), 1);
  EXPECT_EQ(Records(), 2);
  EXPECT_EQ(g_og.skyFailSafeUsed, 1);
  int sky = 0, across = 0, down = 0;
  face.CTGetIsSkyFace(&sky);
  face.CTGetTiling(&across, &down);
  EXPECT_EQ(sky, 1);
  EXPECT_EQ(across, 1);
  EXPECT_EQ(down, 1);

  // A new scene has an empty store: plain surfaces fail until the fail-safe is set again, sky
  // faces still get theirs.
  OGDestroyScene();
  OGInitScene();
  RECT window{0, 0, 64, 64};
  ASSERT_EQ(OGBuildScene(&window, 1.1f, &root_, 0), 1);
  EXPECT_EQ(Records(), 0);
  plain = Description(dir_.Path() + "/gone.bmp");
  EXPECT_EQ(OGLoadTexture(&plain), 0);
  face = Description(dir_.Path() + "/gone_fw.bmp");
  face.CTSetIsSkyFace(1);
  EXPECT_EQ(OGLoadTexture(&face), 1);
}

TEST_F(Store, ATransparentColourBecomesClearAlpha) {
  CRCompText d = Description(WriteTexture(dir_, "key.bmp", scenetest::kGreen, scenetest::kRed));
  d.CTSetIsTransparency(1);
  d.CTSetTransparencyColor(0x00FF00);  // 0x00BBGGRR green
  ASSERT_EQ(OGLoadTexture(&d), 1);
  GLuint number = 0;
  CPicturekitList* record = nullptr;
  ASSERT_EQ(OGGetTextureNumber(&number, GL_REPEAT, &record, &d), 1);
  const auto* p = static_cast<const uint8_t*>(record->image->buffer1);
  const int side = record->image->width;
  EXPECT_EQ(p[3], 0);                    // a green pixel
  EXPECT_EQ(p[(side - 1) * 4 + 3], 255);  // a red one
}

TEST_F(Store, CubesAndFlatPanelsAreLaidOutInTheirNodes) {
  CRCompText unloaded = Description(dir_.Path() + "/never.bmp");
  OGMeshNode* empty = NewNode();
  EXPECT_EQ(OGAddUnitCube(empty->id, &unloaded, 2.0f, nullptr), 0);
  EXPECT_EQ(empty->vertexCount, 0u);

  OGMeshNode* cube = Cube();
  EXPECT_EQ(cube->triangleCount, 12u);
  EXPECT_EQ(cube->kind, OG_KIND_DYNAMIC);
  for (GLuint i = 0; i < cube->vertexCount; ++i) {
    EXPECT_EQ(std::fabs(cube->vertices[i].x), 1.0f);
    EXPECT_EQ(cube->vertices[i].z, 1.0f);
  }

  red_.CTSetTiling(2, 1);
  ASSERT_EQ(OGLoadTexture(&red_), 1);
  struct Case {
    D3DVECTOR outline;
    float width;
  } cases[] = {{{0, 3, 4}, 4}, {{3, 2, 4}, 5}};
  for (const Case& c : cases) {
    OGMeshNode* panel = NewNode();
    D3DVECTOR outline = c.outline;
    CRLight light;
    light.LHInitialise();
    light.LHSetDynamicLight(1);
    ASSERT_EQ(OGAddBasePanelVector(panel->id, &outline, &red_, nullptr, 0, &light), 1);
    EXPECT_EQ(light.LHIsDynamicLight(), 0);  // panels carry no light
    const OGVertex& v1 = panel->vertices[1];
    EXPECT_FLOAT_EQ(v1.x, c.width);  // turned -90 about y: the far edge at z = width
    EXPECT_FLOAT_EQ(v1.y, c.outline.y);
    EXPECT_FLOAT_EQ(v1.s, 2.0f);
    EXPECT_FLOAT_EQ(v1.t, 1.0f);
    EXPECT_EQ(panel->groups[0].angleY, -90.0f);
    EXPECT_EQ(panel->groupCount, 2u);  // back faces are on after a new scene
  }
  // Back faces switched off change what comes, not what is.
  ASSERT_EQ(OGSetBackFaces(0), 1);
  OGMeshNode* single = NewNode();
  D3DVECTOR outline{0, 1, 1};
  ASSERT_EQ(OGAddBasePanelVector(single->id, &outline, &red_, nullptr, 0, nullptr), 1);
  EXPECT_EQ(single->groupCount, 1u);
  EXPECT_EQ(cube->groupCount, 6u);
}

// Profiled panels: four triangles round the apex, each split m - 1 times; twice that with back
// faces. A multiplier read from a file splits no deeper than the limit.
TEST_F(Store, ProfiledPanelsSplitTheirTriangles) {
  ASSERT_EQ(OGLoadTexture(&red_), 1);
  struct Case {
    int multiplier, backFaces;
    GLuint triangles;
  } cases[] = {{1, 0, 4},
               {1, 1, 8},
               {3, 0, 16},
               {3, 1, 32},
               {1000, 0, 4u << (GX_MAX_SPLIT_DEPTH - 1)}};
  for (const Case& c : cases) {
    OGSetBackFaces(c.backFaces);
    CRCompPanel panel;
    panel.CPInitialise();
    panel.CPSetEnabled(1);
    panel.CPSetPanelProfile(0.5f, 0.5f, 0.3f);
    panel.CPSetTriangleMultiplier(c.multiplier);
    OGMeshNode* node = NewNode();
    D3DVECTOR outline{0, 2, 2};
    ASSERT_EQ(OGAddBasePanelVector(node->id, &outline, &red_, &panel, 0, nullptr), 1);
    EXPECT_EQ(node->triangleCount, c.triangles);
    EXPECT_EQ(node->kind, OG_KIND_DYNAMIC);
    if (c.multiplier > GX_MAX_SPLIT_DEPTH) continue;  // leaves too small for a float plane
    // Each triangle lies flat in z (to the core angle routine's precision); its group turns it
    // into place.
    for (GLuint i = 0; i < node->triangleCount; ++i) {
      const OGFace& f = node->faces[i];
      EXPECT_NEAR(node->vertices[f.v[0]].z, node->vertices[f.v[1]].z, 1e-3);
      EXPECT_NEAR(node->vertices[f.v[0]].z, node->vertices[f.v[2]].z, 1e-3);
    }
  }
  EXPECT_EQ(OGRenderScene(), 1) << g_og.lastError.Comment();
}

TEST_F(Store, FootprintPanelsFanTheirOutline) {
  ASSERT_EQ(OGLoadTexture(&red_), 1);
  CRFootPrint square;
  square.FPInitialise();
  for (auto [x, z] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}})
    square.FPAddVertex(float(x), 0, float(z));
  struct Case {
    int facing, backFaces;
    GLuint groups;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 2}, {2, 0, 1}, {3, 1, 0}};
  for (const Case& c : cases) {
    OGSetBackFaces(c.backFaces);
    OGMeshNode* node = NewNode();
    ASSERT_EQ(OGAddBasePanelFootPrint(node->id, &square, &red_, nullptr, c.facing, nullptr),
              c.groups ? 1 : 0);
    EXPECT_EQ(node->groupCount, c.groups);
    EXPECT_EQ(node->triangleCount, 2 * c.groups);
  }
  // The corner (10, 0, 0): s = 1 on both faces, t = 0 on direction 0 and 1 on direction 1.
  OGSetBackFaces(1);
  OGMeshNode* both = NewNode();
  ASSERT_EQ(OGAddBasePanelFootPrint(both->id, &square, &red_, nullptr, 2, nullptr), 1);
  const OGVertex& one = both->vertices[1];  // direction 1, outline order: stored (-x, z, y)
  EXPECT_FLOAT_EQ(one.x, -10.0f);
  EXPECT_FLOAT_EQ(one.s, 1.0f);
  EXPECT_FLOAT_EQ(one.t, 1.0f);
  const OGVertex& zero = both->vertices[4 + 2];  // direction 0, from the last point back
  EXPECT_FLOAT_EQ(zero.x, 10.0f);
  EXPECT_FLOAT_EQ(zero.s, 1.0f);
  EXPECT_FLOAT_EQ(zero.t, 0.0f);
}

}  // namespace
