// The preview window: from a selection to the first frame shown, for a shape file (3D, through the
// OpenGL driver) beside a picture, and one tick of a running shape preview beside the driver's
// render of the same scene alone, at 256 x 256. Each benchmark reports its pair and their ratio;
// after the table the goals: a tick of at most 1.2 times the render alone, and under the 50 ms of
// the preview's timer. The render alone is asked for as a redraw: the driver does not draw a scene
// that did not change, and a plain render after the tick's own would time an empty call; each
// timed frame is seen to reach the window.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/bmpwnd.h"
#include "corekit/vgen.h"
#include "drawncheck.h"
#include "goalreport.h"
#include "platform/ui/harness.h"
#include "viewkit/viewkit.h"
#include "scratchfolder.h"

namespace {

constexpr int kSide = 256;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A folder with a picture and a square shape whose faces show it.
struct Files {
  std::string folder, picture, shape;
  Files() {
    folder = systest::MakeScratchFolder("talvo-preview-bench");
    picture = folder + "/skin.bmp";
    shape = folder + "/box.rsf";
    WriteBmp(picture, 64);
    CRVGen gen;
    gen.RVInitialise();
    for (D3DVECTOR v : {D3DVECTOR{-1, -1, 0}, D3DVECTOR{1, -1, 0}, D3DVECTOR{1, 1, 0}, D3DVECTOR{-1, 1, 0}})
      gen.RVAddSeedVertex(&v);
    D3DVECTOR axis{0, 0, 1};
    gen.RVAddInstruction(RVI_EXTRUDE, &axis, 1.0f);
    gen.RVSetWrapSurfaceTexture(picture.c_str());
    gen.RVSetFrontPlaneTexture(picture.c_str());
    gen.RVSetBackPlaneTexture(picture.c_str());
    gen.RVSave(shape.c_str());
    gen.RVTerminate();
  }
  ~Files() { systest::RemoveScratchFolder(folder); }

  static void WriteBmp(const std::string& path, int side) {
    const uint32_t rowBytes = side * 3, size = 54 + rowBytes * side;
    std::vector<uint8_t> b(size, 0);
    auto put32 = [&b](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, size), put32(10, 54), put32(14, 40), put32(18, side), put32(22, side);
    b[26] = 1, b[28] = 24;
    for (uint32_t i = 54; i < size; i += 3) b[i] = 0x20, b[i + 1] = 0x80, b[i + 2] = 0xFF;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

CRBmpWnd& Window() {
  platform::ui::OffscreenApplication();
  static CRBmpWnd* window = [] {
    auto* w = new CRBmpWnd;
    w->resize(kSide, kSide);
    w->BWInitialise(nullptr);
    w->BWMakeTexture();
    return w;
  }();
  return *window;
}

// Selecting a file as the browser does, until the window has its first picture.
void SelectionToFirstFrame(benchmark::State& state) {
  CRBmpWnd& w = Window();
  const Files& files = TheFiles();
  Clock::duration picture{}, shape{};
  QImage shown(kSide, kSide, QImage::Format_RGB32);
  for (auto _ : state) {
    auto start = Clock::now();
    w.BWMakeImageTools();
    w.BWLoadBitmap(files.picture.c_str());
    w.BWShowImage(1);
    w.render(&shown);
    auto middle = Clock::now();
    w.BWMakeImageTools();
    if (!w.BWRenderShape(files.shape.c_str())) state.SkipWithError("the shape did not render");
    w.render(&shown);
    auto end = Clock::now();
    picture += middle - start;
    shape += end - middle;
  }
  w.BWStopRender();
  const double n = static_cast<double>(state.iterations());
  state.counters["picture_ms"] = Ms(picture) / n;
  state.counters["shape_ms"] = Ms(shape) / n;
  state.counters["shape_over_picture"] = Ms(shape) / std::max(Ms(picture), 1e-9);
}
BENCHMARK(SelectionToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tick of a running shape preview against the driver's render alone, alternating.
void ShapeTickBesideRender(benchmark::State& state) {
  CRBmpWnd& w = Window();
  w.BWMakeImageTools();
  if (!w.BWRenderShape(TheFiles().shape.c_str())) {
    state.SkipWithError("the shape did not render");
    return;
  }
  // The loader's table is process-wide: a second loader object forwards to the preview's driver
  // (and, never having loaded it, lets nothing go when it ends).
  CViewkit alone;
  Clock::duration tick{}, render{};
  int64_t shown = 0, timed = 0;
  // Each frame that reaches the window is a new picture in it.
  qint64 last = w.BWGetFrame().cacheKey();
  const auto count = [&] {
    const qint64 now = w.BWGetFrame().cacheKey();
    shown += now != last;
    last = now;
  };
  for (auto _ : state) {
    auto start = Clock::now();
    w.BWRenderFrame();
    auto middle = Clock::now();
    count();
    alone.VVReDraw(nullptr);
    auto end = Clock::now();
    count();
    timed += 2;
    tick += middle - start;
    render += end - middle;
  }
  w.BWStopRender();
  if (!drawncheck::Check(state, shown, timed)) return;
  const double n = static_cast<double>(state.iterations());
  state.counters["tick_ms"] = Ms(tick) / n;
  state.counters["render_ms"] = Ms(render) / n;
  state.counters["tick_over_render"] = Ms(tick) / std::max(Ms(render), 1e-9);
}
BENCHMARK(ShapeTickBesideRender)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return goalreport::Main(
      argc, argv,
      {{"shape tick / render alone", {"ShapeTickBesideRender", "tick_over_render"}, {}, 1.2},
       {"shape tick (ms, the timer's period)", {"ShapeTickBesideRender", "tick_ms"}, {}, 50}});
}
