// A small scene on a square view: root, camera at the origin looking along +z, a clipper device
// and its viewport; helpers to add coloured quads and read the view's picture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gl/drawing.h"
#include "platform/rm/rm.h"

namespace rmtest {

constexpr uint32_t kBackground = 0x000000;

class RmScene : public ::testing::Test {
 public:
  static constexpr int kSize = 64;

 protected:
  void SetUp() override {
    RMClearFailures();
    view_ = platform::gl::CreateView(kSize, kSize);
    ASSERT_EQ(Direct3DRMCreate(&rm_), D3DRM_OK);
    ASSERT_EQ(rm_->CreateFrame(nullptr, &root_), D3DRM_OK);
    ASSERT_EQ(rm_->CreateFrame(root_, &camera_), D3DRM_OK);
    ASSERT_EQ(DirectDrawCreateClipper(0, &clipper_, nullptr), DD_OK);
    ASSERT_EQ(clipper_->SetHWnd(0, view_), DD_OK);
    ASSERT_EQ(rm_->CreateDeviceFromClipper(clipper_, &IID_RMSoftwareDevice, kSize, kSize, &device_),
              D3DRM_OK);
    ASSERT_EQ(rm_->CreateViewport(device_, camera_, 0, 0, kSize, kSize, &viewport_), D3DRM_OK);
    viewport_->SetFront(0.5f);
    viewport_->SetBack(100.0f);
    viewport_->SetField(std::atan(0.5f));  // the view is 1 high at distance 2
  }

  void TearDown() override {
    for (RMObject* o : {static_cast<RMObject*>(viewport_), static_cast<RMObject*>(device_),
                        static_cast<RMObject*>(clipper_), static_cast<RMObject*>(camera_),
                        static_cast<RMObject*>(root_), static_cast<RMObject*>(rm_)})
      if (o) o->Release();
    platform::gl::DestroyView(view_);
    RMClearFailures();
  }

  // A frame under the root at the point with a mesh builder (both held by the frame).
  IDirect3DRMMeshBuilder* Mesh(float x, float y, float z, IDirect3DRMFrame** frameOut = nullptr) {
    IDirect3DRMFrame* frame = nullptr;
    IDirect3DRMMeshBuilder* mesh = nullptr;
    EXPECT_EQ(rm_->CreateFrame(root_, &frame), D3DRM_OK);
    frame->SetPosition(root_, x, y, z);
    EXPECT_EQ(rm_->CreateMeshBuilder(&mesh), D3DRM_OK);
    frame->AddVisual(mesh);
    mesh->Release();
    if (frameOut) *frameOut = frame;
    frame->Release();  // the root holds it
    return mesh;
  }

  // A triangle, optionally textured with the given coordinates.
 public:
  static IDirect3DRMFace* Triangle(IDirect3DRMMeshBuilder* mesh, D3DVECTOR a, D3DVECTOR b,
                                   D3DVECTOR c, D3DVECTOR colour = {1, 1, 1}) {
    IDirect3DRMFace* face = nullptr;
    EXPECT_EQ(mesh->CreateFace(&face), D3DRM_OK);
    for (const D3DVECTOR& p : {a, b, c}) face->AddVertex(p.x, p.y, p.z);
    face->SetColorRGB(colour.x, colour.y, colour.z);
    return face;
  }

  // Quad A, B, C, D as the triangles (A, B, D) and (B, C, D); with texture, A (1, 0), B (0, 0),
  // C (0, 1), D (1, 1).
  static void Quad(IDirect3DRMMeshBuilder* mesh, D3DVECTOR a, D3DVECTOR b, D3DVECTOR c,
                   D3DVECTOR d, D3DVECTOR colour = {1, 1, 1},
                   IDirect3DRMTexture* texture = nullptr) {
    IDirect3DRMFace* first = Triangle(mesh, a, b, d, colour);
    IDirect3DRMFace* second = Triangle(mesh, b, c, d, colour);
    if (!texture) return;
    first->SetTexture(texture);
    second->SetTexture(texture);
    const float uv1[3][2] = {{1, 0}, {0, 0}, {1, 1}}, uv2[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 3; ++k) {
      first->SetTextureCoordinates(k, uv1[k][0], uv1[k][1]);
      second->SetTextureCoordinates(k, uv2[k][0], uv2[k][1]);
    }
  }

  // A square facing the camera (-z) at distance z, `half` wide each way around (x, y).
  static void Facing(IDirect3DRMMeshBuilder* mesh, float x, float y, float z, float half,
                     D3DVECTOR colour = {1, 1, 1}, IDirect3DRMTexture* texture = nullptr) {
    Quad(mesh, {x + half, y - half, z}, {x - half, y - half, z}, {x - half, y + half, z},
         {x + half, y + half, z}, colour, texture);
  }

 protected:
  // A 32-bit picture of w x h from 0x00RRGGBB values, first buffer row first, as a texture; the
  // fixture keeps the record (pixels_) for the texture's life.
  IDirect3DRMTexture* Texture(int w, int h, std::vector<uint32_t> colours) {
    pixels_ = std::move(colours);
    image_ = {};
    image_.width = w;
    image_.height = h;
    image_.depth = 32;
    image_.rgb = 1;
    image_.bytes_per_line = w * 4;
    image_.buffer1 = pixels_.data();
    image_.red_mask = 0xFF0000;
    image_.green_mask = 0xFF00;
    image_.blue_mask = 0xFF;
    IDirect3DRMTexture* t = nullptr;
    EXPECT_EQ(rm_->CreateTexture(&image_, &t), D3DRM_OK);
    return t;
  }

  void Render() {
    ASSERT_EQ(viewport_->Clear(), D3DRM_OK);
    ASSERT_EQ(viewport_->Render(root_), D3DRM_OK);
    ASSERT_EQ(device_->Update(), D3DRM_OK);
  }

  // 0x00RRGGBB of the view's picture, top row 0.
  uint32_t At(int x, int y) const {
    const platform::gl::ViewFrame f = platform::gl::ViewPicture(view_);
    const uint8_t* p = f.pixels + y * f.stride + x * 4;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
  }
  int Red(int x, int y) const { return int(At(x, y) >> 16); }

  HWND view_ = nullptr;
  IDirect3DRM* rm_ = nullptr;
  IDirect3DRMFrame *root_ = nullptr, *camera_ = nullptr;
  IDirectDrawClipper* clipper_ = nullptr;
  IDirect3DRMDevice* device_ = nullptr;
  IDirect3DRMViewport* viewport_ = nullptr;
  std::vector<uint32_t> pixels_;
  D3DRMIMAGE image_{};
};

inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 6) {
  for (int shift : {16, 8, 0}) {
    const int a = (actual >> shift) & 255, e = (expected >> shift) & 255;
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "colour " << actual << " is not near "
                                           << expected;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace rmtest
