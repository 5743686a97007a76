// The OpenGL driver's frame rate at 800 x 600 for 6 to 10,000 textured panels, beside a minimal
// hand-written loop drawing the same quads in the same context, and the time of one pick. Each
// frame ends with glFinish and the read-back into the host's view, so llvmpipe's work is inside the
// timing, and times are wall-clock. After the runs a short report gives the driver's frame time
// over the loop's for each panel count.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "corekit/comptext.h"
#include "ogstate.h"
#include "picturekit/bitmap.h"
#include "platform/gl/drawing.h"
#include "platform/gl/rendercontext.h"

namespace pg = platform::gl;

namespace {

constexpr int kWidth = 800, kHeight = 600, kTextures = 4;

// A 16 x 16 picture of one colour, written through the image library.
std::string WritePicture(const std::string& file, uint32_t bgr) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = info.bmiHeader.biHeight = 16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = pg::CreateDibSection(nullptr, &info, DIB_RGB_COLORS, &bits);
  for (int i = 0; i < 256; ++i) static_cast<uint32_t*>(bits)[i] = bgr;
  CRmBitmap writer;
  writer.RBInitialise(nullptr, 32, 16);
  writer.RBBitmap2BMPFile(picture, file.c_str());
  pg::DeleteBitmap(picture);
  return file;
}

// The driver opened on an 800 x 600 view with n panels of 1 x 1 in a square grid in front of the
// camera, several textures taking turns.
struct Scene {
  HWND view = nullptr;
  int panels = 0, side = 0;
  std::vector<std::string> files;

  explicit Scene(int n) : panels(n) {
    view = pg::CreateView(kWidth, kHeight);
    OGInitialise(nullptr, view, 32, 16, 16, kWidth, kHeight);
    OGInitScene();
    RECT window{0, 0, kWidth, kHeight};
    int root = 0;
    OGBuildScene(&window, 1.1f, &root, 0);
    CRLight unlit;
    unlit.LHInitialise();
    CRFog fog;
    fog.FGInitialise();
    OGSetAmbience(&unlit, &unlit, &fog, 0);
    D3DVECTOR direction{0, 0, 1}, up{0, 1, 0};
    OGSetOrientation(g_og.cameraFrame, &direction, &up);
    std::vector<CRCompText> textures(kTextures);
    for (int t = 0; t < kTextures; ++t) {
      files.push_back(WritePicture("/tmp/gldriver_bench_" + std::to_string(getpid()) + "_" +
                                       std::to_string(t) + ".bmp",
                                   0x203040u * (t + 1)));
      textures[t].CTInitialise();
      textures[t].CTSetSource(files.back().c_str());
      OGLoadTexture(&textures[t]);
    }
    while (side * side < n) ++side;
    for (int i = 0; i < n; ++i) {
      int frame = 0, mesh = 0;
      OGAddFrameAndMeshBuilder(root, &frame, &mesh, X(i), Y(i), Z());
      D3DVECTOR outline{0, 1, 1};
      // Turned to face the camera: the panel runs along +x instead of +z.
      D3DVECTOR along{1, 0, 0}, top{0, 1, 0};
      OGSetOrientation(frame, &along, &top);
      OGAddBasePanelVector(mesh, &outline, &textures[i % kTextures], nullptr, 0, nullptr);
    }
    // The first frames compile the static list and llvmpipe's shaders.
    for (int i = 0; i < 3; ++i) OGRenderScene();
  }
  ~Scene() {
    OGDestroyScene();
    OGTerminate();
    pg::DestroyView(view);
    for (const std::string& f : files) std::remove(f.c_str());
  }
  float X(int i) const { return (i % side) * 1.1f - side * 0.55f; }
  float Y(int i) const { return (i / side) * 1.1f - side * 0.55f; }
  float Z() const { return side * 1.2f + 2.0f; }

  // The same quads, front and back, with the same textures, each frame cleared, finished, read
  // back and shown as the driver's frames are.
  void HandFrame(const std::vector<GLuint>& names) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();  // the driver's frames start from the matrix it left
    glLoadIdentity();
    glRotatef(180, 0, 1, 0);
    for (int i = 0; i < panels; ++i) {
      glBindTexture(GL_TEXTURE_2D, names[i % kTextures]);
      const float x = -X(i), y = Y(i), z = Z();
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0), glVertex3f(x, y, z);
      glTexCoord2f(1, 0), glVertex3f(x - 1, y, z);
      glTexCoord2f(1, 1), glVertex3f(x - 1, y + 1, z);
      glTexCoord2f(0, 1), glVertex3f(x, y + 1, z);
      glTexCoord2f(0, 0), glVertex3f(x, y, z);
      glTexCoord2f(0, 1), glVertex3f(x, y + 1, z);
      glTexCoord2f(1, 1), glVertex3f(x - 1, y + 1, z);
      glTexCoord2f(1, 0), glVertex3f(x - 1, y, z);
      glEnd();
    }
    glPopMatrix();
    glFlush();
    glFinish();
    pg::FinishRender(g_og.surfaceDC);
    pg::CopyArea(g_og.windowDC, 0, 0, kWidth, kHeight, g_og.surfaceDC, 0, 0);
  }
  std::vector<GLuint> TextureNames() const {
    std::vector<GLuint> names;
    for (CPicturekitList* r = g_og.textures.head; r; r = r->next) names.push_back(r->textureNumber);
    return names;
  }
};

