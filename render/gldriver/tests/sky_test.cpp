// The sky box: its cube, six face pictures on their sides, a panorama cut into faces, one picture
// on every face, a missing face standing in with the fail-safe, and removing the sky.

#include "ogstate.h"
#include "scenetest.h"

namespace scenetest {
namespace {

constexpr uint32_t kCyan = 0x00FFFF, kMagenta = 0xFF00FF, kWhite = 0xFFFFFF,
                   kGrey = 0x808080;

TEST(SkyCube, CornersTexturesAndGroupsFollowTheCubesLayout) {
  // The spare entries past the cube start as zeros, so the checks after the loop can tell whether
  // the builder wrote too far.
  std::vector<OGVertex> v(OG_SKY_VERTICES + 4);
  std::vector<OGFace> f(OG_SKY_TRIANGLES + 2);
  ASSERT_EQ(OGBuildSkyBox(v.data(), f.data()), 1);
  // Stored with x negated. Face 0's first cell, then face 5's.
  EXPECT_FLOAT_EQ(v[0].x, 400); EXPECT_FLOAT_EQ(v[0].y, -400); EXPECT_FLOAT_EQ(v[0].z, 400);
  // The first cell covers a quarter of the face in s and half in t, drawn in slightly at its
  // edges: 0.003 to 0.247 instead of 0 to 0.25, and 0.005 to 0.495 instead of 0 to 0.5. Four cells
  // across and two up, with four vertices each, make the 32 vertices of a face, so face 5 starts
  // at vertex 160.
  EXPECT_NEAR(v[0].s, 0.003f, 1e-6); EXPECT_NEAR(v[0].t, 0.005f, 1e-6);
  EXPECT_FLOAT_EQ(v[2].x, 200); EXPECT_FLOAT_EQ(v[2].y, 0); EXPECT_FLOAT_EQ(v[2].z, 400);
  EXPECT_NEAR(v[2].s, 0.247f, 1e-6); EXPECT_NEAR(v[2].t, 0.495f, 1e-6);
  EXPECT_FLOAT_EQ(v[160].x, -400); EXPECT_FLOAT_EQ(v[160].y, -400); EXPECT_FLOAT_EQ(v[160].z, 0);
  EXPECT_FLOAT_EQ(v[160].s, 1); EXPECT_FLOAT_EQ(v[160].t, 0.5f);
  // Two triangles share a cell's four vertices: triangle 95 is the second one of cell 47, whose
  // vertices start at 47 * 4 = 188.
  EXPECT_EQ(f[0].v[0], 2u); EXPECT_EQ(f[1].v[1], 3u); EXPECT_EQ(f[95].v[0], 188u);
  // Each face's sixteen triangles lie on its own plane, grey, no animation.
  const float planes[6][2] = {{2, 400}, {2, -400}, {0, -400}, {0, 400}, {1, 400}, {1, -400}};
  // Each planes entry is an axis (0 for x, 1 for y, 2 for z) and the coordinate shared by the
  // whole face. Face 2, for example, is vertices 64 to 95, all with x at -400.
  for (int face = 0; face < 6; ++face)
    for (int i = face * 32; i < face * 32 + 32; ++i) {
      const float c[3] = {v[i].x, v[i].y, v[i].z};
      EXPECT_FLOAT_EQ(c[int(planes[face][0])], planes[face][1]) << face << " " << i;
      EXPECT_EQ(v[i].colour[0], 128);
      EXPECT_EQ(v[i].animated, nullptr);
    }
  // Nothing past the cube is touched.
  EXPECT_EQ(v[OG_SKY_VERTICES].x, 0); EXPECT_EQ(f[OG_SKY_TRIANGLES].v[0], 0u);

  OGMeshNode node;
  OGFrame frame;
  frame.x = 3, frame.angleY = 10;
  node.groups.resize(2);
  node.groupCount = 2;
  // The node comes in with two groups, and the call must bring the count down to one, holding the
  // given texture and triangle count and the frame's placement.
  ASSERT_EQ(OGMakeSkyFaceGroup(&node, &frame, 7, 16), 1);
  EXPECT_EQ(node.groupCount, 1u);
  EXPECT_EQ(node.groups[0].texture, 7u); EXPECT_EQ(node.groups[0].triangleCount, 16u);
  EXPECT_EQ(node.groups[0].frameX, 3); EXPECT_EQ(node.groups[0].frameAngleY, 10);
}

class Sky : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    DefaultAmbience();
  }
  // The colour straight ahead when looking along the direction.
  uint32_t Seen(D3DVECTOR direction, D3DVECTOR up = {0, 1, 0}) {
    // The camera stands at the origin, so a point at any distance along the direction projects to
    // the view's centre; 5 is an arbitrary choice. Rendering has to come after the turn, because
    // At reads the last presented frame.
    Look(0, 0, 0, direction, up);
    Render();
    return At(D3DVECTOR{direction.x * 5, direction.y * 5, direction.z * 5});
  }
};

