// Image records converted by their own description, colour keys, Changed, and the device listing
// with its test seams.
#include <cstring>
#include <vector>

#include "rmtest.h"

namespace rmtest {
namespace {

// A 2 x 2 picture: first buffer row red, green; second blue, white.
struct Case {
  const char* name;
  int depth, rgb;
  uint32_t red, green, blue;
  std::vector<uint8_t> rows;  // both rows, each padded to bytes_per_line
  int bytesPerLine;
};

// In the order of the picture's pixels, so the palette cases hold the indices 0, 1, 2, 3.
D3DRMPALETTEENTRY kPalette[4] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}};

TEST(ConvertImage, EachLayoutGivesTheSameTexels) {
  // Each case encodes the same four colours. In the 5-5-5 one the bytes 0x00, 0x7C read as 0x7C00,
  // full red; the 24-bit rows use 6 of their 8 bytes, so a reader that ignored bytes_per_line
  // would take padding for the second row's pixels.
  const std::vector<Case> cases = {
      {"4-bit palette", 4, 0, 0, 0, 0, {0x01, 0, 0, 0, 0x23, 0, 0, 0}, 4},
      {"8-bit palette", 8, 0, 0, 0, 0, {0, 1, 0, 0, 2, 3, 0, 0}, 4},
      {"16-bit without masks is 5-5-5", 16, 1, 0, 0, 0,
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}, 4},
      {"16-bit 5-6-5 masks", 16, 1, 0xF800, 0x7E0, 0x1F,
       {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}, 4},
      {"24-bit with padded rows", 24, 1, 0xFF0000, 0xFF00, 0xFF,
       {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 0}, 8},
      {"32-bit", 32, 1, 0xFF0000, 0xFF00, 0xFF,
       {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> pixels = c.rows;
    D3DRMIMAGE image{};
    image.width = image.height = 2;
    image.depth = c.depth;
    image.rgb = c.rgb;
    image.bytes_per_line = c.bytesPerLine;
    image.buffer1 = pixels.data();
    image.red_mask = c.red;
    image.green_mask = c.green;
    image.blue_mask = c.blue;
    image.palette = kPalette;
    image.palette_size = 4;
    std::vector<uint32_t> texels;
    ASSERT_TRUE(RMConvertImage(image, &texels));
    // Full channels must come out as exactly 255 at each depth, and alpha is 0xFF throughout
    // because keying happens later, in the texture.
    EXPECT_EQ(texels, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
  }
  D3DRMIMAGE bad{};
  uint8_t byte = 0;
  bad.width = 4;
  bad.height = 1;
  bad.depth = 32;
  bad.rgb = 1;
  // Four 32-bit pixels need 16 bytes, so the stride of 8 is refused before any pixel is read; that
  // is why a single byte will do as the buffer.
  bad.bytes_per_line = 8;  // shorter than four pixels
  bad.buffer1 = &byte;
  std::vector<uint32_t> texels;
  EXPECT_FALSE(RMConvertImage(bad, &texels));
}

using Textures = RmScene;

TEST_F(Textures, FirstRowIsVZeroKeyedTexelsVanishAndChangedConvertsAgain) {
  // Rows: red at v = 0 (the quad's bottom), green above; the key takes red out.
  IDirect3DRMTexture* texture = Texture(1, 2, {0xFF0000, 0x00FF00});
  IDirect3DRMMeshBuilder* mesh = Mesh(0, 0, 0);
  mesh->SetQuality(D3DRMRENDER_UNLITFLAT);
  Facing(mesh, 0, 0, 4, 1, {1, 1, 1}, texture);
  Render();
  // The square spans y from -1 to 1 at distance 4, where one unit is 16 pixels. Row 40 is
  // therefore y = -0.5, or v = 0.25, in the first texel row; row 24 is v = 0.75, in the second.
  EXPECT_TRUE(Near(At(32, 40), 0xFF0000));
  EXPECT_TRUE(Near(At(32, 24), 0x00FF00));
  texture->SetDecalTransparency(1);
  // Both setters only mark the texture stale; the conversion with the key happens in the render
  // that follows.
  texture->SetDecalTransparentColor(0xFF0000);
  Render();
  EXPECT_TRUE(Near(At(32, 40), kBackground));
  // New pixels show only after Changed.
  pixels_[1] = 0x0000FF;
  // The buffer has changed but the texture is not stale, so the texels converted earlier are drawn
  // again.
  Render();
  EXPECT_TRUE(Near(At(32, 24), 0x00FF00));
  // The arguments make no difference to the texture: Changed marks the whole image for conversion.
  texture->Changed(1, 0);
  Render();
  EXPECT_TRUE(Near(At(32, 24), 0x0000FF));
  texture->Release();  // the faces still hold it
  Render();
  EXPECT_TRUE(Near(At(32, 24), 0x0000FF));
}

TEST(Devices, SoftwareAlwaysHardwareOnlyOffTheSoftwareRenderersAndTheSeamReplacesThem) {
  std::vector<RMDeviceListing> seen;
  auto collect = [](const RMDeviceListing& d, void* out) {
    static_cast<std::vector<RMDeviceListing>*>(out)->push_back(d);
    return 1;
  };
  ASSERT_EQ(RMEnumerateDevices(collect, &seen), DD_OK);
  ASSERT_FALSE(seen.empty());
  // The software device has to come first whichever renderer is running, and its hardware part
  // carries no colour model.
  EXPECT_EQ(seen[0].guid, IID_RMSoftwareDevice);
  EXPECT_EQ(seen[0].hardware.colorModel, 0u);
  EXPECT_EQ(seen[0].software.renderBitDepths, uint32_t(DDBD_16 | DDBD_24 | DDBD_32));
  const std::string renderer = RMRendererName();
  const bool software = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos;
  // On llvmpipe or softpipe the software device stands alone; any other renderer name must add a
  // second entry.
  EXPECT_EQ(seen.size(), software ? 1u : 2u) << renderer;

  RMDeviceListing fake;
  fake.guid = IID_RMHardwareDevice;
  fake.hardware = {D3DCOLOR_RGB, DDBD_16};
  RMSetDeviceTableForTest({fake, fake});
  // collect appends, so without this the earlier entries would be counted too.
  seen.clear();
  RMEnumerateDevices(collect, &seen);
  // Both fakes are listed though they are identical, and the count no longer depends on the
  // renderer.
  EXPECT_EQ(seen.size(), 2u);
  RMSetDeviceTableForTest({});

  // With no count given, the injected failure is used up by one call, so the second enumeration
  // succeeds.
  RMInjectFailure("DirectDrawEnumerate", RM_E_FAIL);
  EXPECT_EQ(RMEnumerateDevices(collect, &seen), RM_E_FAIL);
  EXPECT_EQ(RMEnumerateDevices(collect, &seen), DD_OK);  // once only
}

TEST_F(RmScene, InjectedFailuresGiveTheirResultAndLeaveNothingBehind) {
  RMInjectFailure("CreateViewport", RM_E_OUTOFMEMORY);
  IDirect3DRMViewport* viewport = nullptr;
  // The failing call must also leave the out pointer null, so that a caller has nothing to
  // release.
  EXPECT_EQ(rm_->CreateViewport(device_, camera_, 0, 0, 8, 8, &viewport), RM_E_OUTOFMEMORY);
  EXPECT_EQ(viewport, nullptr);
  // With -1 the failure is not used up by a call: both renders fail, and it lasts until
  // RMClearFailures.
  RMInjectFailure("Render", RM_E_NOTIMPL, -1);
  EXPECT_EQ(viewport_->Render(root_), RM_E_NOTIMPL);
  EXPECT_EQ(viewport_->Render(root_), RM_E_NOTIMPL);
  RMClearFailures();
  EXPECT_EQ(viewport_->Render(root_), D3DRM_OK);
}

}  // namespace
}  // namespace rmtest
