// oxelpad: edits one OXEL statement file row by row.
#include <QApplication>

#include "common/browsechooser.h"
#include "commandline.h"
#include "oxelpad.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!oxelpad::TakesCommandLine(args)) return platform::sys::SayUsage(oxelpad::kUsage);
  // Files to open are chosen in the system's file browser with its preview; Save As keeps the
  // desktop's own save dialog.
  common::ScopedOpenBrowseChooser chooser;
  return oxelpad::Run(args);
}
