// glyphsmith: the icon wizard, started by the world engine on an item to create or edit.
#include <QApplication>

#include "common/browsechooser.h"
#include "glyphsmith.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  common::ScopedBrowseChooser browser;  // files are chosen in the browser with its preview
  return glyphsmith::Run(std::vector<std::string>(argv + 1, argv + argc));
}
