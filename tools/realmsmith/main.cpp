// realmsmith: the world wizard, started by the world engine on the running world's settings.
#include <QApplication>

#include "common/browsechooser.h"
#include "platform/ui/programstart.h"
#include "realmsmith.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  common::ScopedBrowseChooser browser;  // files are chosen in the browser with its preview
  return realmsmith::Run(std::vector<std::string>(argv + 1, argv + argc));
}
