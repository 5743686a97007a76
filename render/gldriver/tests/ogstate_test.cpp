// The driver's state after each step of its life cycle, seen from inside.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "corekit/comptext.h"
#include "corekit/streamplugin.h"
#include "ogstate.h"
#include "platform/gl/drawing.h"
#include "platform/gl/rendercontext.h"

namespace pg = platform::gl;

namespace {

// A test may end at any point of the driver's life, even after its own OGTerminate, so the
// clean-up here cannot rely on how far it got.
class LifeCycle : public ::testing::Test {
 protected:
  void SetUp() override { view_ = pg::CreateView(640, 480); }
  // Results are ignored because the scene or the driver may already be gone. The driver closes
  // before its view is destroyed, and the display mode is put back so that a test that changed it
  // does not affect the next.
  void TearDown() override {
    OGDestroyScene();
    OGTerminate();
    pg::DestroyView(view_);
    pg::SetDisplayMode(1920, 1080, 32);
  }
  // Returns 0 if initialising fails, otherwise OGBuildScene's result. The window rectangle stays
  // 640 x 480, so only the render size varies between callers.
  int Open(int bits, int texture, int sky, int renderWidth, int renderHeight) {
    if (!OGInitialise(nullptr, view_, bits, texture, sky, renderWidth, renderHeight)) return 0;
    OGInitScene();
    RECT window{0, 0, 640, 480};
    int root = 0;
    return OGBuildScene(&window, 1.1f, &root, 0);
  }
  HWND view_ = nullptr;
};

TEST_F(LifeCycle, DestroyingBeforeBuildingSucceeds) {
  ASSERT_EQ(OGInitialise(nullptr, view_, 32, 0, 0, 640, 480), 1);
  EXPECT_EQ(OGInitScene(), 1);
  EXPECT_EQ(OGDestroyScene(), 1);
  EXPECT_EQ(OGTerminate(), 1);
  EXPECT_EQ(OGTerminate(), 0);  // nothing left to free
}

TEST_F(LifeCycle, TheSurfaceIsTheRenderSizeCutToTheWindow) {
  ASSERT_EQ(Open(32, 0, 0, 800, 600), 1) << g_og.lastError.Comment();
  EXPECT_EQ(g_og.surfaceWidth, 640);
  EXPECT_EQ(g_og.surfaceHeight, 480);
  EXPECT_EQ(g_og.pfd.cColorBits, 32);  // the format set, described back
  EXPECT_TRUE(g_og.pfd.dwFlags & PFD_DRAW_TO_BITMAP);
  EXPECT_EQ(g_og.windowRect.right, 640);
}

// Resolution 0 takes the device's largest texture; larger asks are cut to it.
TEST_F(LifeCycle, ResolutionsFollowTheLargestTexture) {
  ASSERT_EQ(Open(32, 0, 1 << 20, 320, 240), 1);
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  EXPECT_EQ(g_og.maxTextureSize, largest);
  EXPECT_EQ(g_og.textureResolution, largest);
  int side = 0;
  ASSERT_TRUE(g_og.bitmap->RBGetResolution(&side));
  EXPECT_EQ(side, largest);
  EXPECT_EQ(g_og.skyResolution, largest);
  // TearDown ends only the last life, so the first must be closed here before Open initialises the
  // driver again with other resolutions.
  OGDestroyScene();
  OGTerminate();
  ASSERT_EQ(Open(32, 256, 128, 320, 240), 1);
  EXPECT_EQ(g_og.textureResolution, 256);
  EXPECT_EQ(g_og.skyResolution, 128);
}

// After ordinal 5 the scene can be built again on the same window.
TEST_F(LifeCycle, ASceneCanBeBuiltAgainAfterItWasDestroyed) {
  ASSERT_EQ(Open(32, 0, 0, 640, 480), 1);
  ASSERT_EQ(OGDestroyScene(), 1);
  EXPECT_EQ(g_og.surfaceDC, nullptr);
  EXPECT_EQ(OGRenderScene(), 0);  // no scene, no frame
  // OGInitScene comes before every build, but OGInitialise is not repeated: destroying the scene
  // leaves the driver initialised.
  OGInitScene();
  RECT window{0, 0, 640, 480};
  int root = 0;
  ASSERT_EQ(OGBuildScene(&window, 1.1f, &root, 0), 1);
  EXPECT_EQ(OGRenderScene(), 1);
}

// The projection follows the camera transform's field of view: zoom x 45 degrees, vertically.
TEST_F(LifeCycle, TheCameraTransformGivesTheProjection) {
  D3DVECTOR world{0, 0, 10};
  D3DRMVECTOR4D screen{};
  EXPECT_EQ(OGTransform(&screen, &world), 0);  // not opened
  ASSERT_EQ(Open(32, 0, 0, 640, 480), 1);
  // OpenGL stores matrices by column, so element 5 is the vertical scale, the cotangent of half
  // the vertical field of view. It reads the current context, hence it is called only after Open.
  auto focal = [] {
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    return m[5];
  };
  const double pi = std::acos(-1.0);
  // Open builds with zoom 1.1: 49.5 degrees, half of it 24.75, which gives about 2.169.
  EXPECT_NEAR(focal(), 1.0 / std::tan(1.1 * 45.0 / 2.0 * pi / 180.0), 1e-6);
  ASSERT_EQ(OGSetZoomFactor(2.0f), 1);
  // Zoom 2 gives 90 degrees, and the cotangent of 45 is 1.
  EXPECT_NEAR(focal(), 1.0, 1e-6);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  // Changing the zoom must not leave the projection matrix selected, or later modelview calls
  // would alter it.
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(OGTransform(&screen, &world), 1);
  D3DVECTOR back{};
  EXPECT_EQ(OGInverseTransform(&back, &screen), 1);
  EXPECT_NEAR(back.z, 10.0f, 1e-3);
}

TEST_F(LifeCycle, AnEightBitDisplayGetsThe332Format) {
  // The display goes to 8 bits before Open asks for an 8-bit format.
  ASSERT_TRUE(pg::SetDisplayMode(1920, 1080, 8));
  ASSERT_EQ(Open(8, 0, 0, 640, 480), 1) << g_og.lastError.Comment();
  EXPECT_EQ(g_og.pfd.cColorBits, 8);
  EXPECT_EQ(g_og.pfd.cRedBits, 3);
  EXPECT_EQ(g_og.pfd.cGreenShift, 3);
  EXPECT_EQ(g_og.pfd.cBlueShift, 6);
  EXPECT_EQ(OGRenderScene(), 1);
  EXPECT_EQ(OGOnPaletteNotice(), 1);  // the palette is realised again
  pg::BitmapDesc surface;
  // The scene is empty, so the first pixel holds the clear colour: 0.1 x 7 rounds to 1 and 0.4 x 3
  // to 1, making the byte 1 + 8 + 64 = 73.
  ASSERT_TRUE(pg::DescribeBitmap(pg::SelectedBitmap(g_og.surfaceDC), &surface));
  EXPECT_EQ(surface.bitsPerPixel, 8);
  // The clear colour (0.1, 0.1, 0.4) rounded to 3-3-2: red 1, green 1, blue 1.
  EXPECT_EQ(static_cast<uint8_t*>(surface.pixels)[0], 1 | 1 << 3 | 1 << 6);
}

TEST_F(LifeCycle, OpenGLErrorsAreNamedInTheComment) {
  ASSERT_EQ(Open(32, 0, 0, 64, 64), 1);
  struct Case {
    void (*cause)();
    const char* comment;
  } cases[] = {{[] { glEnable(0xFFFF); }, "gldriver.dll: Invalid enum."},
               {[] { glLineWidth(-1.0f); }, "gldriver.dll: Invalid value."},
               {[] { glEnd(); }, "gldriver.dll: Invalid operation."},
               {[] { glPopMatrix(); }, "gldriver.dll: Stack underflow."}};
  // Each check must also consume the error, otherwise the next case would report the previous one;
  // the final check after the loop expects none left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    c.cause();
    EXPECT_EQ(OGCheckGLError(), 0);
    EXPECT_STREQ(g_og.lastError.Comment(), c.comment);
  }
  EXPECT_EQ(OGCheckGLError(), 1);
}

}  // namespace

// Ordinal 2 takes the process's stream plug-ins with it: none stays loaded after the driver.
TEST_F(LifeCycle, TerminatingUnloadsTheStreamPlugins) {
  const std::string plugin = std::filesystem::canonical(TALVO_BINARY_DIR).string() + "/plugins/teststream_rsi.dll";
  auto mapped = [&] {
    // RTLD_NOLOAD yields a handle only if the library is already loaded, but it adds a reference;
    // without the dlclose the probe itself would keep the plug-in mapped.
    void* handle = dlopen(plugin.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  };
  ASSERT_EQ(OGInitialise(nullptr, view_, 32, 0, 0, 640, 480), 1);
  auto* key = new CRCompText;
  key->CTInitialise();
  key->CTSetTexture("teststream_rsi.dll");
  CRPluginList* list = nullptr;
  CRPlugin* loaded = nullptr;
  // Starts at 1 so that the 0 expected below can only come from the call.
  int keep = 1;
  ASSERT_EQ(RUFindOrLoadPlugin(&list, key, &loaded, &keep), 1);
  EXPECT_EQ(keep, 0);  // the list owns the key now
  EXPECT_TRUE(mapped());
  OGTerminate();
  EXPECT_FALSE(mapped());
}
