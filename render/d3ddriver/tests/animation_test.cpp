// Animated textures on this driver's faces: texture lists frame by frame, the scroll of sliding
// textures (with the wave of a squirm) and the pictures of a stream plug-in at 16 bits.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dxstate.h"
#include "dxtest.h"
#include "picturekit/sampledanim.h"

namespace dxtest {
namespace {

class Animation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.Open());
    d.Unlit();
  }
  void TearDown() override { unsetenv("TALVO_TEST_RSI_FRAMES"); }

  CRCompText Describe(const std::string& source) {
    CRCompText t;
    t.CTInitialise();
    t.CTSetSource(source.c_str());
    return t;
  }

  // A channel of the counting test stream.
  CRCompText Stream(int channel) {
    CRCompText t = Describe("teststream_rsi.dll");
    t.CTSetTexture("teststream_rsi.dll");
    t.CTSetIsStreamInterface(1);
    t.CTSetStreamChannelID(channel);
    return t;
  }

  // A panel 3 high from z = 1 to z = 5 at x = 2 (towards x = 6 from `z`), the camera on it.
  int Panel(CRCompText* texture, float z = 1) {
    int mesh = -1;
    d.AddFrame(2, -1.5f, z, &mesh);
    D3DVECTOR outline{0, 3, 4};
    CRCompPanel flat;
    flat.CPInitialise();
    EXPECT_EQ(d->VVAddBasePanelVector(mesh, &outline, texture, &flat, 0, nullptr), 1);
    d.Look(10, 0, 3, {-1, 0, 0});
    return mesh;
  }

  std::vector<uint32_t> Run(int ticks, D3DVECTOR probe = {2, 0, 3}) {
    std::vector<uint32_t> seen;
    for (int i = 0; i < ticks; ++i) {
      EXPECT_EQ(d->VVAnimationClick(), 1);
      EXPECT_EQ(d.Render(), 1);
      seen.push_back(d.At(probe));
    }
    return seen;
  }

  static void ExpectColours(const std::vector<uint32_t>& seen, const std::vector<uint32_t>& want) {
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(Near(seen[i], want[i])) << "tick " << i + 1;
  }

  // Every vertex's texture coordinates of a mesh builder, face by face.
  static std::vector<float> Coordinates(int meshId) {
    IDirect3DRMMeshBuilder* mesh = nullptr;
    EXPECT_TRUE(DXGetMeshBuilder(meshId, &mesh));
    std::vector<float> uv;
    for (int f = 0; mesh && f < mesh->GetFaceCount(); ++f)
      for (int k = 0; k < mesh->GetFace(f)->GetVertexCount(); ++k) {
        float u = 0, v = 0;
        mesh->GetFace(f)->GetTextureCoordinates(k, &u, &v);
        uv.insert(uv.end(), {u, v});
      }
    return uv;
  }

  static CRAnimatedImage* ImageOf(CRCompText* description) {
    CRAnimatedImage* image = nullptr;
    if (g_rw.animations.registry) g_rw.animations.registry->ACFindAnimatedImage(description, &image);
    return image;
  }

  Driver d;
};

TEST_F(Animation, ATextureListShowsEachFrameForItsTicksAndItsPathsAsWritten) {
  EXPECT_EQ(d->VVAnimationClick(), 1);  // nothing loaded yet
  CRCompText failSafe = d.Loaded(d.Texture("safe.bmp", kYellow, kYellow));
  ASSERT_EQ(d->VVSetFailSafeTexture(&failSafe), 1);
  const std::string red = d.Texture("red.bmp", kRed, kRed);
  const std::string green = d.Texture("green.bmp", kGreen, kGreen);
  d.Texture("blue.bmp", kBlue, kBlue);
  // Frames of 2, 1 and 3 ticks; this driver opens a frame path as written, so the folder token
  // finds nothing and that frame shows the fail-safe texture.
  const std::string text = "# three frames\r\n\r\n" + red + "|2\r\n" + green +
                           "|1\n?TALVORWQDIR?blue.bmp|3|\n";
  const std::string list = d.dir.Write("cycle.anb", std::vector<uint8_t>(text.begin(), text.end()));
  CRCompText cycle = Describe(list);
  ASSERT_EQ(d->VVLoadTexture(&cycle), 1) << d.Comment();
  char name[RU_MAX_PATH + 1] = "";
  cycle.CTGetTexture(name);
  EXPECT_EQ(std::string(name), red);  // it names the first frame, keeping its own source
  cycle.CTGetSource(name);
  EXPECT_EQ(std::string(name), list);

  const int mesh = Panel(&cycle);
  ASSERT_EQ(d.Render(), 1);
  EXPECT_TRUE(Near(d.At(D3DVECTOR{2, 0, 3}), kRed));
  ExpectColours(Run(7), {kRed, kRed, kGreen, kYellow, kYellow, kYellow, kRed});

  // Loaded again, the animation is found, not read again.
  ASSERT_EQ(std::remove(list.c_str()), 0);
  CRCompText again = Describe(list);
  ASSERT_EQ(d->VVLoadTexture(&again), 1);
  again.CTGetTexture(name);
  EXPECT_EQ(std::string(name), red);

  // A deleted mesh builder's faces leave the list; later ticks do not touch them.
  ASSERT_NE(DXAnimatedFaces(), nullptr);
  EXPECT_FALSE(DXAnimatedFaces()->entries.empty());
  ASSERT_EQ(d->VVDeleteMeshBuilder(mesh), 1);
  EXPECT_TRUE(DXAnimatedFaces()->entries.empty());
  EXPECT_EQ(d->VVAnimationClick(), 1);
}

