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

}  // namespace
}  // namespace dxtest
