// deskprefs: "Talvo Setup", the first-run wizard and the settings sheet of the desktop.
#include <QApplication>

#include "deskprefs.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return deskprefs::Run(std::vector<std::string>(argv + 1, argv + argc));
}
