// outlinepad: the stencil editor. Edits the seed outline of one shape file.
#include <QApplication>

#include "common/browsechooser.h"
#include "outlinepadapp.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  // Shape files and pictures to open are chosen in the system's file browser with its preview;
  // Save As keeps the desktop's own save dialog.
  common::ScopedOpenBrowseChooser browser;
  return outlinepad::Run(std::vector<std::string>(argv + 1, argv + argc));
}
