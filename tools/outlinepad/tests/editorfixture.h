// What the editor's tests stand on: settings and files in a folder of the test's own, scripted
// message boxes, file and colour choices and dialogs, the editor started as its command line
// would start it, and the mouse on the drawing area.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "fakemaster.h"
#include "mainframe.h"
#include "outlinepadapp.h"
#include "outlinepaddoc.h"
#include "outlinepadview.h"
#include "platform/ui/harness.h"

namespace outlinepad::testing {

class EditorTest : public ::testing::Test {
 protected:
  EditorTest();
  ~EditorTest() override;

  // Starts the editor with these arguments; the frame, or null when the start ended the program.
  CMainFrame* Start(const std::vector<std::string>& args = {});
  // A shape file holding the outline, written by the shape library.
  std::string WriteShape(const std::string& name, const std::vector<StencilPoint>& outline);
  std::vector<StencilPoint> ReadShape(const std::string& path);

  CMainFrame& Frame() { return *app->Frame(); }
  COutlinepadDoc& Doc() { return Frame().Doc(); }
  COutlinepadView& View() { return Frame().View(); }

  // The mouse on the drawing area, at a stencil point or a logical one.
  void Press(QPoint logical, Qt::MouseButton button = Qt::LeftButton);
  void MoveTo(QPoint logical);
  void Release(QPoint logical, Qt::MouseButton button = Qt::LeftButton);
  void Click(StencilPoint p, Qt::MouseButton button = Qt::LeftButton);

  // Selects the vertex as a click on it would.
  void Select(int number) {
    Doc().state.selected = number;
    Frame().UpdateStates();
  }
  // A key pressed in the active main window.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The titles of the message boxes shown so far, in order.
  std::vector<std::string> Titles() const;
  std::string Setting(const char* name) const;

  testsupport::TempFolder dir;
  platform::ui::TestSeams seams;
  platform::ui::ScriptedRuns runs;
  PrinterChoice printers;  // for "-p" and "-pt"; none by default
  std::unique_ptr<COutlinepadApp> app;
};

// A 24-bit BMP of one colour.
void WriteBmp(const std::string& path, int side, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace outlinepad::testing
