// lumbrixview PROJECT.rmu: the presentation player. It shows the world of a presentation disc in the
// window its project file describes; the disc starts it from its bin folder.
#include <QApplication>

#include "lumbrixapp.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  DKKeepFreedMemory();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lumbrixview"));
  DKOptions options;
  // One argument, the project file; anything after it is not the player's.
  if (argc > 1) options.argument = argv[1];
  CLumbrixApp app(std::move(options));
  return app.Run();
}
