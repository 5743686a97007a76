// filmprefs: the settings of an AVI recording of the desktop, for the world engine.
#include <QApplication>

#include "filmprefs.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return filmprefs::Run(std::vector<std::string>(argv + 1, argv + argc));
}
