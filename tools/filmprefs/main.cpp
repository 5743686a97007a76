// filmprefs: the settings of an AVI recording of the desktop, for the world engine.
#include <QApplication>

#include "filmprefs.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("filmprefs [REQUEST-FILE]");
  return filmprefs::Run(args);
}