TEST_F(Animation, AOneFrameListIsSetOnceSoItsSurfaceStaysSteady) {
  const std::string red = d.Texture("red.bmp", kRed, kRed);
  const std::string text = red + "|1\n";
  CRCompText still = Describe(d.dir.Write("still.anb", std::vector<uint8_t>(text.begin(), text.end())));
  ASSERT_EQ(d->VVLoadTexture(&still), 1);
  Panel(&still);
  ExpectColours(Run(1), {kRed});  // the first tick shows the frame
  // Later ticks set nothing: the panel's faces stay as they are and it joins the steady batch.
  ExpectColours(Run(RMStepsToJoinBatch(1) + 1), std::vector<uint32_t>(RMStepsToJoinBatch(1) + 1, kRed));
  EXPECT_EQ(RMBatchedMeshes(g_rw.device), 1);
}

TEST_F(Animation, ASlidingTextureMovesEveryVertexOfAFaceFromItsOwnBase) {
  CRCompText slide = Describe(d.Texture("halves.bmp", kRed, kGreen));
  slide.CTSetIsSampledAnimation(1);
  slide.CTSetSampledAnimType(SA_STRAIGHT_LINE);
  slide.CTSetSampledAnimDirection(0.0f);
  slide.CTSetSampledAnimDistance(0.25f);
  ASSERT_EQ(d->VVLoadTexture(&slide), 1) << d.Comment();
  const int mesh = Panel(&slide);
  // A face of four vertices joins too: all four scroll.
  IDirect3DRMMeshBuilder* builder = nullptr;
  ASSERT_TRUE(DXGetMeshBuilder(mesh, &builder));
  IDirect3DRMFace* quad = nullptr;
  ASSERT_EQ(builder->CreateFace(&quad), D3DRM_OK);
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& c : corners) quad->AddVertex(-1, c[1], c[0]);
  for (int k = 0; k < 4; ++k) quad->SetTextureCoordinates(k, corners[k][0], corners[k][1]);
  DXRegisterAnimatedFace(&slide, quad);

  const std::vector<float> base = Coordinates(mesh);
  ASSERT_EQ(d.Render(), 1);
  const uint32_t start = d.At(D3DVECTOR{2, 0, 3});
  ASSERT_TRUE(Near(start, kRed) || Near(start, kGreen));
  CRAnimatedImage* image = ImageOf(&slide);
  ASSERT_NE(image, nullptr);
  for (int tick = 1; tick <= 6; ++tick) {
    ASSERT_EQ(d->VVAnimationClick(), 1);
    float ds = 0, dt = 0;
    int wave = 0;
    image->AIGetDeltaST(&ds, &dt, &wave);
    const std::vector<float> now = Coordinates(mesh);
    ASSERT_EQ(now.size(), base.size());
    for (size_t i = 0; i < now.size(); i += 2) {
      EXPECT_FLOAT_EQ(now[i], base[i] + ds) << "tick " << tick << " vertex " << i / 2;
      EXPECT_FLOAT_EQ(now[i + 1], base[i + 1] + dt) << "tick " << tick << " vertex " << i / 2;
    }
  }
  // A quarter a tick: after six the texture has moved on by one and a half, the other half shows.
  ASSERT_EQ(d.Render(), 1);
  EXPECT_TRUE(Near(d.At(D3DVECTOR{2, 0, 3}), Near(start, kRed) ? kGreen : kRed));
}

