// Animated textures on a panel, rendered and read back tick by tick: texture lists, a sliding
// texture and the pictures of a stream plug-in.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "scenetest.h"

namespace scenetest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

class Animation : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    DefaultAmbience();
  }

  // A wall 3 high and 4 long at x = -2 from z = 4, facing the camera's side, showing `texture`.
  int Panel(CRCompText* texture, float z = 4) {
    int frame = 0, mesh = 0;
    AddFrame(-2, -1.5f, z, &frame, &mesh);
    D3DVECTOR outline{0, 3, 4};
    CRCompPanel flat;
    flat.CPInitialise();
    EXPECT_EQ(loader_->VVAddBasePanel(mesh, &outline, texture, &flat, 0, nullptr), 1);
    return frame;
  }

  std::string List(const std::string& name, const std::string& text) {
    return dir_.Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }


  // The colour at the probe after each of `ticks` ticks, as 0x00RRGGBB.
  std::vector<uint32_t> Run(int ticks, D3DVECTOR probe = {-2, 0, 5}) {
    std::vector<uint32_t> seen;
    for (int i = 0; i < ticks; ++i) {
      EXPECT_EQ(loader_->VVAnimationClick(), 1);
      Render();
      seen.push_back(At(probe));
    }
    return seen;
  }

  // Colours near the expected ones, tick by tick.
  static void ExpectColours(const std::vector<uint32_t>& seen, const std::vector<uint32_t>& want) {
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_TRUE(Near(seen[i], want[i])) << "tick " << i + 1;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(Animation, ATextureListShowsEachFrameForItsTicks) {
  EXPECT_EQ(loader_->VVAnimationClick(), 1);  // nothing loaded yet
  const std::string red = Texture("red.bmp", kRed, kRed);
  Texture("green.bmp", kGreen, kGreen);
  Texture("blue.bmp", kBlue, kBlue);
  // Frames of 2, 1 and 3 ticks; the list's own folder is found through the token.
  const std::string text = "# three frames\r\n\r\n  \t\r\n" + red +
                           "|2\r\n?TALVORWQDIR?green.bmp|1\n?TALVORWQDIR?blue.bmp|3|\n";
  const std::string list = List("cycle.anb", text);
  CRCompText cycle = Describe(list);
  ASSERT_EQ(loader_->VVLoadTexture(&cycle), 1) << Comment();
  char name[RU_MAX_PATH + 1] = "";
  cycle.CTGetTexture(name);
  EXPECT_EQ(std::string(name), red);  // it names the first frame
  cycle.CTGetSource(name);
  EXPECT_EQ(std::string(name), list);

  Panel(&cycle);
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0, 5}), kRed));
  ExpectColours(Run(7), {kRed, kRed, kGreen, kBlue, kBlue, kBlue, kRed});

  // Reading the list left it as it was; loaded again, the animation is found, not read again.
  EXPECT_EQ(Read(list), text);
  ASSERT_EQ(std::remove(list.c_str()), 0);
  CRCompText again = Describe(list);
  ASSERT_EQ(loader_->VVLoadTexture(&again), 1);
  again.CTGetTexture(name);
  EXPECT_EQ(std::string(name), red);
}

TEST_F(Animation, OddListLinesAreSkippedOrReadAsTheyStand) {
  Texture("red.bmp", kRed, kRed);
  Texture("green.bmp", kGreen, kGreen);
  Texture("blue.bmp", kBlue, kBlue);
  Texture("white.bmp", kWhite, kWhite);
  const std::string tok = "?TALVORWQDIR?";
  const std::string text =
      tok + "red.bmp\n" +                  // no ticks field
      tok + "green.bmp|\n" +               // a bar at the end: no ticks field either
      tok + "white.bmp|2|\n" +             // a trailing bar gives no icon index
      tok + "blue.bmp|abc\n" +             // ticks that are not a number: shown for one tick
      tok + "missing.bmp|5\n" +            // no such picture and no fail-safe: left out
      "#" + std::string(290, 'x') + tok +  // read in pieces: the rest is a line of its own
      "red.bmp|1\n" + tok + "green.bmp|-1\n";  // -1: shown for ever
  CRCompText odd = Describe(List("odd.anb", text));
  ASSERT_EQ(loader_->VVLoadTexture(&odd), 1) << Comment();
  Panel(&odd);
  ExpectColours(Run(8), {kWhite, kWhite, kBlue, kRed, kGreen, kGreen, kGreen, kGreen});
}

