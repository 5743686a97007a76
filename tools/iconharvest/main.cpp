// iconharvest: lists a folder for the world engine, which puts an icon for each entry into a room.
#include <QApplication>

#include "iconharvest.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return iconharvest::Run(std::vector<std::string>(argv + 1, argv + argc));
}
