// tippad: edits the texts of a hint sheet.
#include <QApplication>

#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"
#include "tippad.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  if (argc > 1) return platform::sys::SayUsage("tippad");
  return tippad::Run();
}