const char* const kEndings[6] = {"_fw", "_rh", "_bk", "_lf", "_up", "_dn"};
const uint32_t kFaceColours[6] = {kRed, kGreen, kBlue, kYellow, kCyan, kMagenta};
const D3DVECTOR kLooks[6] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
// The four arrays share one index, so entry 4 is the "_up" file, cyan, seen by looking along +y.
// Looking up or down needs an up vector along z, since y would be parallel to the direction.
const D3DVECTOR kUps[6] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

TEST_F(Sky, SixFaceFilesShowOnTheirSidesWhicheverFaceIsNamed) {
  std::string named;
  for (int i = 0; i < 6; ++i)
    named = Texture(std::string("sky") + kEndings[i] + ".bmp", kFaceColours[i], kFaceColours[i]);
  // The description names one face file, yet all six sides must show their own picture, so the
  // other names have to be found from it. The second round replaces the sky set by the first.
  for (const char* face : {"_rh", "_fw"}) {
    CRCompText sky = Describe(dir_.Path() + "/sky" + face + ".bmp");
    ASSERT_EQ(loader_->VVSetSkyTexture(&sky), 1) << Comment();
    for (int i = 0; i < 6; ++i)
      EXPECT_TRUE(Near(Seen(kLooks[i], kUps[i]), kFaceColours[i])) << face << " looking " << kEndings[i];
  }
  // The sky is never picked.
  Seen({0, 0, 1});
  int frame = -1;
  EXPECT_EQ(loader_->VVGetFirstFrameFromXY(kWidth / 2, kHeight / 2, &frame), 0);
}

TEST_F(Sky, AMissingFaceShowsTheFailSafeAndAnEmptySourceRemovesTheSky) {
  CRCompText failSafe = Loaded(Texture("failsafe.bmp", kWhite, kWhite));
  ASSERT_EQ(loader_->VVSetFailSafeTexture(&failSafe), 1) << Comment();
  // Index 2, the "_bk" picture, is left out, so looking along -z must show the white fail-safe
  // while the front keeps its red.
  for (int i = 0; i < 6; ++i)
    if (i != 2) Texture(std::string("gap") + kEndings[i] + ".bmp", kFaceColours[i], kFaceColours[i]);
  CRCompText sky = Describe(dir_.Path() + "/gap_fw.bmp");
  ASSERT_EQ(loader_->VVSetSkyTexture(&sky), 1) << Comment();
  EXPECT_TRUE(Near(Seen({0, 0, -1}), kWhite));
  EXPECT_TRUE(Near(Seen({0, 0, 1}), kRed));

  CRCompText none = Describe("");
  EXPECT_EQ(loader_->VVSetSkyTexture(&none), 1);
  EXPECT_TRUE(Near(Seen({0, 0, 1}), kBlue));  // the fog's background colour
  // Removing again when there is none: an empty frame is made and deleted.
  EXPECT_EQ(loader_->VVSetSkyTexture(&none), 1);
  // A sky can be set again after a removal, from the same description.
  ASSERT_EQ(loader_->VVSetSkyTexture(&sky), 1) << Comment();
  EXPECT_TRUE(Near(Seen({1, 0, 0}), kGreen));
}

