// oxelpad: edits one OXEL statement file row by row.
#include <QApplication>

#include "common/browsechooser.h"
#include "oxelpad.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  // Files to open are chosen in the system's file browser with its preview; Save As keeps the
  // desktop's own save dialog.
  common::ScopedOpenBrowseChooser chooser;
  return oxelpad::Run(std::vector<std::string>(argv + 1, argv + argc));
}
