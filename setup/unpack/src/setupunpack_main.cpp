// setupunpack TARGET [ARCHIVE]: unpacks the installation archive (by default "setuplaunch.eia" in
// the current folder) into the target folder, with the action log, the progress dialog and Cancel.
#include <QApplication>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"
#include "unpack/installerconfig.h"
#include "unpack/installerwindows.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 1, 2)) return platform::sys::SayUsage("setupunpack TARGET [ARCHIVE]");
  const std::string target = args[0];
  const std::string archive = args.size() == 2 ? args[1] : "setuplaunch.eia";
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
