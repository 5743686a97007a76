// iconharvest: lists a folder for the world engine, which puts an icon for each entry into a room.
#include <QApplication>

#include "iconharvest.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("iconharvest [REQUEST-FILE]");
  return iconharvest::Run(args);
}
