// spacesmith: the room wizard, started by the world engine on a room to set up, create or change.
#include <QApplication>

#include "common/browsechooser.h"
#include "platform/ui/programstart.h"
#include "spacesmith.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  common::ScopedBrowseChooser browser;  // files are chosen in the browser with its preview
  return spacesmith::Run(std::vector<std::string>(argv + 1, argv + argc));
}