TEST_F(Animation, ASquirmMovesByTheWaveOfTheListsCounters) {
  CRCompText squirm = Describe(d.Texture("red.bmp", kRed, kRed));
  squirm.CTSetIsSampledAnimation(1);
  squirm.CTSetSampledAnimType(SA_SQUIRM);
  squirm.CTSetSampledAnimDistance(1.0f);
  ASSERT_EQ(d->VVLoadTexture(&squirm), 1);
  const int mesh = Panel(&squirm);
  const std::vector<float> base = Coordinates(mesh);
  DXAnimatedFaceList* list = DXAnimatedFaces();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->scrollWave, 0);
  EXPECT_EQ(list->squirm, 35);
  ASSERT_EQ(d->VVAnimationClick(), 1);
  list->scrollWave = 0;
  list->squirm = 136;  // a quarter of its period: the wave is at its top, 544 x 0.0001 = 0.0544
  ASSERT_EQ(d->VVAnimationClick(), 1);
  const std::vector<float> now = Coordinates(mesh);
  ASSERT_EQ(now.size(), base.size());
  for (size_t i = 0; i < now.size(); i += 2) {
    EXPECT_FLOAT_EQ(now[i], base[i]) << i / 2;  // the scroll wave is at 0
    EXPECT_FLOAT_EQ(now[i + 1], base[i + 1] * (1 + 0.0544f)) << i / 2;
  }
  // Once per image and tick, and round to 0 after their periods.
  EXPECT_EQ(list->scrollWave, 1);
  EXPECT_EQ(list->squirm, 137);
  list->scrollWave = 722;
  list->squirm = 544;
  ASSERT_EQ(d->VVAnimationClick(), 1);
  EXPECT_EQ(list->scrollWave, 0);
  EXPECT_EQ(list->squirm, 0);
}

TEST_F(Animation, AStreamsSixteenBitPicturesShowOnEveryPanelAfterEachTick) {
  CRCompText first = Stream(0), second = Stream(0);
  ASSERT_EQ(d->VVLoadTexture(&first), 1) << d.Comment();
  ASSERT_EQ(d->VVLoadTexture(&second), 1);
  Panel(&first);
  Panel(&second, 7);
  d.Look(14, 0, 6, {-1, 0, 0});
  // The plug-in was asked for 16 bits: its one pixel is 5-5-5, blue counting frames to 31.
  auto blue = [&](float z) { return int(d.At(D3DVECTOR{2, 0, z}) & 0xFF); };
  ASSERT_EQ(d.Render(), 1);
  const int start = (blue(3) * 31 + 127) / 255;
  EXPECT_EQ(blue(3), start * 255 / 31);
  for (int tick = 1; tick <= 3; ++tick) {
    ASSERT_EQ(d->VVAnimationClick(), 1);
    ASSERT_EQ(d.Render(), 1);
    const int want = ((start + tick) & 31) * 255 / 31;
    EXPECT_NEAR(blue(3), want, 1) << "tick " << tick;
    EXPECT_NEAR(blue(9), want, 1) << "tick " << tick;
  }
  // A channel that has no picture yet fails the load.
  CRCompText quiet = Stream(1);
  EXPECT_EQ(d->VVLoadTexture(&quiet), 0);
}

TEST_F(Animation, TwoSurfacesOfOneStreamTakeEachOfItsPicturesOnce) {
  const std::string frames = d.dir.Path() + "/frames.log";
  auto taken = [&] {
    std::ifstream in(frames);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  };
  CRCompText first = Stream(0), second = Stream(0);
  ASSERT_EQ(d->VVLoadTexture(&first), 1) << d.Comment();
  ASSERT_EQ(d->VVLoadTexture(&second), 1);
  const int near = Panel(&first), far = Panel(&second, 7);
  d.Look(14, 0, 6, {-1, 0, 0});
  // Both surfaces show the one texture object, so its texels are converted once a change.
  IDirect3DRMMeshBuilder *nearMesh = nullptr, *farMesh = nullptr;
  ASSERT_TRUE(DXGetMeshBuilder(near, &nearMesh) && DXGetMeshBuilder(far, &farMesh));
  ASSERT_GT(nearMesh->GetFaceCount(), 0);
  ASSERT_GT(farMesh->GetFaceCount(), 0);
  ASSERT_NE(nearMesh->GetFace(0)->GetTexture(), nullptr);
  EXPECT_EQ(nearMesh->GetFace(0)->GetTexture(), farMesh->GetFace(0)->GetTexture());

  setenv("TALVO_TEST_RSI_FRAMES", frames.c_str(), 1);
  ASSERT_EQ(d.Render(), 1);
  EXPECT_EQ(taken(), 0);  // drawing takes no picture
  for (int tick = 1; tick <= 3; ++tick) {
    ASSERT_EQ(d->VVAnimationClick(), 1);
    EXPECT_EQ(taken(), tick) << "tick " << tick;  // one picture a tick, however many surfaces
    ASSERT_EQ(d.Render(), 1);
    EXPECT_EQ(taken(), tick) << "tick " << tick;
    EXPECT_EQ(d.At(D3DVECTOR{2, 0, 3}), d.At(D3DVECTOR{2, 0, 9})) << "tick " << tick;
  }
}

}  // namespace
}  // namespace dxtest
