// A film on a wall through the OpenGL driver: the driver loads the plug-in as a stream texture,
// steps it on every animation tick and shows each frame the right way up.
#include <memory>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"
#include "filmtest.h"
#include "platform/gl/drawing.h"
#include "viewkit/viewkit.h"

namespace filmtest {
namespace {

constexpr int kWidth = 160, kHeight = 120;

void Take(void* user, HWND, const platform::gl::ViewFrame& f) {
  static_cast<std::vector<uint8_t>*>(user)->assign(f.pixels, f.pixels + f.stride * f.height);
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 8) return false;
  return true;
}

class FilmWall : public FilmTest {
 protected:
  void SetUp() override {
    FilmTest::SetUp();
    view_ = platform::gl::CreateView(kWidth, kHeight);
    platform::gl::SetViewPresenter(view_, &Take, &frame_);
    ASSERT_EQ(loader_->VVInitialise("gldriver.dll", nullptr, view_, 32, 16, 16, kWidth, kHeight),
              1);
    ASSERT_EQ(loader_->VVInitScene(), 1);
    RECT window{0, 0, kWidth, kHeight};
    ASSERT_EQ(loader_->VVBuildScene(&window, 1.1f, &root_, 0), 1);
    CRLight scene, ambient;
    scene.LHInitialise();
    ambient.LHInitialise();
    CRFog fog;
    fog.FGInitialise();
    ASSERT_EQ(loader_->VVSetAmbience(&scene, &ambient, &fog, 0), 1);
    // The camera stands before a wall 4 long and 3 high at x = -2 and looks at it.
    int camera = 0;
    ASSERT_EQ(loader_->VVGetCameraFrameID(&camera), 1);
    D3DVECTOR direction{-1, 0, 0}, up{0, 1, 0};
    ASSERT_EQ(loader_->VVSetPosition(camera, 1, 0, 6), 1);
    ASSERT_EQ(loader_->VVSetOrientation(camera, &direction, &up), 1);
  }
  void TearDown() override {
    loader_.reset();  // the driver goes before its view
    platform::gl::DestroyView(view_);
    FilmTest::TearDown();
  }

  // The colours' pixel counts and mean rows (from the top) in the last picture.
  struct Seen {
    int band = 0, film = 0;
    double bandRow = 0, filmRow = 0;
  };
  Seen Look(uint32_t filmColour) {
    EXPECT_EQ(loader_->VVRenderScene(), 1);
    Seen seen;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = frame_.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
        const uint32_t c = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        if (Near(c, testfilms::kBand)) {
          ++seen.band;
          seen.bandRow += y;
        } else if (Near(c, filmColour)) {
          ++seen.film;
          seen.filmRow += y;
        }
      }
    if (seen.band) seen.bandRow /= seen.band;
    if (seen.film) seen.filmRow /= seen.film;
    return seen;
  }
  // The frame of a three-frame film on the wall now: its colour fills the wall under the band.
  void ExpectShown(int k) {
    const Seen seen = Look(testfilms::Colour(k));
    EXPECT_GT(seen.film, kWidth * kHeight / 20) << "frame " << k << " is not on the wall";
    EXPECT_GT(seen.band, 0) << "frame " << k;
    EXPECT_LT(seen.bandRow, seen.filmRow) << "frame " << k << " is upside down";
  }

  std::unique_ptr<CViewkit> loader_ = std::make_unique<CViewkit>();
  HWND view_ = nullptr;
  int root_ = -1;
  std::vector<uint8_t> frame_;
};

TEST_F(FilmWall, AGeneratedFilmPlaysOnAWall) {
  Channels("0\n" + Film("wall.avi", testfilms::Kind::Mjpeg, 64, 48, 3) + "\nWall\n");
  CRCompText film;
  film.CTInitialise();
  film.CTSetSource("film_rsi.dll");
  film.CTSetTexture("film_rsi.dll");
  film.CTSetIsStreamInterface(1);
  film.CTSetStreamChannelID(0);
  ASSERT_EQ(plugin_.PU_RSIRefreshConfig(), 1);
  // The driver's own host of the plug-in shares the table this test's host read.
  ASSERT_EQ(loader_->VVLoadTexture(&film), 1);
  int frame = 0, mesh = 0;
  ASSERT_EQ(loader_->VVAddFrameAndMeshBuilder(root_, &frame, &mesh, -2, -1.5f, 4), 1);
  D3DVECTOR outline{0, 3, 4};
  CRCompPanel flat;
  flat.CPInitialise();
  ASSERT_EQ(loader_->VVAddBasePanel(mesh, &outline, &film, &flat, 0, nullptr), 1);

  ExpectShown(0);
  for (int k : {0, 1, 2, 0}) {  // the first tick draws the opening frame again
    ASSERT_EQ(loader_->VVAnimationClick(), 1);
    ExpectShown(k);
  }
  // An item's command reaches the same channel: Stop holds the picture.
  ASSERT_EQ(plugin_.PU_RSIDoCommand(0, 1), 1);
  for (int tick = 0; tick < 2; ++tick) {
    ASSERT_EQ(loader_->VVAnimationClick(), 1);
    ExpectShown(1);
  }
}

}  // namespace
}  // namespace filmtest
