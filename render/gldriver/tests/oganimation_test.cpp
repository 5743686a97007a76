// Animated textures seen from inside the driver: what the registry holds and how a tick moves the
// texture coordinates of a node and its pool copy.
#include <gtest/gtest.h>

#include "ogstate.h"
#include "picturekit/sampledanim.h"
#include "platform/gl/drawing.h"
#include "scenetest.h"

namespace {

class AnimationStore : public ::testing::Test {
 protected:
  void SetUp() override {
    scenetest::OpenInside(64, &view_, &root_);
    red_ = scenetest::WriteTexture(dir_, "red.bmp", scenetest::kRed, scenetest::kRed);
  }
  void TearDown() override { scenetest::CloseInside(view_); }
  static CRCompText Sliding(const std::string& source, int type) {
    CRCompText d;
    d.CTInitialise();
    d.CTSetSource(source.c_str());
    d.CTSetIsSampledAnimation(1);
    d.CTSetSampledAnimType(type);
    d.CTSetSampledAnimDistance(1.0f);
    return d;
  }
  CRAnimatedImage* ImageOf(CRCompText* d) {
    CRAnimatedImage* image = nullptr;
    if (!g_og.animations.registry) return nullptr;
    g_og.animations.registry->ACFindAnimatedImage(d, &image);
    return image;
  }
  OGMeshNode* Panel(CRCompText* texture) {
    int frame = 0, mesh = 0;
    EXPECT_EQ(OGAddFrameAndMeshBuilder(root_, &frame, &mesh, 0, 0, 4), 1);
    D3DVECTOR outline{0, 1, 1};
    CRCompPanel flat;
    flat.CPInitialise();
    EXPECT_EQ(OGAddBasePanelVector(mesh, &outline, texture, &flat, 0, nullptr), 1);
    return OGFindNode(mesh);
  }
  static CRSampled* Extra() {
    auto* s = new CRSampled;
    s->SAInitialise();
    return s;
  }

  HWND view_ = nullptr;
  int root_ = -1;
  pktest::TempDir dir_;
  std::string red_;
};

TEST_F(AnimationStore, SlidingTexturesGetOneFrameAndOneSlidingPart) {
  CRCompText plain = Sliding(red_, SA_STRAIGHT_LINE);
  ASSERT_EQ(OGLoadTexture(&plain), 1);
  // A list that slides as well: its first frame line attaches the part, the next keeps it.
  const std::string text = red_ + "|1\n" + red_ + "|2\n";
  CRCompText list = Sliding(dir_.Write("slide.anb", {text.begin(), text.end()}), SA_STRAIGHT_LINE);
  ASSERT_EQ(OGLoadTexture(&list), 1);

  for (CRCompText* d : {&plain, &list}) {
    CRAnimatedImage* image = ImageOf(d);
    ASSERT_NE(image, nullptr);
    CPicturekitList* first = nullptr;
    ASSERT_EQ(image->AIGetNominatedTexture(&first), 1);
    EXPECT_NE(first->textureNumber, 0u);  // frames get their texture while they load
    CRSampled* another = Extra();
    EXPECT_EQ(image->AIAddSampledAnimation(another), 0);  // one is attached already
    delete another;
    int absolute = 0;
    image->AIGetDeltaSTAbsolute(&absolute);
    EXPECT_EQ(absolute, 1);
  }
  // Both list lines and the sliding picture show one image, slid alike: one record serves all.
  int records = 0;
  for (CPicturekitList* r = g_og.textures.head; r; r = r->next) ++records;
  EXPECT_EQ(records, 1);
}

TEST_F(AnimationStore, ASquirmMovesByTheWaveOfItsCounters) {
  CRCompText squirm = Sliding(red_, SA_SQUIRM);
  ASSERT_EQ(OGLoadTexture(&squirm), 1);
  OGMeshNode* node = Panel(&squirm);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(OGEffectiveKind(node), OG_KIND_DYNAMIC);
  ASSERT_EQ(OGAnimationClick(), 1);  // the first tick also announces the frame
  node->scrollWave = 0;
  node->squirm = 136;  // a quarter of its period: the wave is at its top
  ASSERT_EQ(OGAnimationClick(), 1);
  const OGPool& pool = g_og.pools[OG_KIND_DYNAMIC];
  for (GLuint i = 0; i < node->vertexCount; ++i) {
    const OGVertex& v = node->vertices[i];
    EXPECT_FLOAT_EQ(v.t, v.baseT * (1 + 0.0544f)) << i;
    EXPECT_FLOAT_EQ(v.s, v.baseS) << i;  // the scroll wave is at 0
    EXPECT_FLOAT_EQ(pool.vertices.data[node->baseVertex + i].t, v.t) << i;
  }
  EXPECT_EQ(node->squirm, 137);
  EXPECT_EQ(node->scrollWave, 1);

  // The counters run 0 to their period and start again.
  node->scrollWave = 722;
  node->squirm = 544;
  ASSERT_EQ(OGAnimationClick(), 1);
  EXPECT_EQ(node->scrollWave, 0);
  EXPECT_EQ(node->squirm, 0);
}

}  // namespace
