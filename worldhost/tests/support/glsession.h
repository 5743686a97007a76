// The real OpenGL driver for the engine's tests where a picture proves more: loaded through the
// driver loader on a small off-screen view, unlit, made the engine's driver, with each rendered
// frame kept for reading pixels back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corekit/d3dtypes.h"
#include "platform/gl/drawtypes.h"

class CViewkit;

namespace whtest {

constexpr uint32_t kRed = 0xFF0000;

class GlSession {
 public:
  static constexpr int kWidth = 160, kHeight = 120;

  GlSession();
  ~GlSession();
  GlSession(const GlSession&) = delete;
  GlSession& operator=(const GlSession&) = delete;

  bool Open() const { return open_; }
  int RootFrame() const { return root_; }
  // Renders one frame; the colour (0x00RRGGBB) under a world point of it.
  bool Render();
  uint32_t At(D3DVECTOR world);

 private:
  CViewkit* loader_ = nullptr;
  HWND view_ = nullptr;
  bool open_ = false;
  int root_ = -1;
  std::vector<uint8_t> frame_;
};

// A 16 x 16 BMP of one colour (0x00RRGGBB).
std::string SolidBmp(uint32_t colour);

}  // namespace whtest
