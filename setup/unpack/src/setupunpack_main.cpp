// setupunpack TARGET [ARCHIVE]: unpacks the installation archive (by default "setuplaunch.eia" in
// the current folder) into the target folder, with the action log, the progress dialog and Cancel.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "platform/ui/programstart.h"
#include "unpack/installerconfig.h"
#include "unpack/installerwindows.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: setupunpack TARGET [ARCHIVE]\n");
    return 2;
  }
  const std::string target = argv[1];
  const std::string archive = argc == 3 ? argv[2] : "setuplaunch.eia";
  setup::ActionLog log;
  setup::InstallerConfig config;
  std::vector<std::string> notes;
  setup::ReadInstallerConfig(setup::kConfigFile, config, &notes);
  for (const std::string& note : notes) log.Add(note);
  setup::UnpackOptions options;
  char home[RU_MAX_PATH + 1];
  if (RSGetTALVOHome(home)) options.existingInstall = home;
  setup::ProgressDialog progress;
  progress.setWindowTitle(QString::fromStdString(config.title));
  progress.Open();
  setup::WindowedUnpackUi ui(log, progress);
  bool ok = setup::Unpack(archive, target, ui, options);
  progress.EndDialog(ok ? platform::ui::IDOK : platform::ui::IDCANCEL);
  return ok ? 0 : 1;
}
