// spacesmith: the room wizard, started by the world engine on a room to set up, create or change.
#include <QApplication>

#include "common/browsechooser.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"
#include "spacesmith.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("spacesmith [REQUEST-FILE]");
  common::ScopedBrowseChooser browser;  // files are chosen in the browser with its preview
  return spacesmith::Run(args);
}
