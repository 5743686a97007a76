// The Direct3D driver's frame time at 800 x 600 for 6 to 2,500 textured panels beside the OpenGL
// driver's for the same scene in the same run, and the time of one ray pick. Each frame ends with
// the read-back into the host's view, so llvmpipe's work is inside the timing (the goal: at most
// 1.5 times the OpenGL driver's frame time for the same count). The camera steps back and forth by
// a hair between frames, as while the user walks, so that every timed frame is drawn: the OpenGL
// driver does not draw a scene that did not change.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "corekit/comptext.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"
#include "drawncheck.h"
#include "goalreport.h"
#include "picturebench.h"
#include "platform/gl/drawing.h"
#include "platform/sys/modules.h"
#include "viewkit/drivercontract.h"
#include "scratchfolder.h"

extern "C" const VVDriverTable* VVGetDriverTable();  // this program's own d3ddriver

namespace pg = platform::gl;

namespace {

constexpr int kWidth = 800, kHeight = 600;
// How far the camera steps between frames: enough to change the scene, too little to change the
// picture.
constexpr float kCameraStep = 1e-3f;
// Untimed frames drawn before each row's timed ones.
constexpr int kSettlingFrames = 3;

using picturebench::WritePicture;

// A driver on an 800 x 600 view with n unit panels in a square grid in front of the camera.
struct Scene {
  VVDriverOperations ops{};
  void* module = nullptr;
  HWND view = nullptr;
  int root = -1, camera = -1;
  float distance = 0;  // the camera's from the panels' plane

  Scene(bool direct3d, int n) {
    const VVDriverTable* table = nullptr;
    if (direct3d) {
      table = VVGetDriverTable();
    } else if ((module = platform::sys::LoadModuleFrom(platform::sys::BinFolder(), "gldriver.dll",
                                                       nullptr))) {
      auto tableOf = reinterpret_cast<VVGetDriverTableProc>(
          platform::sys::ModuleSymbol(module, VV_DRIVER_TABLE_EXPORT));
      table = tableOf ? tableOf() : nullptr;
    }
    if (!table) return;
    ops = VVDriverOperationsOf(*table);
    view = pg::CreateView(kWidth, kHeight);
    ops.VVInitialise(nullptr, view, 32, 16, 16, kWidth, kHeight);
    ops.VVInitScene();
    RECT window{0, 0, kWidth, kHeight};
    ops.VVBuildScene(&window, 1.1f, &root, 0);
    ops.VVGetCameraFrameID(&camera);
    CRLight scene, ambient;
    scene.LHInitialise();
    ambient.LHInitialise();
    CRFog fog;
    fog.FGInitialise();
    ops.VVSetAmbience(&scene, &ambient, &fog, 0);
    static const std::string folder = systest::ProcessScratchFolder("d3dbench").string();
    CRCompText textures[2];
    for (int i = 0; i < 2; ++i) {
      textures[i].CTInitialise();
      textures[i].CTSetSource(
          WritePicture(folder + "/t" + std::to_string(i) + ".bmp", i ? 0xFF0000 : 0x00FF00).c_str());
      ops.VVLoadTexture(&textures[i]);
    }
    // The panels stand in the plane x = 0 facing +x, as the world engine lays them (outline
    // (0, height, width)); the camera looks at them along -x. Both drivers draw this picture
    // alike, which the "covered" counter shows.
    int side = 1;
    while (side * side < n) ++side;
    CRCompPanel flat;
    flat.CPInitialise();
    for (int i = 0; i < n; ++i) {
      int frame = -1, mesh = -1;
      const float z = (i % side - side / 2.0f) * 1.1f, y = (i / side - side / 2.0f) * 1.1f;
      ops.VVAddFrameAndMeshBuilder(root, &frame, &mesh, 0, y, z);
      D3DVECTOR outline{0, 1, 1};
      ops.VVAddBasePanelVector(mesh, &outline, &textures[i % 2], &flat, 0, nullptr);
    }
    D3DVECTOR dir{-1, 0, 0}, up{0, 1, 0};
    distance = side * 1.2f;
    ops.VVSetPosition(camera, distance, 0, 0);
    ops.VVSetOrientation(camera, &dir, &up);
  }
  ~Scene() {
    if (ops.VVDestroyScene && ops.VVDestroyScene()) ops.VVTerminate();
    if (view) pg::DestroyView(view);
    if (module) platform::sys::FreeModule(module);
  }
};

void Frame(benchmark::State& state, bool direct3d) {
  Scene scene(direct3d, static_cast<int>(state.range(0)));
  if (!scene.ops.VVRenderScene) {
    state.SkipWithError("driver not loaded");
    return;
  }
  int64_t shown = 0, steps = 0;
  pg::SetViewPresenter(
      scene.view, [](void* count, HWND, const pg::ViewFrame&) { ++*static_cast<int64_t*>(count); }, &shown);
  auto step = [&] {
    scene.ops.VVSetPosition(scene.camera, scene.distance + kCameraStep * static_cast<float>(steps++ % 2), 0, 0);
    benchmark::DoNotOptimize(scene.ops.VVRenderScene());
  };
  // The first frames build what the driver keeps between frames (meshes, textures, display lists):
  // the user waits for that once, at the load, so the row times the frames of a walk after it.
  for (int frame = 0; frame < kSettlingFrames; ++frame) step();
  shown = 0;
  const int64_t settled = steps;
  for (auto _ : state) step();
  const int64_t timed = steps - settled;
  pg::SetViewPresenter(scene.view, nullptr, nullptr);
  if (!drawncheck::Check(state, shown, timed)) return;
  // The share of the picture the panels cover, so that both drivers are seen to draw alike.
  const pg::ViewFrame picture = pg::ViewPicture(scene.view);
  const uint32_t background = *reinterpret_cast<const uint32_t*>(picture.pixels) & 0xFFFFFF;
  int64_t covered = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      covered += (*reinterpret_cast<const uint32_t*>(picture.pixels + y * picture.stride + x * 4) &
                  0xFFFFFF) != background;
  state.counters["covered"] = double(covered) / (double(picture.width) * picture.height);
}

void BM_D3DDriverFrame(benchmark::State& state) { Frame(state, true); }
void BM_GLDriverFrame(benchmark::State& state) { Frame(state, false); }
BENCHMARK(BM_D3DDriverFrame)->Arg(6)->Arg(100)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GLDriverFrame)->Arg(6)->Arg(100)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_D3DDriverPick(benchmark::State& state) {
  Scene scene(true, static_cast<int>(state.range(0)));
  int frame = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.ops.VVGetFirstFrameFromXY(kWidth / 2, kHeight / 2, &frame));
    scene.ops.VVCloseFrameFromXY();
  }
}
BENCHMARK(BM_D3DDriverPick)->Arg(100)->Arg(2500)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<goalreport::Goal> goals;
  for (const char* panels : {"6", "100", "2500"})
    goals.push_back({std::string("Direct3D / OpenGL frame, ") + panels + " panels",
                     {std::string("BM_D3DDriverFrame/") + panels, ""},
                     {std::string("BM_GLDriverFrame/") + panels, ""},
                     1.5});
  return goalreport::Main(argc, argv, std::move(goals));
}
