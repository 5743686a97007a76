// controlprefs: "Setup TALVO Controls", the user's keys, joystick, mouse and speed, and the go-to
// markers of a running world when the engine asks.
#include <QApplication>

#include "controlprefs.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return controlprefs::Run(std::vector<std::string>(argv + 1, argv + argc));
}
