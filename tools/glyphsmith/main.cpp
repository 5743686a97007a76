// glyphsmith: the icon wizard, started by the world engine on an item to create or edit.
#include <QApplication>

#include "common/browsechooser.h"
#include "glyphsmith.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("glyphsmith [REQUEST-FILE]");
  common::ScopedBrowseChooser browser;  // files are chosen in the browser with its preview
  return glyphsmith::Run(args);
}
