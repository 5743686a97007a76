// AVI recording through the loader: the Direct3D driver records the pictures it shows.
#include <gtest/gtest.h>

#include <string>

#include "avirec/avirec.h"
#include "filmcheck.h"
#include "pktest.h"
#include "platform/gl/drawing.h"
#include "viewkit/viewkit.h"

namespace {

TEST(Recording, FilmHoldsThePicturesShownAndEndsAtItsLimit) {
  pktest::TempDir dir;
  const std::string film = dir.Path() + "/rm.avi";
  HWND view = platform::gl::CreateView(64, 48);
  {
    // The inner block ends the loader's life before its window is destroyed and before the film is
    // read back.
    CViewkit loader;
    ASSERT_EQ(loader.VVInitialise("d3ddriver.dll", nullptr, view, 32, 0, 0, 64, 48), 1);
    ASSERT_EQ(loader.VVInitScene(), 1);
    RECT window{0, 0, 64, 48};
    int root = -1;
    ASSERT_EQ(loader.VVBuildScene(&window, 1.1f, &root, 0), 1);
    // Start frame 2, one frame per file: the frames counted 2 to 4.
    ASSERT_EQ(loader.VVSetAVIRecordData(const_cast<char*>(film.c_str()), 0, 32, 24, 64, 48, 1, 2,
                                        0),
              1);
    ASSERT_EQ(loader.VVAVIRecording(1), 1);
    EXPECT_EQ(loader.VVRenderScene(), 1);
    // A redraw succeeds but must not count as a frame; if it did, the limit would come one render
    // sooner.
    EXPECT_EQ(loader.VVReDraw(view), 1) << "no redraw while recording";
    EXPECT_EQ(loader.VVRenderScene(), 1);
    EXPECT_EQ(loader.VVRenderScene(), 1);
    // The limit is reported through the render's own return value, with no call to stop the
    // recording.
    EXPECT_EQ(loader.VVRenderScene(), AVI_FILM_ENDED);
  }
  platform::gl::DestroyView(view);
  const FilmFacts facts = ReadFilm(film);
  ASSERT_TRUE(facts.ok);
  EXPECT_EQ(facts.frames, 3);
  // The film has the 32 x 24 asked for in VVSetAVIRecordData, not the window's 64 x 48.
  EXPECT_EQ(facts.width, 32);
  EXPECT_EQ(facts.height, 24);
}

}  // namespace
