// The driver as its callers see it: loaded by name through the driver loader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gl/drawing.h"
#include "viewkit/viewkit.h"

namespace pg = platform::gl;

namespace {

struct Host {
  int frames = 0;
  int width = 0, height = 0;
  uint32_t centre = 0;  // 0x00RRGGBB
  static void Take(void* user, HWND, const pg::ViewFrame& f) {
    auto* h = static_cast<Host*>(user);
    ++h->frames;
    h->width = f.width;
    h->height = f.height;
    const uint8_t* p = f.pixels + (f.height / 2) * f.stride + (f.width / 2) * 4;
    h->centre = (p[2] << 16) | (p[1] << 8) | p[0];
  }
};

// The clear colour 0.1, 0.1, 0.4 in bytes, give or take the rounding.
void ExpectClearColour(uint32_t rgb) {
  EXPECT_NEAR(int((rgb >> 16) & 255), 26, 1);
  EXPECT_NEAR(int((rgb >> 8) & 255), 26, 1);
  EXPECT_NEAR(int(rgb & 255), 102, 1);
}

uint32_t LE(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = pg::CreateView(640, 480);
    pg::SetViewPresenter(view_, &Host::Take, &host_);
    dir_ = ::testing::TempDir() + "gldriver_" + std::to_string(getpid()) + "_";
  }
  void TearDown() override { pg::DestroyView(view_); }

  // Opens the driver on the 640 x 480 view and builds its scene.
  void Open(CViewkit& loader, int renderWidth, int renderHeight) {
    ASSERT_EQ(loader.VVInitialise("gldriver.dll", nullptr, view_, 32, 0, 0, renderWidth,
                                  renderHeight),
              1);
    loader.VVInitScene();
    RECT window{0, 0, 640, 480};
    int root = 0;
    ASSERT_EQ(loader.VVBuildScene(&window, 1.1f, &root, 0), 1) << Comment(loader);
  }

  std::string Comment(CViewkit& loader) {
    char text[VV_COMMENT_SIZE] = "";
    EXPECT_EQ(loader.VVGetComment(text), 1);
    return text;
  }

  HWND view_ = nullptr;
  Host host_;
  std::string dir_;
};

TEST_F(Driver, OpensBuildsRendersAndHandsTheFrameToTheHost) {
  CViewkit loader;
  ASSERT_EQ(loader.VVInitialise("gldriver.dll", nullptr, view_, 32, 0, 1024, 800, 600), 1);
  EXPECT_EQ(Comment(loader), "gldriver.dll: Initialising OpenGL interface... ");
  unsigned int error = 0;
  EXPECT_EQ(loader.VVGetError(&error), 0);  // the driver's code stays 5
  int camera = -1;
  EXPECT_EQ(loader.VVGetCameraFrameID(&camera), 0);  // no camera before the scene is built

  EXPECT_EQ(loader.VVInitScene(), 1);
  RECT window{0, 0, 640, 480};
  int root = -1;
  ASSERT_EQ(loader.VVBuildScene(&window, 1.1f, &root, 0), 1) << Comment(loader);
  EXPECT_GE(root, 1000);
  EXPECT_EQ(loader.VVGetCameraFrameID(&camera), 1);
  EXPECT_NE(camera, root);
  EXPECT_EQ(GVVGetError(&error), 0);
  EXPECT_EQ(Comment(loader), "gldriver.dll: OpenGL interface initialised: software emulation.");

  // The surface is the render size cut to the window, so each frame is copied one to one.
  ASSERT_EQ(loader.VVRenderScene(), 1);
  EXPECT_EQ(host_.frames, 1);
  EXPECT_EQ(host_.width, 640);
  EXPECT_EQ(host_.height, 480);
  ExpectClearColour(host_.centre);

  EXPECT_EQ(loader.VVGetNextFrameFromXY(&camera), 0);
  EXPECT_EQ(loader.VVCloseFrameFromXY(), 1);
  EXPECT_EQ(loader.VVDeleteMeshBuilder(2000), 1);
}

// A small snapshot is 400 x 300 whatever the window; otherwise it has the window's size.
TEST_F(Driver, StoresTheRenderedImageAsABmpFile) {
  CViewkit loader;
  Open(loader, 800, 600);
  ASSERT_EQ(loader.VVRenderScene(), 1);
  struct Case {
    int small, width, height;
  } cases[] = {{1, 400, 300}, {0, 640, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.small);
    std::string file = dir_ + "snap" + std::to_string(c.small) + ".bmp";
    ASSERT_EQ(loader.VVStoreWindowToFile(file.data(), c.small), 1);
    const std::vector<uint8_t> bmp = ReadAll(file);
    const uint32_t row = ((c.width * 24 + 31) / 32) * 4;
    ASSERT_EQ(bmp.size(), 54 + row * c.height);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(LE(bmp, 2, 4), bmp.size());
    EXPECT_EQ(LE(bmp, 10, 4), 54u);
    EXPECT_EQ(LE(bmp, 18, 4), uint32_t(c.width));
    EXPECT_EQ(LE(bmp, 22, 4), uint32_t(c.height));
    EXPECT_EQ(LE(bmp, 28, 2), 24u);
    const size_t centre = 54 + (c.height / 2) * row + (c.width / 2) * 3;
    ExpectClearColour((bmp[centre + 2] << 16) | (bmp[centre + 1] << 8) | bmp[centre]);
    std::remove(file.c_str());
  }
}

// A window that no longer matches the surface gets the frame stretched to its size.
TEST_F(Driver, RedrawTakesTheWindowSizeAnew) {
  CViewkit loader;
  Open(loader, 640, 480);
  ASSERT_TRUE(pg::SetViewScreenRect(view_, {0, 0, 320, 200}));
  ASSERT_EQ(loader.VVReDraw(view_), 1);
  EXPECT_EQ(host_.width, 320);
  EXPECT_EQ(host_.height, 200);
  ExpectClearColour(host_.centre);
}

TEST_F(Driver, PaletteNoticesOnATrueColourDisplayHaveNothingToDo) {
  CViewkit loader;
  ASSERT_EQ(loader.VVInitialise("gldriver.dll", nullptr, view_, 32, 0, 0, 640, 480), 1);
  EXPECT_EQ(loader.VVOnQueryNewPalette(), 1);
  EXPECT_EQ(loader.VVOnPaletteChanged(), 1);
  EXPECT_EQ(loader.VVOnSysColorChange(), 1);
}

}  // namespace
