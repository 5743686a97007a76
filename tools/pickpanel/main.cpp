// pickpanel: lets the user pick a file, program or recording for the world engine.
#include <QApplication>

#include "pickpanel.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return pickpanel::Run(std::vector<std::string>(argv + 1, argv + argc));
}
