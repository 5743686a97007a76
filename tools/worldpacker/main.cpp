// worldpacker: normalises a world or group into a folder beside it.
#include <QApplication>

#include "platform/ui/programstart.h"
#include "worldpacker.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return worldpacker::Run(std::vector<std::string>(argv + 1, argv + argc));
}
