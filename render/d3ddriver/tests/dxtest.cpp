/*
 * Opens a driver through its table of operations, keeps the latest picture its view presents and
 * reads colours back from it. The constructor brings the driver up and the destructor takes it
 * down in reverse; in between, Render() has the presenter refill the kept frame, and At() reads
 * that frame, so a colour is only as new as the last Render(). World points go through the
 * driver's own transform, which follows the current camera. Helpers record a failed operation as a
 * test failure but carry on.
 */
#include "dxtest.h"

#include <cstdlib>

#include "dxstate.h"
#include "platform/sys/modules.h"

extern "C" const VVDriverTable* VVGetDriverTable();

namespace dxtest {

namespace {

// Copies whole rows by stride, while At() counts width * 4 bytes a row; the size check in Render()
// holds the two together.
void Take(void* user, HWND, const platform::gl::ViewFrame& f) {
  auto* frame = static_cast<std::vector<uint8_t>*>(user);
  frame->assign(f.pixels, f.pixels + f.stride * f.height);
}

}  // namespace

Driver::Driver(const char* file, int w, int h, int hardware, int bits, int rw, int rh)
    : width(w), height(h) {
  const VVDriverTable* table = nullptr;
  if (!file) {
    table = VVGetDriverTable();
  } else if ((module_ = platform::sys::LoadModuleFrom(platform::sys::BinFolder(), file, nullptr))) {
    auto tableOf = reinterpret_cast<VVGetDriverTableProc>(
        platform::sys::ModuleSymbol(module_, VV_DRIVER_TABLE_EXPORT));
    table = tableOf ? tableOf() : nullptr;
  }
  // Leaves open_ false and the operations empty, which is why the destructor tests VVDestroyScene
  // before calling it.
  if (!table) return;
  ops_ = VVDriverOperationsOf(*table);
  view_ = platform::gl::CreateView(w, h);
  // The view keeps the address of frame_, so this object must stay in place while the view exists.
  platform::gl::SetViewPresenter(view_, &Take, &frame_);
  RECT window{0, 0, w, h};
  // The steps depend on each other and stop at the first failure. A render size of 0 means the
  // view's own size.
  open_ = ops_.VVInitialise(nullptr, view_, bits, 16, 16, rw ? rw : w, rh ? rh : h) &&
          ops_.VVInitScene() && ops_.VVBuildScene(&window, 1.1f, &root, hardware) &&
          ops_.VVGetCameraFrameID(&camera);
  if (open_) Look(0, 0, 0, {0, 0, 1});
}

Driver::~Driver() {
  // The module goes last because the operations are code inside it, and the view outlives the
  // driver that draws on it.
  if (ops_.VVDestroyScene && ops_.VVDestroyScene()) ops_.VVTerminate();
  if (view_) platform::gl::DestroyView(view_);
  if (module_) platform::sys::FreeModule(module_);
}

std::string Driver::Texture(const std::string& name, uint32_t left, uint32_t right) {
  return dir.Write(name, pktest::MakeSplitBMP(left, right));
}

CRCompText Driver::Loaded(const std::string& file) {
  CRCompText text;
  text.CTInitialise();
  text.CTSetSource(file.c_str());
  EXPECT_EQ(ops_.VVLoadTexture(&text), 1) << file;
  return text;
}

void Driver::Unlit() {
  CRLight scene, ambient;
  scene.LHInitialise();
  ambient.LHInitialise();
  CRFog fog;
  fog.FGInitialise();
  fog.FGSetBackgroundColor(0x661A1A);  // the scene's own background, 0.1, 0.1, 0.4
  EXPECT_EQ(ops_.VVSetAmbience(&scene, &ambient, &fog, 0), 1);
}

int Driver::AddFrame(float x, float y, float z, int* mesh) {
  int frame = -1;
  EXPECT_EQ(ops_.VVAddFrameAndMeshBuilder(root, &frame, mesh, x, y, z), 1);
  return frame;
}

void Driver::Look(float x, float y, float z, D3DVECTOR direction, D3DVECTOR up) {
  EXPECT_EQ(ops_.VVSetPosition(camera, x, y, z), 1);
  EXPECT_EQ(ops_.VVSetOrientation(camera, &direction, &up), 1);
}

// The transform gives (x s, y s, depth, w) with s = width / 6.8, undivided.
Pixel Driver::Project(D3DVECTOR world) {
  D3DRMVECTOR4D screen{};
  EXPECT_EQ(ops_.VVTransform(&screen, &world), 1);
  // A point behind the camera gives the pixel (-1, -1), which At() treats as outside the picture.
  if (screen.w <= 0) return {};
  // 3.4 * s is half the width, for both axes. At width 320, x = 2 with w = 4 lands at 160 + 160 *
  // 2 / 4 = 240; y is subtracted because rows run downwards.
  return {static_cast<int>(width / 2.0 + 3.4 * screen.x / screen.w),
          static_cast<int>(height / 2.0 - 3.4 * screen.y / screen.w)};
}

int Driver::Render() {
  const int result = ops_.VVRenderScene();
  EXPECT_EQ(frame_.size(), size_t(width * height * 4));
  return result;
}

uint32_t Driver::At(Pixel p) const {
  // Near() ignores the top byte, so there this value compares as white.
  if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height || frame_.empty()) return 0xFFFFFFFF;
  const uint8_t* q = frame_.data() + (p.y * width + p.x) * 4;
  return (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
}

std::string Driver::Comment() {
  char text[VV_COMMENT_SIZE] = "";
  ops_.VVGetComment(text);
  return text;
}

unsigned Driver::Error() {
  unsigned code = 5;
  ops_.VVGetError(&code);
  return code;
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

std::vector<std::string> StoredTextures() {
  std::vector<std::string> names;
  for (CPicturekitList* r = g_rw.textures.head; r; r = r->next) {
    char name[RU_MAX_PATH + 1] = "";
    // A record without a description still adds an empty name, keeping the list in step with the
    // records.
    if (r->description) r->description->CTGetTexture(name);
    names.emplace_back(name);
  }
  return names;
}

}  // namespace dxtest
