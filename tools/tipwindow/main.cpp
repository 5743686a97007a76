// tipwindow: the hints and tips of the desktop, one per start.
#include <QApplication>

#include "platform/ui/programstart.h"
#include "tipwindow.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return tipwindow::Run(std::vector<std::string>(argv + 1, argv + argc));
}