TEST_F(Sky, TextureListFacesTakeTheirNewFramesEachOnItsOwnSide) {
  const std::string white = Texture("white.bmp", kWhite, kWhite);
  for (int i = 0; i < 6; ++i) {
    const std::string own =
        Texture(std::string("own") + kEndings[i] + ".bmp", kFaceColours[i], kFaceColours[i]);
    // A list has one picture a line, followed by a bar and a number: here the face's own colour,
    // then white.
    const std::string text = own + "|1\r\n" + white + "|1\r\n";
    dir_.Write(std::string("list") + kEndings[i] + ".anb",
               std::vector<uint8_t>(text.begin(), text.end()));
  }
  CRCompText sky = Describe(dir_.Path() + "/list_up.anb");
  ASSERT_EQ(loader_->VVSetSkyTexture(&sky), 1) << Comment();
  std::vector<uint32_t> ahead, behind;
  for (int tick = 0; tick < 4; ++tick) {
    ASSERT_EQ(loader_->VVAnimationClick(), 1);
    ahead.push_back(Seen({0, 0, 1}));
    behind.push_back(Seen({0, 0, -1}));
  }
  // Each face alternates between its own colour and white.
  for (int tick = 0; tick < 4; ++tick) {
    EXPECT_TRUE(Near(ahead[tick], kRed) || Near(ahead[tick], kWhite)) << tick;
    EXPECT_TRUE(Near(behind[tick], kBlue) || Near(behind[tick], kWhite)) << tick;
    // The picture shown after the first click is left open; what counts is that each further click
    // swaps it, so white and not white must take turns.
    if (tick) EXPECT_NE(Near(ahead[tick], kWhite), Near(ahead[tick - 1], kWhite)) << tick;
  }
  // Front and back change on the same click: either both show white or neither does.
  EXPECT_EQ(Near(ahead[0], kWhite), Near(behind[0], kWhite));

  // With one face list missing the sky stands still, the fail-safe on that face.
  CRCompText failSafe = Loaded(Texture("failsafe.bmp", kGrey, kGrey));
  ASSERT_EQ(loader_->VVSetFailSafeTexture(&failSafe), 1);
  for (int i = 0; i < 6; ++i) {
    if (i == 3) continue;  // no left face
    // The front's list holds two different colours, white and red, so a sky that still moved would
    // show up in the comparison below.
    const std::string text = white + "|1\r\n" + dir_.Path() + "/own" + kEndings[i] + ".bmp|1\r\n";
    dir_.Write(std::string("gap") + kEndings[i] + ".anb",
               std::vector<uint8_t>(text.begin(), text.end()));
  }
  CRCompText still = Describe(dir_.Path() + "/gap_fw.anb");
  ASSERT_EQ(loader_->VVSetSkyTexture(&still), 1) << Comment();
  EXPECT_TRUE(Near(Seen({-1, 0, 0}), kGrey));
  const uint32_t before = Seen({0, 0, 1});
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_EQ(loader_->VVAnimationClick(), 1);
    // Compared exactly, without Near's tolerance: three clicks must leave the front as it was,
    // whichever of its two pictures it shows.
    EXPECT_EQ(Seen({0, 0, 1}), before) << tick;
  }
}

TEST(SkyInside, APanoramaIsCutIntoSixStoredFacesOnce) {
  HWND view = nullptr;
  int root = -1;
  OpenInside(64, &view, &root);
  pktest::TempDir dir;
  const std::string panorama = WriteTexture(dir, "pano.bmp", kRed, kBlue);
  // Counts the driver's stored textures by walking their linked list from its head.
  auto Count = [] {
    int n = 0;
    for (CPicturekitList* r = g_og.textures.head; r; r = r->next) ++n;
    return n;
  };
  CRCompText sky;
  sky.CTInitialise();
  sky.CTSetSource(panorama.c_str());
  ASSERT_EQ(OGSetSkyTexture(&sky), 1) << g_og.lastError.Comment();
  EXPECT_EQ(Count(), 7);  // the picture and its six faces
  char texture[RU_MAX_PATH + 1] = "";
  // Read after the sky is set, as the stored faces are named after this texture with a code such
  // as "_FW1x1" added.
  sky.CTGetTexture(texture);
  for (const char* code : {"_FW1x1", "_DN1x1"}) {
    CRCompText face;
    face.CTInitialise();
    // Copying the sky's description first leaves the texture name as the one thing changed for the
    // search.
    face.CTCopyFrom(&sky);
    face.CTSetTexture((std::string(texture) + code).c_str());
    EXPECT_EQ(GILFindTexture(&g_og.textures.head, &face), 1) << code;
  }
  EXPECT_EQ(g_og.pools[OG_KIND_SKY].groups.count, 6u);
  // Different textures on the first and last groups show that the faces do not all share the uncut
  // panorama.
  EXPECT_NE(g_og.pools[OG_KIND_SKY].groups.data[0].texture,
            g_og.pools[OG_KIND_SKY].groups.data[5].texture);
  ASSERT_EQ(OGSetSkyTexture(&sky), 1);
  EXPECT_EQ(Count(), 7);  // found, not cut again
  // Face i must use group i, also after the second call: the groups start again from 0 and do not
  // continue at 6.
  for (const OGSkyFace& face : g_og.sky) EXPECT_EQ(face.group, &face - g_og.sky);
  CloseInside(view);
}

}  // namespace
}  // namespace scenetest
