// The driver's life cycle, device choice, registry ids and error ids, through the loader and,
// where the state must be seen, inside the driver.
#include <optional>
#include <string>
#include <tuple>

#include "avirec/avirec.h"
#include "dxstate.h"
#include "dxtest.h"
#include "viewkit/viewkit.h"

extern "C" const VVDriverTable* VVGetDriverTable();

namespace dxtest {
namespace {

TEST(LifeCycle, TheLoaderLoadsEitherDriver) {
  for (const char* file : {"d3ddriver.dll", "gldriver.dll"}) {
    SCOPED_TRACE(file);
    HWND view = platform::gl::CreateView(64, 48);
    {
      CViewkit loader;
      ASSERT_EQ(loader.VVInitialise(file, nullptr, view, 32, 0, 0, 64, 48), 1);
      EXPECT_EQ(loader.VVInitScene(), 1);
      RECT window{0, 0, 64, 48};
      int root = -1, camera = -1;
      EXPECT_EQ(loader.VVBuildScene(&window, 1.1f, &root, 0), 1);
      EXPECT_EQ(loader.VVGetCameraFrameID(&camera), 1);
      EXPECT_NE(root, camera);
      EXPECT_EQ(loader.VVRenderScene(), 1);
    }
    platform::gl::DestroyView(view);
  }
}

TEST(LifeCycle, OpeningBuildsRootAndCameraAndTheContractsFixedAnswersHold) {
  HWND view = platform::gl::CreateView(64, 48);
  ASSERT_EQ(RWInitialise(nullptr, view, 32, 0, 0, 64, 48), 1);
  char comment[VV_COMMENT_SIZE] = "";
  EXPECT_EQ(RWGetComment(comment), 1);
  EXPECT_STREQ(comment, "d3ddriver.dll: Initialising DirectX interface...");
  unsigned code = 0;
  EXPECT_EQ(RWGetError(&code), 0);
  EXPECT_EQ(g_rw.textureResolution, 1024);  // 0 is the driver's choice
  EXPECT_EQ(g_rw.skyResolution, 0);
  // The transforms need only the camera transform: they work before any scene.
  D3DVECTOR ahead{0, 0, 5}, back{};
  D3DRMVECTOR4D screen{};
  EXPECT_EQ(RWTransform(&screen, &ahead), 1);
  EXPECT_EQ(RWInverseTransform(&back, &screen), 1);
  EXPECT_EQ(RWInitScene(), 1);
  int camera = -1, root = -1;
  EXPECT_EQ(RWGetCameraFrameID(&camera), 0);
  RECT window{0, 0, 64, 48};
  ASSERT_EQ(RWBuildScene(&window, 1.1f, &root, 0), 1);
  EXPECT_EQ(root, 0);
  ASSERT_EQ(RWGetCameraFrameID(&camera), 1);
  EXPECT_EQ(camera, 1);
  RWGetComment(comment);
  EXPECT_STREQ(comment, "d3ddriver.dll: DirectX interface initialised: software emulation.");
  int frame = -1, mesh = -1;
  ASSERT_EQ(RWAddFrameAndMeshBuilder(root, &frame, &mesh, 0, 0, 0), 1);
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(mesh, 3);
  // The field follows the zoom on the surface path from the start: 1.1 x 45 degrees, halved.
  EXPECT_NEAR(g_rw.viewport->GetField(), 0.432, 0.0005);
  EXPECT_EQ(RWSetZoomFactor(2.0f), 1);
  EXPECT_NEAR(g_rw.viewport->GetField(), 0.785, 0.0005);
  const VVDriverOperations ops = VVDriverOperationsOf(*VVGetDriverTable());
  tagRGenericRequest request{};
  EXPECT_EQ(ops.VVGenericRequest(&request), 0);
  EXPECT_EQ(ops.VVOnQueryNewPalette(), 0);
  EXPECT_EQ(ops.VVOnSysColorChange(), 0);
  // No film is named: the first recording's first frame cannot be written, so it ends as it starts.
  EXPECT_EQ(ops.VVAVIRecording(1), AVI_FILM_ENDED);
  EXPECT_EQ(ops.VVAnimationClick(), 1);
  EXPECT_EQ(ops.VVGetNextFrameFromXY(&frame), 0);
  EXPECT_EQ(RWDeleteChildFrame(root, 99), 0);
  EXPECT_EQ(RWDeleteChildFrame(99, frame), 0);
  EXPECT_EQ(RWDeleteMeshBuilder(mesh), 1);
  EXPECT_EQ(RWDeleteMeshBuilder(mesh), 0);
  EXPECT_EQ(RWDeleteChildFrame(root, frame), 1);
  EXPECT_EQ(RWDestroyScene(), 1);
  EXPECT_EQ(RWDestroyScene(), 1);  // twice: nothing left to release
  // A new scene on the same window starts the ids again.
  EXPECT_EQ(RWInitScene(), 1);
  ASSERT_EQ(RWBuildScene(&window, 1.1f, &root, 0), 1);
  EXPECT_EQ(root, 0);
  EXPECT_EQ(RWDestroyScene(), 1);
  EXPECT_EQ(RWTerminate(), 1);
  platform::gl::DestroyView(view);
}

TEST(Registry, IdsFillTheLowestGapAboveTheHead) {
  g_rw.registry.clear();
  auto add = [] {
    int id = -1;
    DXAddObjectRecord(DX_KIND_FRAME, &id);
    return id;
  };
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(add(), i);
  DXRemoveRecord(DX_KIND_FRAME, 3);
  EXPECT_EQ(add(), 3);
  DXRemoveRecord(DX_KIND_FRAME, 0);
  EXPECT_EQ(add(), 6);  // never below the head
  DXRemoveAllRecords();
  EXPECT_EQ(add(), 0);
  DXRemoveAllRecords();
}

// A listing with the given devices in place of the machine's.
class DeviceChoice : public ::testing::Test {
 protected:
  void SetUp() override { RMClearFailures(); }
  void TearDown() override {
    RMSetDeviceTableForTest({});
    RMClearFailures();
  }
  static RMDeviceListing Hardware(uint32_t memory, uint32_t model = D3DCOLOR_RGB) {
    RMDeviceListing d;
    d.guid = IID_RMHardwareDevice;
    d.hardware = {model, DDBD_16 | DDBD_32};
    d.software = {D3DCOLOR_RGB, DDBD_16 | DDBD_32};
    d.freeTextureMemory = memory;
    return d;
  }
  static RMDeviceListing Software() {
    RMDeviceListing d;
    d.guid = IID_RMSoftwareDevice;
    d.software = {D3DCOLOR_RGB, DDBD_16 | DDBD_24 | DDBD_32};
    return d;
  }
};

TEST_F(DeviceChoice, HardwareWinsOnlyWhenAskedForAndTheBestEntryIsChosen) {
  RMSetDeviceTableForTest({Hardware(100, D3DCOLOR_MONO), Hardware(50), Hardware(80), Software()});
  {
    Driver d(nullptr, 64, 48, 1);
    ASSERT_TRUE(d.Open()) << d.Comment();
    EXPECT_EQ(d.Comment(), "d3ddriver.dll: DirectX interface initialised: hardware acceleration.");
    EXPECT_EQ(g_rw.clipperPath, 1);
    EXPECT_EQ(g_rw.chosenDevice, 2);  // RGB beats the first; then more texture memory
    EXPECT_NEAR(g_rw.viewport->GetField(), 0.432, 0.0005);  // set on this path too
  }
  {
    Driver d(nullptr, 64, 48, 0);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(g_rw.clipperPath, 0);
    EXPECT_EQ(g_rw.chosenDevice, 3);
  }
  // Devices without the display's depth stay empty entries: nothing to choose.
  RMSetDeviceTableForTest({Hardware(10)});
  Driver none(nullptr, 64, 48, 0, 24);
  EXPECT_FALSE(none.Open());
}

TEST_F(DeviceChoice, AFailedHardwareTryIsUndoneBeforeTheSoftwareRetry) {
  RMSetDeviceTableForTest({Hardware(100), Software()});
  RMInjectFailure("CreateDeviceFromClipper", RM_E_OUTOFMEMORY);
  Driver d(nullptr, 64, 48, 1);
  ASSERT_TRUE(d.Open()) << d.Comment();
  EXPECT_EQ(d.Comment(), "d3ddriver.dll: DirectX interface initialised: software emulation.");
  EXPECT_EQ(d.root, 0);  // ids start again: nothing of the first try is left
  EXPECT_EQ(d.camera, 1);
  EXPECT_EQ(g_rw.registry.size(), 2u);
  EXPECT_EQ(g_rw.deviceCount, 2);  // one listing, not two
  EXPECT_EQ(g_rw.clipperPath, 0);
}

TEST_F(DeviceChoice, FailingCallsGiveTheirMappedIdsAndComments) {
  struct Case {
    const char* call;
    HRESULT result;
    int times;
    unsigned code;
    const char* comment;
  };
  const Case cases[] = {
      {"CreateViewport", RM_E_OUTOFMEMORY, 2, 867,
       "d3ddriver.dll: DirectX interface FAILED initialise: software emulation."},
      {"SetShades", RM_E_NOTIMPL, 2, 884,
       "d3ddriver.dll: DirectX interface FAILED initialise: software emulation."},
      {"CreateDeviceFromSurface", RM_E_FAIL, 2, 1015,
       "d3ddriver.dll: DirectX interface FAILED initialise: software emulation."},
      // One failure: the retry on entry 0 succeeds and clears the code.
      {"CreateViewport", RM_E_OUTOFMEMORY, 1, 5,
       "d3ddriver.dll: DirectX interface initialised: software emulation."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    RMInjectFailure(c.call, c.result, c.times);
    Driver d(nullptr, 64, 48, 0);
    EXPECT_EQ(d.Open(), c.code == 5);
    EXPECT_EQ(d.Error(), c.code);
    EXPECT_EQ(d.Comment(), c.comment);
    RMClearFailures();
  }
  // A frame that cannot be made: the driver's own code and the call in the comment.
  Driver d(nullptr, 64, 48, 0);
  ASSERT_TRUE(d.Open());
  RMInjectFailure("CreateFrame", RM_E_OUTOFMEMORY);
  int frame = -1, mesh = -1;
  EXPECT_EQ(d->VVAddFrameAndMeshBuilder(d.root, &frame, &mesh, 0, 0, 0), 0);
  EXPECT_EQ(d.Error(), 146u);
  EXPECT_EQ(d.Comment(), "CreateFrame() in DXAddFrameNoRelease()");
  // A mesh builder that cannot be made leaves the new frame in the scene.
  RMInjectFailure("CreateMeshBuilder", RM_E_OUTOFMEMORY);
  EXPECT_EQ(d->VVAddFrameAndMeshBuilder(d.root, &frame, &mesh, 0, 0, 0), 0);
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(d.Error(), 132u);
  EXPECT_NE(DXFindRecord(DX_KIND_FRAME, 2), nullptr);
  // A render that fails sets only the code.
  RMInjectFailure("Render", RM_E_OUTOFMEMORY);
  EXPECT_EQ(d->VVRenderScene(), 0);
  EXPECT_EQ(d.Error(), 867u);
}


// Ordinal 20: the picture as a BMP file, read back.
std::optional<pktest::Rgb> Stored(Driver& d, const std::string& name, int small) {
  std::string path = d.dir.Path() + "/" + name;
  if (d->VVStoreWindowToFile(path.data(), small) != 1) return std::nullopt;
  return pktest::ReadAsRgb(path);
}

uint32_t Centre(const pktest::Rgb& picture) {
  const uint8_t* p = picture.pixels.data() + ((picture.height / 2) * picture.width + picture.width / 2) * 3;
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// A red cube filling the middle of the picture.
void RedCube(Driver& d) {
  d.Unlit();
  CRCompText red = d.Loaded(d.Texture("red.bmp", kRed, kRed));
  int mesh = -1;
  d.AddFrame(0, 0, 4, &mesh);
  ASSERT_EQ(d->VVAddUnitCube(mesh, &red, 2.0f, nullptr), 1);
  ASSERT_EQ(d.Render(), 1);
}

TEST(StoreWindow, TheSurfacePathWritesTheRenderedPictureAtTheViewSizeOr400By300) {
  Driver d(nullptr, 320, 240, 0, 32, 160, 120);  // rendered at half the view's size
  ASSERT_TRUE(d.Open());
  RedCube(d);
  for (auto [small, width, height] : {std::tuple{0, 320, 240}, {1, 400, 300}}) {
    const auto picture = Stored(d, "shot" + std::to_string(small) + ".bmp", small);
    ASSERT_TRUE(picture) << small;
    EXPECT_EQ(picture->width, width);
    EXPECT_EQ(picture->height, height);
    EXPECT_TRUE(Near(Centre(*picture), kRed)) << small;
    EXPECT_TRUE(Near(uint32_t(picture->pixels[0]) << 16 | picture->pixels[1] << 8 | picture->pixels[2],
                     kClear));
  }
  ASSERT_EQ(d->VVDestroyScene(), 1);  // no device any more: nothing to store
  std::string path = d.dir.Path() + "/none.bmp";
  EXPECT_EQ(d->VVStoreWindowToFile(path.data(), 0), 0);
}

TEST_F(DeviceChoice, TheClipperPathWritesWhatTheWindowShowsWhateverTheSmallFlag) {
  RMSetDeviceTableForTest({Hardware(100), Software()});
  Driver d(nullptr, 64, 48, 1);
  ASSERT_TRUE(d.Open());
  ASSERT_EQ(g_rw.clipperPath, 1);
  RedCube(d);
  const auto picture = Stored(d, "window.bmp", 1);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 64);
  EXPECT_EQ(picture->height, 48);
  EXPECT_TRUE(Near(Centre(*picture), kRed));
}

}  // namespace
}  // namespace dxtest
