// A driver (d3ddriver.dll, or gldriver.dll to compare with) opened through the loader on a small
// view, with two-coloured textures and ways to find a world point's pixel (through the driver's
// world-to-screen operation) and its colour in the last frame the host was given.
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
#include "platform/rm/rm.h"
#include "viewkit/drivercontract.h"

namespace dxtest {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;
constexpr uint32_t kClear = 0x1A1A66;  // the background 0.1, 0.1, 0.4

struct Pixel {
  int x = -1, y = -1;
};

// A driver opened on a view of width x height; the picture the host gets is kept. Without a file
// it is this test's own copy of d3ddriver, so that tests can look at its state (g_rw); with one,
// that driver file from the build's bin.
class Driver {
 public:
  explicit Driver(const char* file = nullptr, int width = 320, int height = 240, int hardware = 0,
                  int bits = 32, int renderWidth = 0, int renderHeight = 0);
  ~Driver();
  bool Open() const { return open_; }
  const VVDriverOperations* operator->() const { return &ops_; }

  std::string Texture(const std::string& name, uint32_t left, uint32_t right);
  CRCompText Loaded(const std::string& file);
  // Unlit, no fog, so that textures show their own colours.
  void Unlit();
  int AddFrame(float x, float y, float z, int* mesh);
  void Look(float x, float y, float z, D3DVECTOR direction, D3DVECTOR up = {0, 1, 0});
  Pixel Project(D3DVECTOR world);
  int Render();
  uint32_t At(Pixel p) const;
  uint32_t At(D3DVECTOR world) { return At(Project(world)); }
  std::string Comment();
  unsigned Error();

  int width, height, root = -1, camera = -1;
  pktest::TempDir dir;

 private:
  VVDriverOperations ops_{};
  void* module_ = nullptr;
  HWND view_ = nullptr;
  std::vector<uint8_t> frame_;
  bool open_ = false;
};

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 8);

// The texture names of this test's own driver's texture store, record by record.
std::vector<std::string> StoredTextures();

}  // namespace dxtest
