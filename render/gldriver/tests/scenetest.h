// A driver opened through the loader on a small view, with solid and two-coloured textures, and
// ways to find a world point's pixel (through the driver's world-to-screen operation) and its
// colour in the last frame the host was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/footprint.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"
#include "pktest.h"
#include "platform/gl/drawing.h"
#include "viewkit/viewkit.h"

namespace scenetest {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;
constexpr uint32_t kClear = 0x1A1A66;  // the clear colour 0.1, 0.1, 0.4

struct Pixel {
  int x = -1, y = -1;
};

// A 16 x 16 BMP in the folder: `left` in columns 0 to 7, `right` in 8 to 15 (0x00RRGGBB each).
std::string WriteTexture(const pktest::TempDir& dir, const std::string& name, uint32_t left,
                         uint32_t right);

class SceneTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override;
  void TearDown() override;

  std::string Texture(const std::string& name, uint32_t left, uint32_t right) {
    return WriteTexture(dir_, name, left, right);
  }
  // A description of the picture, loaded into the driver.
  CRCompText Loaded(const std::string& file);
  // A fresh description with this source, not loaded.
  static CRCompText Describe(const std::string& source);
  // Default lights and fog (unlit, no fog), so that textures show their own colours.
  void DefaultAmbience();
  // A frame under the root with its mesh builder; the ids go out.
  void AddFrame(float x, float y, float z, int* frame, int* mesh);
  // The camera at the point, looking along the direction with y up.
  void Look(float x, float y, float z, D3DVECTOR direction, D3DVECTOR up = {0, 1, 0});
  Pixel Project(D3DVECTOR world);
  void Render();
  // The colour (0x00RRGGBB) of the last frame at a pixel.
  uint32_t At(Pixel p) const;
  uint32_t At(D3DVECTOR world) { return At(Project(world)); }
  std::string Comment();

  std::unique_ptr<CViewkit> loader_ = std::make_unique<CViewkit>();
  HWND view_ = nullptr;
  int root_ = -1, camera_ = -1;
  std::vector<uint8_t> frame_;
  int frames_ = 0;
  pktest::TempDir dir_;
};

// The driver's own routines, without the loader, on a square view of `size` pixels, so that a
// test can look inside the driver's state; the root frame's id goes out. CloseInside ends it all.
void OpenInside(int size, HWND* view, int* root);
void CloseInside(HWND view);

// Colours within a small distance of each other, channel by channel.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 8);

}  // namespace scenetest
