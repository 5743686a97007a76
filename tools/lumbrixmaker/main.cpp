// lumbrixmaker: makes the content of a presentation disc from a normalised world.
#include <QApplication>

#include "lumbrixmaker.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  if (argc > 1) return platform::sys::SayUsage("lumbrixmaker");
  return lumbrixmaker::Run();
}
