// nimbrelprefs [PARENT [SAVER]]: the screen saver's settings sheet.
#include <QApplication>

#include "nimbrelprefs.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return nimbrelprefs::Run(std::vector<std::string>(argv + 1, argv + argc));
}
