// formsmith: the shape wizard, started by the world engine on an item to give it a 3D shape.
#include <QApplication>

#include "common/browsechooser.h"
#include "formsmith.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  common::ScopedBrowseChooser browser;  // files are chosen in the browser with its preview
  return formsmith::Run(std::vector<std::string>(argv + 1, argv + argc));
}
