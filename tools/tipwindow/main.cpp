// tipwindow: the hints and tips of the desktop, one per start.
#include <QApplication>

#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"
#include "tipwindow.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args != std::vector<std::string>{"lumbrixview"})
    return platform::sys::SayUsage("tipwindow [lumbrixview]");
  return tipwindow::Run(args);
}
