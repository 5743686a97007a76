// lumbrixview PROJECT.rmu: the presentation player. It shows the world of a presentation disc in the
// window its project file describes; the disc starts it from its bin folder.
#include <QApplication>
#include <string>
#include <vector>

#include "lumbrixapp.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  DKKeepFreedMemory();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lumbrixview"));
  // One argument, the project file: without one the player says how it is started, in its box.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("lumbrixview PROJECT.rmu");
  DKOptions options;
  if (!args.empty()) options.argument = args.front();
  CLumbrixApp app(std::move(options));
  return app.Run();
}
