/*
 * Runs the render driver through the loader on a 320 x 240 view and keeps a copy of the last
 * presented frame, so that tests can compare colours at world points. Take fills frame_ when the
 * view presents, Render checks its size, Project turns a world point into a pixel through the
 * driver's present camera, and At reads that pixel. The camera must therefore stay where it was
 * between Render and At. OpenInside and CloseInside start and end the driver by calling its own
 * routines instead.
 */
#include "scenetest.h"

#include "ogstate.h"

#include <cstdlib>
#include <cstring>

namespace scenetest {

namespace {

// The presenter callback: user is the fixture's frame_, and each call replaces its content with a
// copy of stride * height bytes, so the pixels can still be read after the callback returns.
void Take(void* user, HWND, const platform::gl::ViewFrame& f) {
  auto* test = static_cast<std::vector<uint8_t>*>(user);
  test->assign(f.pixels, f.pixels + f.stride * f.height);
}

}  // namespace

void SceneTest::SetUp() {
  view_ = platform::gl::CreateView(kWidth, kHeight);
  // Set before the driver starts, so that frames presented from then on reach frame_.
  platform::gl::SetViewPresenter(view_, &Take, &frame_);
  ASSERT_EQ(loader_->VVInitialise("gldriver.dll", nullptr, view_, 32, 16, 16, kWidth, kHeight), 1);
  ASSERT_EQ(loader_->VVInitScene(), 1);
  RECT window{0, 0, kWidth, kHeight};
  ASSERT_EQ(loader_->VVBuildScene(&window, 1.1f, &root_, 0), 1) << Comment();
  ASSERT_EQ(loader_->VVGetCameraFrameID(&camera_), 1);
  Look(0, 0, 0, {0, 0, 1});
}

void SceneTest::TearDown() {
  loader_.reset();  // closes the driver before its view goes
  platform::gl::DestroyView(view_);
}

std::string WriteTexture(const pktest::TempDir& dir, const std::string& name, uint32_t left,
                         uint32_t right) {
  return dir.Write(name, pktest::MakeSplitBMP(left, right));
}

CRCompText SceneTest::Loaded(const std::string& file) {
  CRCompText text;
  text.CTInitialise();
  text.CTSetSource(file.c_str());
  EXPECT_EQ(loader_->VVLoadTexture(&text), 1) << file;
  return text;
}

CRCompText SceneTest::Describe(const std::string& source) {
  CRCompText text;
  text.CTInitialise();
  text.CTSetSource(source.c_str());
  return text;
}

void SceneTest::DefaultAmbience() {
  CRLight scene, ambient;
  scene.LHInitialise();
  ambient.LHInitialise();
  CRFog fog;
  fog.FGInitialise();
  ASSERT_EQ(loader_->VVSetAmbience(&scene, &ambient, &fog, 0), 1);
}

void SceneTest::AddFrame(float x, float y, float z, int* frame, int* mesh) {
  ASSERT_EQ(loader_->VVAddFrameAndMeshBuilder(root_, frame, mesh, x, y, z), 1);
}

void SceneTest::Look(float x, float y, float z, D3DVECTOR direction, D3DVECTOR up) {
  ASSERT_EQ(loader_->VVSetPosition(camera_, x, y, z), 1);
  ASSERT_EQ(loader_->VVSetOrientation(camera_, &direction, &up), 1);
}

// The driver gives (x s, y s, depth, w) with s = width / 6.8, undivided: the pixel is the view's
// centre plus 3.4 x / w across and 3.4 y / w up, both scaled by the width.
Pixel SceneTest::Project(D3DVECTOR world) {
  D3DRMVECTOR4D screen{};
  EXPECT_EQ(loader_->VVTransform(&screen, &world), 1);
  // Without a positive w there is no pixel: the default (-1, -1) goes out, which At refuses.
  // Otherwise x / w = 10 gives column 160 + 34 = 194 and y / w = 10 gives row 120 - 34 = 86, as
  // rows count downwards.
  if (screen.w <= 0) return {};
  return {static_cast<int>(kWidth / 2.0 + 3.4 * screen.x / screen.w),
          static_cast<int>(kHeight / 2.0 - 3.4 * screen.y / screen.w)};
}

void SceneTest::Render() {
  ASSERT_EQ(loader_->VVRenderScene(), 1) << Comment();
  // At steps through rows of kWidth * 4 bytes, so the frame must hold exactly 320 * 240 * 4 =
  // 307200 bytes, with no padding.
  ASSERT_EQ(frame_.size(), size_t(kWidth * kHeight * 4));
}

uint32_t SceneTest::At(Pixel p) const {
  if (p.x < 0 || p.y < 0 || p.x >= kWidth || p.y >= kHeight || frame_.empty()) return 0xFFFFFFFF;
  const uint8_t* q = frame_.data() + (p.y * kWidth + p.x) * 4;
  return (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
}

std::string SceneTest::Comment() {
  char text[VV_COMMENT_SIZE] = "";
  loader_->VVGetComment(text);
  return text;
}

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = (actual >> shift) & 255, e = (expected >> shift) & 255;
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "colour " << actual << " is not near "
                                           << expected;
  }
  return ::testing::AssertionSuccess();
}

void OpenInside(int size, HWND* view, int* root) {
  *view = platform::gl::CreateView(size, size);
  ASSERT_EQ(OGInitialise(nullptr, *view, 32, 16, 16, size, size), 1);
  ASSERT_EQ(OGInitScene(), 1);
  RECT window{0, 0, size, size};
  ASSERT_EQ(OGBuildScene(&window, 1.1f, root, 0), 1) << g_og.lastError.Comment();
}

void CloseInside(HWND view) {
  // The reverse of the opening order: the view goes last, after the driver that was started on it.
  OGDestroyScene();
  OGTerminate();
  platform::gl::DestroyView(view);
}

}  // namespace scenetest
