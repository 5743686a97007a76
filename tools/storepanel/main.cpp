// storepanel: asks where to save a world, group or recording, for the world engine.
#include <QApplication>

#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"
#include "storepanel.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("storepanel [REQUEST-FILE]");
  return storepanel::Run(args);
}
