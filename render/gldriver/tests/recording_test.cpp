// AVI recording through the loader: the film holds the pictures the driver showed.
#include <filesystem>
#include <string>

#include "avirec/avirec.h"
#include "filmcheck.h"
#include "scenetest.h"

namespace scenetest {
namespace {

class Recording : public SceneTest {
 protected:
  // A yellow floor under the camera: the picture's bottom is yellow, its top the clear colour.
  void Build() {
    DefaultAmbience();
    floorTexture_ = Loaded(Texture("floor.bmp", kYellow, kYellow));
    int floor = 0, floorMesh = 0;
    AddFrame(0, -2, 0, &floor, &floorMesh);
    CRFootPrint outline;
    outline.FPInitialise();
    for (auto [x, z] : {std::pair{-20, 1}, {20, 1}, {20, 40}, {-20, 40}})
      outline.FPAddVertex(float(x), 0, float(z));
    CRCompPanel flat;
    flat.CPInitialise();
    ASSERT_EQ(loader_->VVAddBasePanel(floorMesh, &outline, &floorTexture_, &flat, 1, nullptr), 1);
  }
  CRCompText floorTexture_;
};

TEST_F(Recording, FilmHoldsTheRenderedPicturesUpright) {
  Build();
  const std::string film = dir_.Path() + "/walk.avi";
  // Start frame 1 and one frame per file: the frames counted 1 to 3, then the end.
  ASSERT_EQ(loader_->VVSetAVIRecordData(const_cast<char*>(film.c_str()), 0, kWidth / 2,
                                        kHeight / 2, kWidth, kHeight, 1, 1, 0),
            1);
  ASSERT_EQ(loader_->VVAVIRecording(1), 1);
  EXPECT_EQ(loader_->VVRenderScene(), 1);
  EXPECT_EQ(loader_->VVRenderScene(), 1);
  EXPECT_EQ(loader_->VVRenderScene(), AVI_FILM_ENDED);
  EXPECT_EQ(loader_->VVRenderScene(), 1);
  const uint32_t top = At(Pixel{0, 0}), bottom = At(Pixel{0, kHeight - 1});
  ASSERT_FALSE(Near(top, bottom, 40)) << "the picture tells up from down";

  const FilmFacts facts = ReadFilm(film);
  ASSERT_TRUE(facts.ok);
  EXPECT_EQ(facts.frames, 3);
  EXPECT_EQ(facts.width, kWidth / 2);
  EXPECT_EQ(facts.height, kHeight / 2);
  EXPECT_TRUE(Near(facts.topLeft, top));
  EXPECT_EQ(loader_->VVAVIRecording(0), 1);  // not recording: nothing more
}

}  // namespace
}  // namespace scenetest
