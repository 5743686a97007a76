// storepanel: asks where to save a world, group or recording, for the world engine.
#include <QApplication>

#include "platform/ui/programstart.h"
#include "storepanel.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return storepanel::Run(std::vector<std::string>(argv + 1, argv + argc));
}
