// worldpacker: normalises a world or group into a folder beside it.
#include <QApplication>

#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"
#include "worldpacker.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1))
    return platform::sys::SayUsage("worldpacker [WORLD.rwq | GROUP.riq | lumbrixview]");
  return worldpacker::Run(args);
}
