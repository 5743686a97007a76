// The OpenGL driver's frame rate at 800 x 600 for 6 to 10,000 textured panels, beside the loop a
// GL programmer writes for the same quads in the same context (every quad in one vertex buffer,
// grouped by texture, one draw per texture), and the time of one pick. Each frame ends with
// glFinish and the read-back into the host's view, so llvmpipe's work is inside the timing, and
// times are wall-clock. After the runs a short report gives the driver's frame time over the
// loop's for each panel count beside the goal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corekit/comptext.h"
#include "goalreport.h"
#include "ogstate.h"
#include "picturebench.h"
#include "platform/gl/drawing.h"
#include "platform/gl/rendercontext.h"
#include "scratchfolder.h"

namespace pg = platform::gl;

namespace {

constexpr int kWidth = 800, kHeight = 600, kTextures = 4;

using picturebench::WritePicture;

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
      static const std::filesystem::path folder = systest::ProcessScratchFolder("gldriver_bench");
      files.push_back(WritePicture((folder / ("t" + std::to_string(t) + ".bmp")).string(), 0x203040u * (t + 1)));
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

  std::vector<GLuint> TextureNames() const {
    std::vector<GLuint> names;
    for (CPicturekitList* r = g_og.textures.head; r; r = r->next) names.push_back(r->textureNumber);
    return names;
  }
};

