// noticebox: one notice of the world engine in a small window.
#include <QApplication>

#include "noticebox.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  return noticebox::Run(std::vector<std::string>(argv + 1, argv + argc));
}