// The driver's picture and the loop's must match, or the ratio compares different work.
bool SamePicture(Scene& scene, const std::vector<GLuint>& names, std::string* why) {
  OGRenderScene();
  const pg::ViewFrame driver = pg::ViewPicture(scene.view);
  const std::vector<uint8_t> kept(driver.pixels, driver.pixels + driver.stride * driver.height);
  scene.HandFrame(names);
  const pg::ViewFrame hand = pg::ViewPicture(scene.view);
  long differing = 0;
  for (int y = 0; y < hand.height; ++y)
    for (int x = 0; x < hand.width; ++x) {
      const uint8_t* a = kept.data() + y * driver.stride + 4 * x;
      const uint8_t* b = hand.pixels + y * hand.stride + 4 * x;
      if (std::memcmp(a, b, 3) != 0) ++differing;
    }
  // Edges may round differently; anything more is a different picture.
  if (differing > kWidth * kHeight / 200) {
    *why = "the hand-written loop draws another picture: " + std::to_string(differing) +
           " pixels differ";
    return false;
  }
  return true;
}

void BM_DriverFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(OGRenderScene());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverFrame)
    ->Arg(6)->Arg(100)->Arg(1000)->Arg(10000)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HandLoopFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const std::vector<GLuint> names = scene.TextureNames();
  std::string why;
  if (!SamePicture(scene, names, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (int i = 0; i < 3; ++i) scene.HandFrame(names);
  for (auto _ : state) scene.HandFrame(names);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HandLoopFrame)
    ->Arg(6)->Arg(100)->Arg(1000)->Arg(10000)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// One click at the middle of the view, where panels lie.
void BM_PickPerClick(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  int first = 0;
  OGGetFirstFrameFromXY(kWidth / 2, kHeight / 2, &first);  // compiles the selection shaders
  for (auto _ : state) {
    int frame = 0;
    benchmark::DoNotOptimize(OGGetFirstFrameFromXY(kWidth / 2, kHeight / 2, &frame));
  }
}
BENCHMARK(BM_PickPerClick)
    ->Arg(6)->Arg(100)->Arg(1000)->Arg(10000)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// The first click after a scene is built, beside the clicks that follow it: each iteration builds
// the scene anew (untimed) and times its first click; the counters give the mean of later clicks,
// each after a frame as in a running world, and the first click's time over it.
void BM_FirstClick(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  auto click = [] {
    int frame = 0;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(OGGetFirstFrameFromXY(kWidth / 2, kHeight / 2, &frame));
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  constexpr int kLater = 20;
  double first = 0, later = 0;
  for (auto _ : state) {
    Scene scene(static_cast<int>(state.range(0)));
    const double once = click();
    state.SetIterationTime(once);
    first += once;
    for (int i = 0; i < kLater; ++i) {
      OGRenderScene();  // clicks come between frames
      later += click();
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["later_ms"] = later / (runs * kLater) * 1e3;
  state.counters["first_over_later"] = first / runs / (later / (runs * kLater));
}
BENCHMARK(BM_FirstClick)
    ->Arg(6)->Arg(100)->Arg(1000)->Arg(10000)
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The console table, then the driver's frame time over the loop's for each panel count that both
// measured: the mean over repetitions, taken from the runs or, when only aggregates are shown,
// from the "mean" aggregate.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
      if (run.run_type != Run::RT_Iteration && !mean) continue;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      std::vector<double>& into =
          (mean ? means_ : frames_)[std::stol(run.run_name.args)][run.run_name.function_name];
      into.push_back(seconds);
    }
  }
  void Finalize() override {
    std::ostream& out = GetOutputStream();
    bool header = false;
    for (const auto& [panels, byName] : frames_.empty() ? means_ : frames_) {
      const auto driver = byName.find("BM_DriverFrame"), hand = byName.find("BM_HandLoopFrame");
      if (driver == byName.end() || hand == byName.end()) continue;
      const double d = Mean(driver->second), h = Mean(hand->second);
      if (!header) out << "\nDriver frame / hand-written loop frame\n";
      header = true;
      char line[128];
      std::snprintf(line, sizeof line, "%6ld panels: %5.2f  (%.2f ms / %.2f ms)\n", panels, d / h,
                    d * 1e3, h * 1e3);
      out << line;
    }
    ConsoleReporter::Finalize();
  }

 private:
  static double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
  }
  using Times = std::map<long, std::map<std::string, std::vector<double>>>;
  Times frames_, means_;
};

}  // namespace

int main(int argc, char** argv) {
  // Mesa's display-list replay takes a large block from the heap each frame and frees it again.
  // With glibc's default trimming that block goes back to the kernel and the next frame faults it
  // in anew, until the thresholds happen to adapt, which depends on what the process allocated
  // before: the same frame then takes 2 ms or 50 ms by the order of the runs. A fixed threshold
  // keeps the heap in one steady state for every run.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  bool console = true;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 &&
        std::strcmp(argv[i] + 19, "console") != 0)
      console = false;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (console) {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
