// realmsmith: the world wizard, started by the world engine on the running world's settings.
#include <QApplication>

#include "common/browsechooser.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"
#include "realmsmith.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("realmsmith [REQUEST-FILE]");
  common::ScopedBrowseChooser browser;  // files are chosen in the browser with its preview
  return realmsmith::Run(args);
}
