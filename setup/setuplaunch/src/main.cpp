// setuplaunch [ARCHIVE]: installs Talvo for this user from the installer's folder.
#include <QApplication>

#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"
#include "setuplaunch/setuplaunch.h"
#include "unpack/installerwindows.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  setup::LaunchOptions options;
  // QApplication has already taken the options it knows out of argc and argv, so only the rest is
  // copied here; more than one remaining argument ends in the usage text.
  options.args.assign(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(options.args, 0, 1)) return platform::sys::SayUsage("setuplaunch [ARCHIVE]");
  options.kitFolder = setup::ProgramFolder();
  setup::ActionLog log;
  return setup::RunSetupLaunch(options, log);
}
