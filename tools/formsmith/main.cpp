// formsmith: the shape wizard, started by the world engine on an item to give it a 3D shape.
#include <QApplication>

#include "common/browsechooser.h"
#include "formsmith.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 0, 1)) return platform::sys::SayUsage("formsmith [REQUEST-FILE]");
  common::ScopedBrowseChooser browser;  // files are chosen in the browser with its preview
  return formsmith::Run(args);
}
