/*
 * Opens the OpenGL driver on an off-screen view and turns its frames into test readings. The
 * constructor runs driver, scene, camera and light setup as a chain that stops at the first
 * failure, and the presenter callback copies each presented frame into frame_. Render() must come
 * before At(), which projects a world point through the driver and reads the pixel there.
 */
#include "support/glsession.h"

#include "corekit/lightfog.h"
#include "engine.h"
#include "platform/gl/drawing.h"
#include "viewkit/viewkit.h"

namespace whtest {

namespace {

void Take(void* user, HWND, const platform::gl::ViewFrame& f) {
  static_cast<std::vector<uint8_t>*>(user)->assign(f.pixels, f.pixels + f.stride * f.height);
}

void PutLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

GlSession::GlSession() : loader_(new CViewkit) {
  view_ = platform::gl::CreateView(kWidth, kHeight);
  platform::gl::SetViewPresenter(view_, &Take, &frame_);
  RECT window{0, 0, kWidth, kHeight};
  int camera = -1;
  open_ = loader_->VVInitialise("gldriver.dll", nullptr, view_, 32, 16, 16, kWidth, kHeight) &&
          loader_->VVInitScene() && loader_->VVBuildScene(&window, 1.1f, &root_, 0) &&
          loader_->VVGetCameraFrameID(&camera);
  if (!open_) return;
  CRLight unlit;
  unlit.LHInitialise();
  D3DVECTOR ahead{0, 0, 1}, up{0, 1, 0};
  open_ = loader_->VVSetAmbience(&unlit, &unlit, nullptr, 0) &&
          loader_->VVSetPosition(camera, 0, 0, 0) && loader_->VVSetOrientation(camera, &ahead, &up);
  WHState().driver = loader_;
}

GlSession::~GlSession() {
  if (WHState().driver == loader_) WHState().driver = nullptr;
  delete loader_;  // closes the driver before its view goes
  platform::gl::DestroyView(view_);
}

bool GlSession::Render() {
  // A row stride other than 160 * 4 would change the size from 76800 and fail here; At() relies on
  // that stride for its offsets.
  return loader_->VVRenderScene() == 1 && frame_.size() == size_t(kWidth * kHeight * 4);
}

// The driver gives (x s, y s, depth, w) with s = width / 6.8, undivided.
uint32_t GlSession::At(D3DVECTOR world) {
  D3DRMVECTOR4D screen{};
  if (!loader_->VVTransform(&screen, &world) || screen.w <= 0) return 0xFFFFFFFF;
  // Since 3.4 * s is half the width, 80, a point at x = 1 with w = 2 lands at 80 + 80 / 2 = 120.
  const int x = static_cast<int>(kWidth / 2.0 + 3.4 * screen.x / screen.w);
  const int y = static_cast<int>(kHeight / 2.0 - 3.4 * screen.y / screen.w);
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || frame_.empty()) return 0xFFFFFFFF;
  const uint8_t* q = frame_.data() + (y * kWidth + x) * 4;
  return (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
}

std::string SolidBmp(uint32_t colour) {
  constexpr int kSide = 16, kRow = kSide * 3;
  std::string out = "BM";
  PutLE(out, 54 + kRow * kSide, 4);
  PutLE(out, 0, 4);
  PutLE(out, 54, 4);
  PutLE(out, 40, 4);
  PutLE(out, kSide, 4);
  PutLE(out, kSide, 4);
  PutLE(out, 1, 2);
  PutLE(out, 24, 2);
  PutLE(out, 0, 4);
  PutLE(out, kRow * kSide, 4);
  for (int i = 0; i < 4; ++i) PutLE(out, 0, 4);
  // Rows of 48 bytes are a multiple of four, so BMP needs no padding, and low byte first gives its
  // blue, green, red order.
  for (int i = 0; i < kSide * kSide; ++i) PutLE(out, colour, 3);
  return out;
}

}  // namespace whtest
