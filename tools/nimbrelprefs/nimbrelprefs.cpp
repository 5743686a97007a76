/*
 * Runs the settings program from its arguments to its exit code. A refused command line ends it
 * before any setup is loaded; otherwise the setup is loaded first, and the sheet then edits that
 * same object. Closing the sheet gives 0, whether or not anything was saved.
 */
#include "nimbrelprefs.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "commandline.h"
#include "platform/sys/commandline.h"
#include "platform/ui/seams.h"
#include "saversetup.h"
#include "wizard.h"

namespace nimbrelprefs {

using namespace platform::ui;

std::unique_ptr<QWindow> SetTransientParent(QWidget& window, uint32_t parent) {
  if (parent == 0 || QGuiApplication::platformName() != "xcb") return nullptr;
  std::unique_ptr<QWindow> foreign(QWindow::fromWinId(parent));
  if (!foreign) return nullptr;
  window.winId();  // the sheet's own native window, to hang under the parent
  if (QWindow* handle = window.windowHandle()) handle->setTransientParent(foreign.get());
  return foreign;
}

int Run(const std::vector<std::string>& args) {
  PrefsCommand command;
  switch (ParseCommand(args, &command)) {
    case CommandRead::Taken: break;
    case CommandRead::NotTaken: return platform::sys::SayUsage(kUsage);
    case CommandRead::TooLong:
      MessageBox(nullptr,
                 "A word of the command line is longer than " + std::to_string(kMaxWord) +
                     " characters.\nUsage: " + kUsage,
                 "Screensaver setup", MB_OK | MB_ICONSTOP);
      return 1;
  }
  SaverSetup setup(command.saverName);
  setup.LoadCurrent();
  CAWizard sheet(setup);
  // The handle must stay in a named variable while the sheet runs. Qt does not take ownership of a
  // transient parent, so dropping the result would destroy it before sheet.Run().
  const std::unique_ptr<QWindow> parent = SetTransientParent(sheet, command.parent);
  sheet.Run();
  setup.browsed.FNDeleteAllListedFiles();
  return 0;
}

}  // namespace nimbrelprefs
