/*
 * Runs the real editor for a test, with its settings, dialogs and mouse under the test's control.
 * The constructor prepares the application object and the settings folder, Start then builds the
 * editor, and the mouse and key helpers send events to its widgets, so they need a successful
 * Start first. Shape files are written and read back through CRVGen directly, which lets a test
 * check a saved file without going through the editor.
 */
#include "editorfixture.h"

#include <QMouseEvent>
#include <QTest>
#include <fstream>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/vgen.h"

namespace outlinepad::testing {

EditorTest::EditorTest() {
  // Qt needs an application object before any widget exists, and the settings must point into the
  // test's folder before the editor starts.
  platform::ui::OffscreenApplication();
  testsupport::UseSettingsIn(dir);
}

// The frame goes without its close step, so nothing is asked.
EditorTest::~EditorTest() { app.reset(); }

CMainFrame* EditorTest::Start(const std::vector<std::string>& args) {
  app = std::make_unique<COutlinepadApp>(printers ? printers : [](QPrinter&, const CommandLine&, CMainFrame&) { return false; });
  if (!app->InitInstance(args)) return nullptr;
  return app->Frame();
}

std::string EditorTest::WriteShape(const std::string& name, const std::vector<StencilPoint>& outline) {
  CRVGen shape;
  shape.RVInitialise();
  for (const StencilPoint& p : outline) {
    const D3DVECTOR v{p.x, p.y, 0};
    shape.RVAddSeedVertex(&v);
  }
  const std::string path = dir / name;
  // A failed save marks the test as failed but still returns the path.
  EXPECT_TRUE(shape.RVSave(path.c_str()));
  shape.RVTerminate();
  return path;
}

std::vector<StencilPoint> EditorTest::ReadShape(const std::string& path) {
  CRVGen shape;
  shape.RVInitialise();
  std::vector<StencilPoint> points;
  D3DVECTOR v{};
  // A file that cannot be restored gives an empty outline, the same result as a shape without
  // vertices.
  if (shape.RVRestore(path.c_str()))
    for (int more = shape.RVGetFirstSeedVertex(&v); more; more = shape.RVGetNextSeedVertex(&v)) points.push_back({v.x, v.y});
  shape.RVTerminate();
  return points;
}

void EditorTest::Press(QPoint logical, Qt::MouseButton button) { QTest::mousePress(&View(), button, {}, logical); }

void EditorTest::MoveTo(QPoint logical) {
  // A move changes no button, hence NoButton, but the left one is reported as held, so the view
  // sees a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(logical), View().mapToGlobal(QPointF(logical)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&View(), &move);
}

void EditorTest::Release(QPoint logical, Qt::MouseButton button) { QTest::mouseRelease(&View(), button, {}, logical); }

void EditorTest::Click(StencilPoint p, Qt::MouseButton button) {
  Press(ToLogical(p), button);
  Release(ToLogical(p), button);
}

void EditorTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // Shortcuts reach the active window only.
  Frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
  QTest::keyClick(&Frame(), key, modifiers);
}

std::vector<std::string> EditorTest::Titles() const {
  std::vector<std::string> titles;
  for (const auto& shown : seams.prompter.shown) titles.push_back(shown.title);
  return titles;
}

std::string EditorTest::Setting(const char* name) const {
  char text[RU_MAX_PATH + 1] = "";
  return RUGetRegText(HKEY_CURRENT_USER, kSettingsKey, name, text) ? text : "<none>";
}

void WriteBmp(const std::string& path, int side, uint8_t red, uint8_t green, uint8_t blue) {
  // BMP rows are padded to a multiple of four bytes: a side of 2 needs 6 bytes and takes 8, a side
  // of 4 takes exactly 12.
  const int rowBytes = (side * 3 + 3) / 4 * 4;
  const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * side);
  std::string bytes(54 + imageBytes, '\0');
  const auto put = [&bytes](size_t at, uint32_t value, int size) {
    // BMP numbers are stored low byte first, so 54 in four bytes becomes 54, 0, 0, 0.
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 54 + imageBytes, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, side, 4);
  put(22, side, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, imageBytes, 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Pixels are stored blue, green, red. The padding keeps the zeros the buffer was filled
      // with, and the row order does not matter with a single colour.
      const size_t at = 54 + static_cast<size_t>(y) * rowBytes + x * 3;
      bytes[at] = static_cast<char>(blue);
      bytes[at + 1] = static_cast<char>(green);
      bytes[at + 2] = static_cast<char>(red);
    }
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace outlinepad::testing
