// controlprefs: "Setup TALVO Controls", the user's keys, joystick, mouse and speed, and the go-to
// markers of a running world when the engine asks.
#include <QApplication>

#include "controlprefs.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("controlprefs [REQUEST-FILE]");
  return controlprefs::Run(args);
}
