// The polygon toolkit's view on a mesh of about 50,000 triangles: one control-click (the pick, the
// selection's rebuild and the redraw it brings) beside one plain frame of the same view, 640 x 480.
// The goal is a click of at most 3 times the frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "goalreport.h"
#include "platform/ui/harness.h"
#include "ravshapes.h"
#include "toolkitview.h"
#include "scratchfolder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kGrid = 159;  // 2 x 159 x 159 = 50,562 triangles

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Scene {
  std::string folder;
  CRToolkitView* view = nullptr;
  Scene() {
    platform::ui::OffscreenApplication();
    folder = systest::MakeScratchFolder("talvo-toolkit-bench");
    std::string path = folder + "/grid.rav";
    Builder grid;
    AddGrid(grid, kGrid, 8.0f);
    grid.VBStore2RAVFile(path.data());
    view = new CRToolkitView;
    view->resize(640, 480);
    if (!view->SetUp()) return;
    tagRGenericRequest r{};
    r.request = 3;
    r.text = path.data();
    view->Request(r);
    view->Render();
  }
  ~Scene() { systest::RemoveScratchFolder(folder); }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Click(CRToolkitView& view, Qt::MouseButton button) {
  const QPointF at(view.width() / 2 + 3, view.height() / 2 + 3);
  QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), button, button, Qt::ControlModifier);
  QApplication::sendEvent(&view, &press);
}

void PickBesideFrame(benchmark::State& state) {
  CRToolkitView& view = *TheScene().view;
  if (!view.IsSetUp()) {
    state.SkipWithError("the OpenGL driver did not start");
    return;
  }
  Clock::duration click{}, frame{};
  bool select = true;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    Click(view, select ? Qt::LeftButton : Qt::RightButton);  // selects, then takes it out again
    select = !select;
    Clock::time_point t1 = Clock::now();
    view.Render();
    Clock::time_point t2 = Clock::now();
    click += t1 - t0;
    frame += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["click_ms"] = Ms(click) / n;
  state.counters["frame_ms"] = Ms(frame) / n;
  state.counters["click_over_frame"] = Ms(click) / std::max(Ms(frame), 1e-9);
}
BENCHMARK(PickBesideFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return goalreport::Main(argc, argv, {{"control-click / frame", {"PickBesideFrame", "click_over_frame"}, {}, 3}});
}