// The same quads, front and back, with the same textures: one vertex buffer of positions and
// texture coordinates and one index buffer, both filled once, the quads grouped by texture; each
// frame cleared, drawn with one call per texture, finished, read back and shown as the driver's
// frames are.
class HandLoop {
 public:
  explicit HandLoop(const Scene& scene) {
    const std::vector<GLuint> names = scene.TextureNames();
    std::vector<GLfloat> vertices;  // x, y, z, s, t
    std::vector<GLuint> indices;
    for (int t = 0; t < kTextures; ++t) {
      runs_.push_back({names[t], static_cast<GLsizei>(indices.size()), 0});
      for (int i = t; i < scene.panels; i += kTextures) {
        const float x = -scene.X(i), y = scene.Y(i), z = scene.Z();
        const GLfloat front[4][5] = {
            {x, y, z, 0, 0}, {x - 1, y, z, 1, 0}, {x - 1, y + 1, z, 1, 1}, {x, y + 1, z, 0, 1}};
        const GLfloat back[4][5] = {
            {x, y, z, 0, 0}, {x, y + 1, z, 0, 1}, {x - 1, y + 1, z, 1, 1}, {x - 1, y, z, 1, 0}};
        for (const auto* quad : {front, back}) {
          const auto first = static_cast<GLuint>(vertices.size() / 5);
          for (int k = 0; k < 4; ++k) vertices.insert(vertices.end(), quad[k], quad[k] + 5);
          for (GLuint k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(first + k);
        }
      }
      runs_.back().count = static_cast<GLsizei>(indices.size()) - runs_.back().first;
    }
    glGenBuffers(2, buffers_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLfloat)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  ~HandLoop() { glDeleteBuffers(2, buffers_); }
  HandLoop(const HandLoop&) = delete;
  HandLoop& operator=(const HandLoop&) = delete;

  void Frame() const {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();  // the driver's frames start from the matrix it left
    glLoadIdentity();
    glRotatef(180, 0, 1, 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 5 * sizeof(GLfloat), nullptr);
    glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(GLfloat),
                      reinterpret_cast<const void*>(3 * sizeof(GLfloat)));
    for (const Run& run : runs_) {
      glBindTexture(GL_TEXTURE_2D, run.texture);
      glDrawElements(GL_TRIANGLES, run.count, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(run.first * sizeof(GLuint)));
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopMatrix();
    glFlush();
    glFinish();
    pg::FinishRender(g_og.surfaceDC);
    pg::CopyArea(g_og.windowDC, 0, 0, kWidth, kHeight, g_og.surfaceDC, 0, 0);
  }

 private:
  struct Run {
    GLuint texture;
    GLsizei first, count;  // indices
  };
  std::vector<Run> runs_;
  GLuint buffers_[2] = {0, 0};
};

// One frame the driver must draw, as while the user walks: a scene with nothing changed since
// the last frame is not drawn again, which would time nothing.
int DrawnFrame() {
  g_og.sceneChanged = 1;
  return OGRenderScene();
}

// The driver's picture and the loop's must match, or the ratio compares different work.
bool SamePicture(const Scene& scene, const HandLoop& loop, std::string* why) {
  DrawnFrame();
  const pg::ViewFrame driver = pg::ViewPicture(scene.view);
  const std::vector<uint8_t> kept(driver.pixels, driver.pixels + driver.stride * driver.height);
  loop.Frame();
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

// A fixed amount of work per case: about 2 s or more of frames.
constexpr struct {
  int panels;
  benchmark::IterationCount frames;
} kFrames[] = {{6, 2000}, {100, 1000}, {1000, 500}, {10000, 250}};

void BM_DriverFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DrawnFrame());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}

// The loop's picture checked against the driver's and its first frames drawn; false, with the
// case skipped, when the pictures differ.
bool Ready(benchmark::State& state, const Scene& scene, const HandLoop& loop) {
  std::string why;
  if (!SamePicture(scene, loop, &why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  for (int i = 0; i < 3; ++i) loop.Frame();
  return true;
}

void BM_LoopFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const HandLoop loop(scene);
  if (!Ready(state, scene, loop)) return;
  for (auto _ : state) loop.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}

// The goal's figure: a driver frame and a loop frame of the same scene in turn, so that both meet
// the same load of a shared machine. The iteration's time is the driver frame's; the counters give
// the mean of each, and the driver's median and slowest frame.
void BM_DriverBesideLoop(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Scene scene(static_cast<int>(state.range(0)));
  const HandLoop loop(scene);
  if (!Ready(state, scene, loop)) return;
  std::vector<double> driver;
  double hand = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    DrawnFrame();
    const Clock::time_point drawn = Clock::now();
    loop.Frame();
    hand += std::chrono::duration<double, std::milli>(Clock::now() - drawn).count();
    driver.push_back(std::chrono::duration<double, std::milli>(drawn - start).count());
    state.SetIterationTime(driver.back() / 1e3);
  }
  double sum = 0;
  for (double d : driver) sum += d;
  state.counters["driver_ms"] = sum / static_cast<double>(driver.size());
  state.counters["loop_ms"] = hand / static_cast<double>(driver.size());
  std::sort(driver.begin(), driver.end());
  state.counters["median_ms"] = driver[driver.size() / 2];
  state.counters["slowest_ms"] = driver.back();
}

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
    ->Iterations(goalreport::Work(4000))->UseRealTime()->Unit(benchmark::kMillisecond);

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
      DrawnFrame();  // clicks come between frames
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

}  // namespace

int main(int argc, char** argv) {
  // Each panel count is its own registration, for its own fixed number of frames.
  for (const auto& c : kFrames) {
    const benchmark::IterationCount frames = goalreport::Work(c.frames);
    benchmark::RegisterBenchmark("BM_DriverFrame", BM_DriverFrame)
        ->Arg(c.panels)->Iterations(frames)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LoopFrame", BM_LoopFrame)
        ->Arg(c.panels)->Iterations(frames)->UseRealTime()->Unit(benchmark::kMillisecond);
    if (c.panels >= 1000)
      benchmark::RegisterBenchmark("BM_DriverBesideLoop", BM_DriverBesideLoop)
          ->Arg(c.panels)->Iterations(goalreport::Work(c.frames / 2))->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  }
  return goalreport::Main(argc, argv,
                          {{"driver frame / GL loop frame, 1,000 panels",
                            {"BM_DriverBesideLoop/1000", "driver_ms"}, {"BM_DriverBesideLoop/1000", "loop_ms"}, 1.05},
                           {"driver frame / GL loop frame, 10,000 panels",
                            {"BM_DriverBesideLoop/10000", "driver_ms"}, {"BM_DriverBesideLoop/10000", "loop_ms"}, 1.05}});
}
