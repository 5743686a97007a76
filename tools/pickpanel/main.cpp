// pickpanel: lets the user pick a file, program or recording for the world engine.
#include <QApplication>

#include "pickpanel.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("pickpanel [REQUEST-FILE]");
  return pickpanel::Run(args);
}