TEST_F(Animation, ListsWithoutFramesFailAndFramesFallBackToTheFailSafe) {
  CRCompText empty = Describe(List("empty.anb", "# nothing\n\n"));
  EXPECT_EQ(loader_->VVLoadTexture(&empty), 0);
  CRCompText missing = Describe(dir_.Path() + "/absent.anb");
  EXPECT_EQ(loader_->VVLoadTexture(&missing), 0);

  CRCompText failSafe = Describe(Texture("safe.bmp", kYellow, kYellow));
  ASSERT_EQ(loader_->VVSetFailSafeTexture(&failSafe), 1);
  const std::string text = Texture("blue.bmp", kBlue, kBlue) + "|1\n" + dir_.Path() + "/gone.bmp|1\n";
  CRCompText list = Describe(List("gone.anb", text));
  ASSERT_EQ(loader_->VVLoadTexture(&list), 1);
  Panel(&list);
  ExpectColours(Run(4), {kBlue, kYellow, kBlue, kYellow});
}

TEST_F(Animation, ASampledTextureSlidesAcrossThePanel) {
  CRCompText slide = Describe(Texture("halves.bmp", kRed, kGreen));
  slide.CTSetIsSampledAnimation(1);
  slide.CTSetSampledAnimType(0);  // a straight line along s
  slide.CTSetSampledAnimDirection(0.0f);
  slide.CTSetSampledAnimDistance(0.25f);
  ASSERT_EQ(loader_->VVLoadTexture(&slide), 1) << Comment();
  Panel(&slide);
  Render();
  const uint32_t before = At(D3DVECTOR{-2, 0, 5});
  ASSERT_TRUE(Near(before, kRed) || Near(before, kGreen));
  const uint32_t other = Near(before, kRed) ? kGreen : kRed;
  // Half a texture after two ticks, a whole one (back where it began) after four.
  ExpectColours(Run(4), {before, other, other, before});
}

TEST_F(Animation, AStreamChannelsFramesReachEveryPanelShowingIt) {
  CRCompText stream = Describe("teststream_rsi.dll");
  stream.CTSetTexture("teststream_rsi.dll");
  stream.CTSetIsStreamInterface(1);
  stream.CTSetStreamChannelID(0);
  ASSERT_EQ(loader_->VVLoadTexture(&stream), 1) << Comment();
  const int near = Panel(&stream);
  CRCompText second = Describe("teststream_rsi.dll");
  second.CTSetTexture("teststream_rsi.dll");
  second.CTSetIsStreamInterface(1);
  second.CTSetStreamChannelID(0);
  ASSERT_EQ(loader_->VVLoadTexture(&second), 1);
  Panel(&second, 9);
  // The channel's picture is one pixel whose blue counts the frames drawn.
  Render();
  const uint32_t first = At(D3DVECTOR{-2, 0, 5}) & 0xFF;
  for (uint32_t tick = 1; tick <= 3; ++tick) {
    ASSERT_EQ(loader_->VVAnimationClick(), 1);
    Render();
    EXPECT_EQ(At(D3DVECTOR{-2, 0, 5}) & 0xFF, first + tick);
    EXPECT_EQ(At(D3DVECTOR{-2, 0, 10}) & 0xFF, first + tick);
  }
  // A panel that goes leaves the animation; the other one keeps changing.
  ASSERT_EQ(loader_->VVDeleteChildFrame(root_, near), 1);
  ASSERT_EQ(loader_->VVAnimationClick(), 1);
  Render();
  EXPECT_EQ(At(D3DVECTOR{-2, 0, 10}) & 0xFF, first + 4);

  // A channel that has no picture yet fails the load.
  CRCompText quiet = Describe("teststream_rsi.dll");
  quiet.CTSetTexture("teststream_rsi.dll");
  quiet.CTSetIsStreamInterface(1);
  quiet.CTSetStreamChannelID(1);
  EXPECT_EQ(loader_->VVLoadTexture(&quiet), 0);
}

}  // namespace
}  // namespace scenetest
