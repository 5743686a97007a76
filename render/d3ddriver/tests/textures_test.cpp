// Still textures in this driver's store: its error codes for sources it cannot load, one record
// per image, and the fail-safe descriptions that outlive a scene.
#include <tuple>

#include "dxstate.h"
#include "dxtest.h"

namespace dxtest {
namespace {

CRCompText Describe(const std::string& source, bool skyFace = false) {
  CRCompText t;
  t.CTInitialise();
  t.CTSetSource(source.c_str());
  t.CTSetIsSkyFace(skyFace);
  return t;
}

TEST(Textures, SourcesThatCannotBeLoadedGiveTheirCodesAndNameThemselves) {
  pktest::TempDir files;
  struct Case {
    std::string source;
    unsigned code;  // 5: none set
  };
  const Case cases[] = {
      {files.Path() + "/missing.bmp", 400},
      {files.Write("notes.txt", {'h', 'i'}), 168},
      {files.Write("picture.ppm", {'P', '6'}), 5},
  };
  for (const Case& c : cases) {
    Driver d;  // a code once set stays: each case on a driver opened afresh
    ASSERT_TRUE(d.Open());
    CRCompText t = Describe(c.source);
    EXPECT_EQ(d->VVLoadTexture(&t), 0) << c.source;
    EXPECT_EQ(d.Error(), c.code) << c.source;
    EXPECT_EQ(d.Comment(), c.source);
  }
  // One image, one record: loaded twice as a plain texture, once more as a sky face.
  Driver d;
  ASSERT_TRUE(d.Open());
  const std::string red = d.Texture("red.bmp", kRed, kRed);
  for (bool skyFace : {false, false, true}) {
    CRCompText t = Describe(red, skyFace);
    EXPECT_EQ(d->VVLoadTexture(&t), 1);
  }
  EXPECT_EQ(StoredTextures(), (std::vector<std::string>{red, red}));
}

TEST(Textures, TheFailSafeOutlivesTheSceneAndASkyFaceLoadsItAgainOnDemand) {
  Driver d;
  ASSERT_TRUE(d.Open());
  CRCompText failSafe = Describe(d.Texture("safe.bmp", kYellow, kYellow));
  ASSERT_EQ(d->VVSetFailSafeTexture(&failSafe), 1);
  const std::string missing = d.dir.Path() + "/missing.bmp";
  CRCompText plain = Describe(missing);
  ASSERT_EQ(d->VVLoadTexture(&plain), 1);  // the fail-safe stands in
  char name[RU_MAX_PATH + 1] = "";
  plain.CTGetTexture(name);
  EXPECT_EQ(std::string(name), d.dir.Path() + "/safe.bmp");

  // A new scene: the store is empty, so a plain surface fails until ordinal 36 runs again, while a
  // sky face gets the sky fail-safe, loaded anew as a sky face with the face's own tiling.
  ASSERT_EQ(d->VVDestroyScene(), 1);
  ASSERT_EQ(d->VVInitScene(), 1);
  RECT window{0, 0, d.width, d.height};
  ASSERT_EQ(d->VVBuildScene(&window, 1.1f, &d.root, 0), 1);
  EXPECT_TRUE(StoredTextures().empty());
  CRCompText again = Describe(missing);
  EXPECT_EQ(d->VVLoadTexture(&again), 0);
  CRCompText face = Describe(missing, true);
  face.CTSetTiling(2, 3);
  ASSERT_EQ(d->VVLoadTexture(&face), 1);
  int skyFace = 0, across = 0, down = 0;
  face.CTGetIsSkyFace(&skyFace);
  face.CTGetTiling(&across, &down);
  EXPECT_EQ(std::tuple(skyFace, across, down), std::tuple(1, 2, 3));  // the face's own tiling
  EXPECT_EQ(StoredTextures(), std::vector<std::string>{d.dir.Path() + "/safe.bmp"});
}

}  // namespace
}  // namespace dxtest
