/*
 * Drives sliding textures and frame-cycled textures one tick at a time and compares what they
 * report with hand-worked tables. The sliding tests build an animation with Slide, then alternate
 * SAClick, which moves it, with SAGetDeltaST, which reads the shift. The frame tests share the
 * globals below: Listen, installed as the image's callback, appends each call to g_heard, and a
 * frame is known by its position in g_frames. The last test puts several images under one control,
 * which finds them by description and ticks and resets them together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/streamplugin.h"
#include "picturekit/sampledanim.h"
#include "picturekit/texturelist.h"
#include "picturekit/textureanim.h"

namespace {

// ------------------------------------------------------------------------------ sliding textures

CRSampled* Slide(int type, float direction, float distance) {
  // The caller owns the result until an image accepts it through AIAddSampledAnimation. The type
  // is a plain int so that tests can also pass values outside the named ones.
  auto* sampled = new CRSampled;
  sampled->SAInitialise();
  sampled->CTSetIsSampledAnimation(1);
  sampled->CTSetSampledAnimType(type);
  sampled->CTSetSampledAnimDirection(direction);
  sampled->CTSetSampledAnimDistance(distance);
  return sampled;
}

// How far apart two texture shifts are, ignoring whole texture widths.
double Apart(double a, double b) { return std::fabs(std::remainder(a - b, 1.0)); }

// Types -1 and 17 must behave like a straight line. Direction 90 puts the whole 0.25 into dt, so
// the position runs 0.25, 0.5, 0.75, 1.0, and then 1.25 folds to 0.25. That fifth step is reported
// as 0.25 - 1.0 = -0.75. Quarters are exact in binary floating point, which allows the exact
// comparison of dt.
TEST(SampledAnimation, StraightLineFoldsTheWrapIntoTheStep) {
  for (int type : {int(SA_STRAIGHT_LINE), -1, 17}) {
    CRSampled* sampled = Slide(type, 90.0f, 0.25f);
    const float expectedT[] = {0.25f, 0.25f, 0.25f, 0.25f, -0.75f, 0.25f};
    for (float t : expectedT) {
      sampled->SAClick();
      // Starting from 1 shows that the zeros expected below were really written.
      float ds = 1, dt = 1;
      int squirm = 1;
      sampled->SAGetDeltaST(&ds, &dt, &squirm);
      EXPECT_NEAR(ds, 0.0f, 1e-6) << type;
      EXPECT_EQ(dt, t) << type;  // the fourth tick lands on 1.0 exactly, which does not wrap
      EXPECT_EQ(squirm, 0);
    }
    delete sampled;
  }
}

// The same kind of movement read as a position instead of a step: 0.4, 0.8, then 1.2 folded to
// 0.2, then 0.6. In step mode the third reading would be 0.2 - 0.8 = -0.6.
TEST(SampledAnimation, AbsoluteModeReportsOffsets) {
  CRSampled* sampled = Slide(SA_STRAIGHT_LINE, 0.0f, 0.4f);
  sampled->SASetDeltaSTAbsolute(1);
  int flag = 0;
  sampled->SAGetDeltaSTAbsolute(&flag);
  EXPECT_EQ(flag, 1);
  for (float s : {0.4f, 0.8f, 0.2f, 0.6f}) {
    sampled->SAClick();
    float ds = 0, dt = 0;
    int squirm = 0;
    sampled->SAGetDeltaST(&ds, &dt, &squirm);
    EXPECT_NEAR(ds, s, 1e-6);
    EXPECT_NEAR(dt, 0.0f, 1e-6);
  }
  delete sampled;
}

// The direction is the turn per tick here. The circle adds 100 degrees each time and folds at 360,
// so 400 becomes 40. The figure of eight runs on to 400 before it turns back, then down to -100
// before it turns again; reaching 0 exactly does not turn it.
TEST(SampledAnimation, AnglesOfCircleAndFigureOfEight) {
  struct Case {
    int type;
    std::vector<double> angles;
  } cases[] = {
      {SA_CIRCLE, {100, 200, 300, 40, 140, 240, 340, 80}},
      {SA_FIGURE_OF_EIGHT, {100, 200, 300, 400, 300, 200, 100, 0, -100, 0, 100}},
  };
  const float distance = 0.3f;
  for (const Case& c : cases) {
    CRSampled* sampled = Slide(c.type, 100.0f, distance);
    for (double angle : c.angles) {
      sampled->SAClick();
      float ds = 0, dt = 0;
      int squirm = 0;
      sampled->SAGetDeltaST(&ds, &dt, &squirm);
      // Degrees to radians: the divisor is 180 / pi.
      const double radians = angle / 57.29577951308232;
      // A step with a wrap folded in differs from the plain one by a whole texture width, such as
      // 0.7 against -0.3, so only the remainder is compared.
      EXPECT_LT(Apart(ds, std::cos(radians) * distance), 1e-5) << c.type << " at " << angle;
      EXPECT_LT(Apart(dt, std::sin(radians) * distance), 1e-5) << c.type << " at " << angle;
    }
    delete sampled;
  }
}

TEST(SampledAnimation, ZigZagSwingsSideways) {
  // Phase 0.5, 1.0, -1.0, -0.5, 0.0, 0.5: the sideways step is positive only while it is above 0.
  CRSampled* sampled = Slide(SA_ZIGZAG, 60.0f, 0.5f);
  for (int sign : {1, 1, -1, -1, -1, 1}) {
    sampled->SAClick();
    float ds = 0, dt = 0;
    int squirm = 0;
    sampled->SAGetDeltaST(&ds, &dt, &squirm);
    // cos 60 * 0.5 = 0.25 is the part that changes sign; the sine part, about 0.433, keeps its
    // direction throughout.
    EXPECT_LT(Apart(ds, sign * 0.25), 1e-5);
    EXPECT_LT(Apart(dt, std::sin(60.0 / 57.29577951308232) * 0.5), 1e-5);
  }
  delete sampled;
}

// Setting the type alone does not raise the flag; the first tick does, and going back to a
// straight line afterwards does not lower it. From then on both shifts equal the distance, 0.7,
// whatever the direction: a straight line at 30 degrees would give about 0.61 for ds.
TEST(SampledAnimation, SquirmIsForGood) {
  CRSampled* sampled = Slide(SA_SQUIRM, 30.0f, 0.7f);
  float ds = 0, dt = 0;
  int squirm = 1;
  sampled->SAGetDeltaST(&ds, &dt, &squirm);
  EXPECT_EQ(squirm, 0);
  sampled->SAClick();
  sampled->CTSetSampledAnimType(SA_STRAIGHT_LINE);
  for (int i = 0; i < 3; ++i) {
    sampled->SAClick();
    sampled->SAGetDeltaST(&ds, &dt, &squirm);
    EXPECT_EQ(squirm, 1);
    EXPECT_FLOAT_EQ(ds, 0.7f);
    EXPECT_FLOAT_EQ(dt, 0.7f);
  }
  // The description part copies in whole; the running state stays.
  CRCompText other;
  other.CTInitialise();
  other.CTSetTiling(3, 2);
  EXPECT_EQ(sampled->SACopyFrom(&other), 1);
  int across = 0, down = 0;
  sampled->SAGetTiling(&across, &down);
  // Checks both numbers at once: 3 * 10 + 2.
  EXPECT_EQ(across * 10 + down, 32);
  sampled->SAGetDeltaST(&ds, &dt, &squirm);
  EXPECT_EQ(squirm, 1);
  EXPECT_FLOAT_EQ(ds, 1.0f);  // the copied description's distance
  delete sampled;
}

// ---------------------------------------------------------------------------- animated textures

// What the driver heard during each tick.
struct Heard {
  void* mesh;
  // An index into g_frames.
  int frame;
  // The three flags as the image showed them during the call. Expected values such as {meshA, 0,
  // 1, 0, 0} list them in this order.
  int frameChange, slide, pluginClick;
  bool operator==(const Heard&) const = default;
};
std::vector<Heard> g_heard;
// Frames are told apart by address alone. The same addresses also serve as mesh handles, which
// Listen only records and compares.
CPicturekitList g_frames[3];
void* g_stopAfter = nullptr;

int Listen(void* mesh, void* animated, CPicturekitList* frame) {
  auto* image = static_cast<CRAnimatedImage*>(animated);
  // The flags must be read inside the callback, because the image has lowered them again by the
  // time AIClick returns. The subtraction is valid only for frames that lie in g_frames.
  g_heard.push_back({mesh, static_cast<int>(frame - g_frames), image->AIIsANBFileTypeClick(),
                     image->AIIsDeltaSTClick(), image->AIIsPluginClick()});
  // Returning 0 ends the round, so meshes later in the order are not told on this tick.
  return mesh == g_stopAfter ? 0 : 1;
}

class AnimatedTexture : public ::testing::Test {
 protected:
  // The globals outlive each test, so what an earlier one left there is cleared first.
  void SetUp() override {
    g_heard.clear();
    g_stopAfter = nullptr;
    image.AIInitialise();
    image.AISetCallBack(Listen);
    image.AIAddMeshReference(meshA);
  }
  // The plug-in test gets its plug-in with owns 0 and does not delete it; the list is dropped here
  // instead.
  void TearDown() override { RUDropPluginList(); }
  // Ticks once and returns what the meshes heard.
  std::vector<Heard> Tick() {
    g_heard.clear();
    image.AIClick();
    return g_heard;
  }
  CRAnimatedImage image;
  void* meshA = &g_frames[0];
  void* meshB = &g_frames[1];
};

// Counts 2, 1 and 3 make a cycle of six ticks, so tick 7 opens frame 0 again. The nominated
// texture is the first frame even before any tick.
TEST_F(AnimatedTexture, FramesCycleByTheirTickCounts) {
  const unsigned counts[] = {2, 1, 3};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(image.AIAddImage(&g_frames[i], counts[i]), 1);
  CPicturekitList* first = nullptr;
  ASSERT_EQ(image.AIGetNominatedTexture(&first), 1);
  EXPECT_EQ(first, &g_frames[0]);

  // Ten ticks show frames 0 0 1 2 2 2 0 0 1 2; each new frame is announced with the flag.
  const std::vector<std::vector<Heard>> expected = {
      {{meshA, 0, 1, 0, 0}}, {}, {{meshA, 1, 1, 0, 0}}, {{meshA, 2, 1, 0, 0}}, {}, {},
      {{meshA, 0, 1, 0, 0}}, {}, {{meshA, 1, 1, 0, 0}}, {{meshA, 2, 1, 0, 0}}};
  for (size_t t = 0; t < expected.size(); ++t) EXPECT_EQ(Tick(), expected[t]) << "tick " << t + 1;
  // Tick 10 announced a new frame, so this shows that the flag does not outlast its tick.
  EXPECT_EQ(image.AIIsANBFileTypeClick(), 0);

  // Tick 10 was the first of frame 2's three ticks; the reset drops the other two and the next
  // tick opens frame 0.
  image.AIReset();
  EXPECT_EQ(Tick(), (std::vector<Heard>{{meshA, 0, 1, 0, 0}}));
}

// A frame counted 0 shows for one tick, also when it opens the list.
TEST_F(AnimatedTexture, FrameCountedZeroShowsForOneTick) {
  image.AIAddImage(&g_frames[0], 0);
  image.AIAddImage(&g_frames[1], 0);
  const std::vector<std::vector<Heard>> expected = {
      {{meshA, 0, 1, 0, 0}}, {{meshA, 1, 1, 0, 0}}, {{meshA, 0, 1, 0, 0}}, {{meshA, 1, 1, 0, 0}}};
  for (size_t t = 0; t < expected.size(); ++t) EXPECT_EQ(Tick(), expected[t]) << "tick " << t + 1;
}

// With a count of 2 the only frame starts over on ticks 3 and 5. The meshes are told again, but
// with frameChange 0 because the picture is the same; only the very first showing carries the
// flag.
TEST_F(AnimatedTexture, SingleFrameRestartsWithoutTheFlag) {
  image.AIAddImage(&g_frames[0], 2);
  const std::vector<std::vector<Heard>> expected = {
      {{meshA, 0, 1, 0, 0}}, {}, {{meshA, 0, 0, 0, 0}}, {}, {{meshA, 0, 0, 0, 0}}};
  for (size_t t = 0; t < expected.size(); ++t) EXPECT_EQ(Tick(), expected[t]) << "tick " << t + 1;
}

TEST_F(AnimatedTexture, MeshesAreToldInOrderUntilOneSaysStop) {
  image.AIAddImage(&g_frames[0], 1);
  image.AIAddImage(&g_frames[1], 1);
  void* meshC = &g_frames[2];
  image.AIAddMeshReference(meshB);
  image.AIAddMeshReference(meshA);  // already referenced
  image.AIAddMeshReference(meshC);
  EXPECT_EQ(Tick(), (std::vector<Heard>{{meshA, 0, 1, 0, 0}, {meshB, 0, 1, 0, 0}, {meshC, 0, 1, 0, 0}}));
  image.AIDeleteMeshReference(meshB);
  image.AIDeleteMeshReference(meshB);  // no longer there
  EXPECT_EQ(Tick(), (std::vector<Heard>{{meshA, 1, 1, 0, 0}, {meshC, 1, 1, 0, 0}}));
  // The third tick returns to frame 0, and meshC, still referenced, hears nothing because meshA
  // answers 0.
  g_stopAfter = meshA;
  EXPECT_EQ(Tick(), (std::vector<Heard>{{meshA, 0, 1, 0, 0}}));

  CRAnimatedImage silent;  // no callback, no frames: ticks do nothing
  silent.AIInitialise();
  silent.AIAddMeshReference(meshA);
  g_heard.clear();
  EXPECT_EQ(silent.AIClick(), 1);
  silent.AIAddImage(&g_frames[0], 1);
  EXPECT_EQ(silent.AIClick(), 1);
  EXPECT_TRUE(g_heard.empty());
}

TEST_F(AnimatedTexture, SlidingTextureIsToldEveryTick) {
  float ds = 0, dt = 0, s = 0, t = 0;
  int squirm = 0, across = 0, down = 0, flag = 0;
  EXPECT_EQ(image.AIGetDeltaST(&ds, &dt, &squirm), 0);  // nothing attached yet
  EXPECT_EQ(image.AIGetTiling(&across, &down), 0);
  EXPECT_EQ(image.AISetDeltaSTAbsolute(1), 0);
  EXPECT_EQ(image.AIGetDeltaSTAbsolute(&flag), 0);
  EXPECT_EQ(image.AIGetDeltaSTSquirm(&s, &t), 0);
  EXPECT_EQ(image.AIIsDeltaST(), 0);

  // An accepted animation passes to the image and is not deleted here. An image takes only one:
  // the second is refused and stays with the caller, who deletes it.
  ASSERT_EQ(image.AIAddSampledAnimation(Slide(SA_STRAIGHT_LINE, 90.0f, 0.25f)), 1);
  CRSampled* second = Slide(SA_CIRCLE, 10.0f, 0.1f);
  EXPECT_EQ(image.AIAddSampledAnimation(second), 0);
  delete second;
  EXPECT_EQ(image.AIIsDeltaST(), 1);
  image.AIAddImage(&g_frames[0], 2);

  // The first tick of a frame tells the meshes twice: the new frame, then the slide.
  EXPECT_EQ(Tick(), (std::vector<Heard>{{meshA, 0, 1, 1, 0}, {meshA, 0, 0, 1, 0}}));
  EXPECT_EQ(Tick(), (std::vector<Heard>{{meshA, 0, 0, 1, 0}}));
  EXPECT_EQ(Tick(), (std::vector<Heard>{{meshA, 0, 0, 1, 0}}));  // restart, once
  EXPECT_EQ(image.AIIsDeltaSTClick(), 0);
  EXPECT_EQ(image.AIGetDeltaST(&ds, &dt, &squirm), 1);
  EXPECT_FLOAT_EQ(dt, 0.25f);
  // Switched only now, so that the 0.25 read above is a step; after three ticks the absolute
  // position would be 0.75.
  EXPECT_EQ(image.AISetDeltaSTAbsolute(1), 1);
  EXPECT_EQ(image.AIGetDeltaSTAbsolute(&flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(image.AIGetDeltaSTSquirm(&s, &t), 1);
  EXPECT_FLOAT_EQ(s, 0.0001f);
  EXPECT_FLOAT_EQ(t, 0.0001f);
}

TEST_F(AnimatedTexture, PluginFramesAreFlaggedForTheirTick) {
  D3DRMIMAGE picture{};
  EXPECT_EQ(image.AIGetPluginImage(&picture), 0);
  CRCompText* surface = new CRCompText;
  surface->CTInitialise();
  surface->CTSetTexture("teststream_rsi.dll");
  CRPluginList* list = nullptr;
  CRPlugin* plugin = nullptr;
  int owns = 1;
  ASSERT_EQ(RUFindOrLoadPlugin(&list, surface, &plugin, &owns), 1);
  ASSERT_EQ(owns, 0);

  ASSERT_EQ(image.AIAddPluginAnimation(plugin, 0), 1);
  // One plug-in animation per image: a second is refused even for another channel.
  EXPECT_EQ(image.AIAddPluginAnimation(plugin, 1), 0);
  EXPECT_EQ(image.AIIsPluginAnimation(), 1);
  image.AIAddImage(&g_frames[2], 5);
  // The new frame and the plug-in's picture arrive in a single call with both flags up, unlike a
  // slide, which gets a call of its own.
  EXPECT_EQ(Tick(), (std::vector<Heard>{{meshA, 2, 1, 0, 1}}));
  EXPECT_EQ(image.AIIsPluginClick(), 0);
  ASSERT_EQ(image.AIGetPluginImage(&picture), 1);
  EXPECT_EQ(*static_cast<uint32_t*>(picture.buffer1), 1u);

  image.AISetPluginFrameConverted(1);
  EXPECT_EQ(image.AIIsPluginFrameConverted(), 1);
  // Raising the click flag announces a new picture, so the mark that the last one was converted
  // has to fall.
  image.AISetPluginClick(1);
  EXPECT_EQ(image.AIIsPluginFrameConverted(), 0);

  // A channel that draws nothing raises no flag.
  CRAnimatedImage quiet;
  // A second image on the same plug-in, using channel 1. Tick drives only the fixture's image, so
  // g_heard is cleared and the tick made by hand.
  quiet.AIInitialise();
  quiet.AISetCallBack(Listen);
  quiet.AIAddMeshReference(meshA);
  quiet.AIAddImage(&g_frames[1], 1);
  quiet.AIAddPluginAnimation(plugin, 1);
  g_heard.clear();
  quiet.AIClick();
  EXPECT_EQ(g_heard, (std::vector<Heard>{{meshA, 1, 1, 0, 0}}));
}

TEST(AnimationControl, FindsTicksAndResetsByDescription) {
  CRAnimationControl control;
  control.ACInitialise();
  // Returns a new description. The test deletes those it only searches with; those added to the
  // control are left to it.
  auto describe = [](const char* source, int tiles) {
    auto* text = new CRCompText;
    text->CTInitialise();
    text->CTSetSource(source);
    text->CTSetIsSampledAnimation(1);
    text->CTSetTiling(tiles, tiles);
    return text;
  };
  std::vector<CRAnimatedImage*> images;
  for (int i = 0; i < 6; ++i) {  // more than one growth of the table
    auto* image = new CRAnimatedImage;
    image->AIInitialise();
    image->AIAddImage(&g_frames[i % 3], 1);
    image->AIAddImage(&g_frames[(i + 1) % 3], 1);
    ASSERT_EQ(control.ACAddAnimatedImage(describe(("C:\\w\\slide" + std::to_string(i) + ".bmp").c_str(), 1),
                                          image), 1);
    images.push_back(image);
  }
  CRAnimatedImage* found = nullptr;
  // The name matches despite other letter case and slashes.
  CRCompText* probe = describe("c:/W/SLIDE4.BMP", 1);
  ASSERT_EQ(control.ACFindAnimatedImage(probe, &found), 1);
  EXPECT_EQ(found, images[4]);
  delete probe;
  // Same file, but tiled 2 x 2 instead of 1 x 1, which makes it a different texture.
  probe = describe("C:\\w\\slide4.bmp", 2);  // drawn otherwise
  EXPECT_EQ(control.ACFindAnimatedImage(probe, &found), 0);
  delete probe;

  // Every texture ticks; a reset starts each at its first frame again.
  g_heard.clear();
  // Only this image gets a callback, so g_heard holds its calls alone while the other five tick
  // silently. Its frames are g_frames[0] and g_frames[1], one tick each.
  images[0]->AISetCallBack(Listen);
  images[0]->AIAddMeshReference(&g_frames[0]);
  control.ACClick();
  control.ACClick();
  control.ACReset();
  control.ACClick();
  EXPECT_EQ(g_heard, (std::vector<Heard>{{&g_frames[0], 0, 1, 0, 0},
                                         {&g_frames[0], 1, 1, 0, 0},
                                         {&g_frames[0], 0, 1, 0, 0}}));
}

}  // namespace
