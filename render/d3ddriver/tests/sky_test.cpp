// The sky box from six face files in both drivers, and from one picture cut into its faces.
#include <vector>

#include "dxstate.h"
#include "dxtest.h"

namespace dxtest {
namespace {

constexpr uint32_t kMagenta = 0xFF00FF, kCyan = 0x00FFFF;

TEST(Compare, ASkyOfSixFaceFilesShowsEachFaceOnItsSideInBothDrivers) {
  struct Face {
    const char* ending;
    uint32_t colour;
    D3DVECTOR direction, up;
  };
  const Face faces[] = {{"_fw", kRed, {0, 0, 1}, {0, 1, 0}},    {"_rh", kGreen, {1, 0, 0}, {0, 1, 0}},
                        {"_bk", kBlue, {0, 0, -1}, {0, 1, 0}},  {"_lf", kYellow, {-1, 0, 0}, {0, 1, 0}},
                        {"_up", kMagenta, {0, 1, 0}, {0, 0, 1}}, {"_dn", kCyan, {0, -1, 0}, {0, 0, 1}}};
  for (const char* file : {static_cast<const char*>(nullptr), "gldriver.dll"}) {
    SCOPED_TRACE(file ? file : "d3ddriver");
    Driver d(file);
    ASSERT_TRUE(d.Open());
    d.Unlit();
    for (const Face& f : faces) d.Texture(std::string("sky") + f.ending + ".bmp", f.colour, f.colour);
    // Any face's name gives the stem of all six.
    CRCompText sky;
    sky.CTInitialise();
    sky.CTSetSource((d.dir.Path() + "/sky_rh.bmp").c_str());
    ASSERT_EQ(d->VVSetSkyTexture(&sky), 1) << d.Comment();
    for (const Face& f : faces) {
      d.Look(0, 0, 0, f.direction, f.up);
      ASSERT_EQ(d.Render(), 1);
      EXPECT_TRUE(Near(d.At(Pixel{d.width / 2, d.height / 2}), f.colour)) << f.ending;
    }
  }
}

TEST(Sky, APictureIsCutIntoSixStoredFacesOnceAndAnEmptySourceTakesTheSkyAway) {
  Driver d;
  ASSERT_TRUE(d.Open());
  d.Unlit();
  const std::string picture = d.Texture("panorama.bmp", kCyan, kCyan);
  CRCompText sky;
  sky.CTInitialise();
  sky.CTSetSource(picture.c_str());
  ASSERT_EQ(d->VVSetSkyTexture(&sky), 1) << d.Comment();
  // The picture itself, then its faces under their local names.
  const std::vector<std::string> stored = StoredTextures();
  EXPECT_EQ(stored, (std::vector<std::string>{picture, picture + "_FW1x1", picture + "_RH1x1",
                                              picture + "_BK1x1", picture + "_LF1x1",
                                              picture + "_UP1x1", picture + "_DN1x1"}));
  ASSERT_EQ(d.Render(), 1);
  EXPECT_TRUE(Near(d.At(Pixel{d.width / 2, d.height / 2}), kCyan));

  // The same sky again, from a fresh description: its faces are found, nothing is cut again.
  CRCompText again;
  again.CTInitialise();
  again.CTSetSource(picture.c_str());
  const int mesh = g_rw.skyMesh;
  ASSERT_EQ(d->VVSetSkyTexture(&again), 1);
  EXPECT_EQ(StoredTextures(), stored);
  EXPECT_EQ(g_rw.skyMesh, mesh);

  CRCompText none;
  none.CTInitialise();
  EXPECT_EQ(d->VVSetSkyTexture(&none), 1);
  EXPECT_EQ(g_rw.skyMesh, -1);
  ASSERT_EQ(d.Render(), 1);
  EXPECT_TRUE(Near(d.At(Pixel{d.width / 2, d.height / 2}), kClear));
  EXPECT_EQ(d->VVSetSkyTexture(&none), 1);  // no sky to take away
}

TEST(Sky, TextureListFacesAnimateEachFaceAndAPlainListFallsBackToTheFailSafe) {
  Driver d;
  ASSERT_TRUE(d.Open());
  d.Unlit();
  const std::string red = d.Texture("red.bmp", kRed, kRed);
  const std::string green = d.Texture("green.bmp", kGreen, kGreen);
  const std::string blue = d.Texture("blue.bmp", kBlue, kBlue);
  // Forward: red then green; every other face blue then red.
  for (const char* ending : {"_fw", "_rh", "_bk", "_lf", "_up", "_dn"}) {
    const bool forward = std::string(ending) == "_fw";
    const std::string text = (forward ? red : blue) + "|1\n" + (forward ? green : red) + "|1\n";
    d.dir.Write(std::string("sky") + ending + ".anb", std::vector<uint8_t>(text.begin(), text.end()));
  }
  CRCompText sky;
  sky.CTInitialise();
  sky.CTSetSource((d.dir.Path() + "/sky_dn.anb").c_str());
  ASSERT_EQ(d->VVSetSkyTexture(&sky), 1) << d.Comment();
  auto look = [&](D3DVECTOR direction) {
    d.Look(0, 0, 0, direction);
    EXPECT_EQ(d.Render(), 1);
    return d.At(Pixel{d.width / 2, d.height / 2});
  };
  EXPECT_TRUE(Near(look({0, 0, 1}), kRed));
  EXPECT_TRUE(Near(look({1, 0, 0}), kBlue));
  ASSERT_EQ(d->VVAnimationClick(), 1);  // the first tick shows the first frames
  ASSERT_EQ(d->VVAnimationClick(), 1);
  EXPECT_TRUE(Near(look({0, 0, 1}), kGreen));
  EXPECT_TRUE(Near(look({1, 0, 0}), kRed));

  // A list whose name has no face ending is no sky of lists: the sky fail-safe stands in.
  CRCompText failSafe = d.Loaded(d.Texture("safe.bmp", kYellow, kYellow));
  ASSERT_EQ(d->VVSetFailSafeTexture(&failSafe), 1);
  const std::string text = red + "|1\n";
  CRCompText plain;
  plain.CTInitialise();
  plain.CTSetSource(d.dir.Write("plain.anb", std::vector<uint8_t>(text.begin(), text.end())).c_str());
  ASSERT_EQ(d->VVSetSkyTexture(&plain), 1) << d.Comment();
  EXPECT_TRUE(Near(look({0, 0, 1}), kYellow));
}

}  // namespace
}  // namespace dxtest
