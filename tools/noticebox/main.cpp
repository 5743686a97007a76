// noticebox: one notice of the world engine in a small window.
#include <QApplication>

#include "noticebox.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("noticebox [NOTICE-FILE]");
  return noticebox::Run(args);
}
