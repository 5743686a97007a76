// tippad: edits the texts of a hint sheet.
#include <QApplication>

#include "platform/ui/programstart.h"
#include "tippad.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return tippad::Run();
}
