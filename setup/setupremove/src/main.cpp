// setupremove -f PATH: removes installed packages of the install list at PATH.
#include <QApplication>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "platform/ui/programstart.h"
#include "setupremove/setupremove.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  std::vector<std::string> args(argv, argv + argc);
  char home[RU_MAX_PATH + 1];
  return setupremove::RunSetupRemove(args, RSGetTALVOHome(home) ? std::string(home) : std::string());
}
