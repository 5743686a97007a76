// setuplaunch [ARCHIVE]: installs Talvo for this user from the installer's folder.
#include <QApplication>

#include "platform/ui/programstart.h"
#include "setuplaunch/setuplaunch.h"
#include "unpack/installerwindows.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  setup::LaunchOptions options;
  options.kitFolder = setup::ProgramFolder();
  for (int i = 1; i < argc; ++i) options.args.emplace_back(argv[i]);
  setup::ActionLog log;
  return setup::RunSetupLaunch(options, log);
}
