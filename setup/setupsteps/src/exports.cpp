/*
 * Runs the four installation steps behind plain C entry points, each wrapped so that an exception
 * becomes a failed call. The install wizard has to finish first in the same process: it sets
 * g_validatedFolder, and the other three steps end with the quit result while that is empty. The
 * wizard-state file carries the remaining state from step to step. The return value tells whether
 * a step ran to its end and *result how it ended, so a call can return 1 together with quit.
 */
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "corekit/registry.h"
#include "corekit/textfiles.h"
#include "envkit/installdirs.h"
#include "installlist/installlist.h"
#include "platform/sys/process.h"
#include "platform/ui/dialogs.h"
#include "setupsteps/setupsteps.h"
#include "setupsteps/wizard.h"
#include "talvoversion.h"
#include "wizardstate/installplace.h"

namespace setup {

namespace {

using namespace platform::ui;

// The folder the destination page validated, for the steps after the install wizard.
std::string g_validatedFolder;

constexpr const char* kMakerAddress = "https://talvo3d.org";
constexpr const char* kProductId = "TALVO-3D-DESKTOP-" TALVO_VERSION "-" TALVO_BUILD_TEXT;

enum Result { kBack = 1, kNext = 2, kQuit = 3 };

// Runs a step; anything thrown is a failed call with the quit result.
template <class Step>
int Guarded(int* result, Step step) {
  // A null result is pointed at a local, so the steps can take a plain reference and need no null
  // test.
  int dummy = 0;
  if (!result) result = &dummy;
  try {
    return step(*result);
  } catch (const std::exception& e) {
    StepLog(std::string("setupsteps - exception: ") + e.what());
  } catch (...) {
    StepLog("setupsteps - exception");
  }
  *result = kQuit;
  // The quit result set just above replaces whatever the step had stored before it threw.
  return 0;
}

// A null name falls back to kInstallName, since building a std::string from a null pointer is
// undefined.
std::string Name(const char* installName) { return installName ? installName : kInstallName; }

int InstallWizard(int& result, const std::string& name) {
  CISUWizard wizard("Talvo...");
  // This fails when the wizard-state file exists but cannot be read; the call then counts as
  // failed, not as cancelled.
  if (!wizard.Prepare(name)) {
    result = kQuit;
    return 0;
  }
  const std::string registered = RegisteredInstall();
  // A registered install overrides both folders from the wizard-state file, and the installed flag
  // makes the destination page's edit read-only.
  if (!registered.empty()) {
    wizard.state.target = wizard.state.defaultFolder = registered;
    wizard.installed = true;
  } else {
    // The default is filled in before the target because the target falls back to it: with neither
    // in the state, both become DefaultInstallFolder().
    if (wizard.state.defaultFolder.empty()) wizard.state.defaultFolder = DefaultInstallFolder();
    if (wizard.state.target.empty()) wizard.state.target = wizard.state.defaultFolder;
  }
  if (!RunInstallChecks(wizard)) {
    // A refused check is still a step that ran to its end, so it gives 1 with the back result.
    result = kBack;
    return 1;
  }
  // The pages are owned here and the sheet gets bare pointers, so they have to stay alive until
  // Run has returned and the folder has been read from the target page.
  std::unique_ptr<PropertyPage> splash;
  if (wizard.config.splash == "SAVER") splash = std::make_unique<CISaverSplash>();
  else splash = std::make_unique<CISplash>();
  std::unique_ptr<PropertyPage> info;
  if (wizard.kind == kAddOnPack) info = std::make_unique<CCWInfo>();
  else if (wizard.kind == kUpgradePack) info = std::make_unique<CNWInfo>();
  else info = std::make_unique<CIFwInfo>();
  auto target = std::make_unique<CITarget>(wizard.installed, wizard.state.defaultFolder);
  target->folder = wizard.state.target;
  wizard.AddPage(splash.get());
  wizard.AddPage(info.get());
  wizard.AddPage(target.get());
  wizard.SetWizardMode();
  // Page numbers count from 0 in the order of the AddPage calls, so 2 is the destination page; a
  // page added before it would shift this number.
  if (wizard.state.startAtDestination) wizard.SetActivePage(2);
  StepLog("setupsteps - install wizard starts at the " +
          std::string(wizard.state.startAtDestination ? "destination page." : "welcome page."));
  const int ended = wizard.Run();
  // Any other ending is a cancel. The folder is kept and the state file written only past this
  // point.
  if (ended != ID_WIZFINISH && ended != ID_WIZNEXT) {
    result = kQuit;
    return 1;
  }
  // The page's validation has replaced the typed text with the canonical folder ending in '/',
  // which the later steps rely on when they append "bin/...".
  wizard.state.target = target->folder.substr(0, kMaxStateText);
  g_validatedFolder = wizard.state.target;
  if (!WriteSheetState(KitFile(name, ".DAT"), wizard.state,
                       wizard.state.startAtDestination ? kSetTarget : kFirstPage)) {
    StepLog("setupsteps - cannot write the wizard-state file.");
    result = kQuit;
    return 0;
  }
  result = kNext;
  return 1;
}

// One value written per user and into the installation's machine-wide settings.
bool SetBoth(const char* userKey, const char* machineKey, const char* name, const std::string& value) {
  // Both writes are tried even when the first fails; the results are combined only at the end, so
  // true means that both succeeded.
  const bool user = RUSetRegText(HKEY_CURRENT_USER, userKey, name, value.c_str());
  // Opened before the machine-wide write, so that the value goes to the settings of the validated
  // folder's installation.
  ScopedMachineStore store(g_validatedFolder);
  const bool machine = RUSetRegText(HKEY_LOCAL_MACHINE, machineKey, name, value.c_str());
  return user && machine;
}

const char* LaunchErrorText(platform::sys::LaunchError error) {
  using platform::sys::LaunchError;
  // LaunchError::None and values without a case of their own get the default text, so the result
  // is never null.
  switch (error) {
    case LaunchError::NotFound: return "File not found.";
    case LaunchError::PathNotFound: return "Specified path not found.";
    case LaunchError::AccessDenied: return "The Operating System has denied access to the program.";
    case LaunchError::UnsafeFolder: return "Other users may add names to the program's folder.";
    case LaunchError::OutOfMemory: return "There is not enough memory to finish.";
    case LaunchError::NoAssociation: return "There is no application for the file extension.";
    case LaunchError::AssociationIncomplete: return "The file name association is incomplete or invalid.";
    default: return "Unidentified problem launching program.";
  }
}

// The installation's machine-wide defaults (the render-driver list, the render library), written by
// its own bin/installdefaults only where they are missing, as the Debian package's postinst does:
// installing again keeps what the machine's owner set in the installation's store.
bool WriteInstallDefaults(const std::string& folder) {
  // The folder already ends in '/': "/opt/talvo/" gives "/opt/talvo/bin/installdefaults".
  const std::string program = folder + "bin/installdefaults";
  StepLog("setupsteps.dll - about to write the installation's default settings with:");
  StepLog(program);
  // Stays open until the function returns, and so for the whole run of the program.
  ScopedMachineStore store(folder);
  platform::sys::LaunchError error = platform::sys::LaunchError::None;
  const int code = platform::sys::RunProgramAndWait(program, {}, "", &error);
  if (code == 0) {
    StepLog("setupsteps.dll - the installation's default settings are written");
    return true;
  }
  // A negative code means that the program did not start, and error tells why; a positive one is
  // its own exit code.
  StepLog(code < 0 ? std::string("setupsteps.dll - cannot start it: ") + LaunchErrorText(error)
                   : "setupsteps.dll - it failed, with exit code " + std::to_string(code));
  return false;
}

int RegistryStep(int& result, const std::string& name) {
  SheetState state;
  // The state file is read only to prove that it can be; nothing from it is used below. Any
  // outcome but Read ends the step, a missing file included, and the call still returns 1, with
  // quit as its result.
  if (ReadSheetState(KitFile(name, ".DAT"), state) != StateRead::Read || g_validatedFolder.empty()) {
    StepLog("setupsteps - no wizard state or no validated folder for the settings step.");
    result = kQuit;
    return 1;
  }
  const std::string& folder = g_validatedFolder;
  StepLog("setupsteps.dll - about to set \"home\" in Registry to:");
  StepLog(folder);
  // This outcome is kept because it decides the result; failures of the uninstall values below are
  // only logged.
  const bool home = SetBoth(RU_REG_USER_KEY, RU_REG_MACHINE_KEY, "Home", folder);
  StepLog(home ? "setupsteps.dll - \"home\" set in Registry to:" : "setupsteps.dll - failed to set \"home\" in Registry to:");
  StepLog(folder);
  StepLog("setupsteps.dll - about to set uninstall display name in Registry");
  StepLog(SetBoth(kUninstallKey, kUninstallKey, "DisplayName", "Talvo 3D Desktop")
              ? "setupsteps.dll - uninstall display name set in Registry"
              : "setupsteps.dll - failed to set uninstall display name in Registry");
  // The third member is wording for the log; name and data are what gets written. UninstallPath is
  // stored relative, without the folder in front.
  const struct {
    const char* name;
    std::string data;
    const char* shown;
  } kValues[] = {{"UninstallPath", "bin/setupremove", "uninstall path"},
                 {"InstallLocation", folder, "install location"},
                 {"InstallSource", kMakerAddress, "install source"},
                 {"DisplayVersion", TALVO_VERSION, "display version"},
                 {"VersionMajor", std::to_string(TALVO_VERSION_MAJOR), "version major"},
                 {"VersionMinor", std::to_string(TALVO_VERSION_MINOR), "version minor"},
                 {"Publisher", "Fennick Limited", "publisher"},
                 {"ProductID", kProductId, "product ID"},
                 {"RegOwner", "unset", "reg owner"},
                 {"RegCompany", "unset", "reg company"},
                 {"HelpTelelphone", "unset", "help telno"},
                 {"HelpLink", "unset", "help link"},
                 {"URLUpdateInfo", kMakerAddress, "update URL"},
                 {"URLInfoAbout", kMakerAddress, "about URL"}};
  // One failed value does not stop the loop, so the others are still written. A failure of
  // InstallSource is logged with the fileOnly flag set.
  for (const auto& v : kValues)
    if (!SetBoth(kUninstallKey, kUninstallKey, v.name, v.data))
      StepLog(std::string("setupsteps.dll - failed to set ") + v.shown + " in Registry",
              std::string(v.name) == "InstallSource");
  // Runs even when Home could not be written; the two outcomes are combined afterwards.
  const bool defaults = WriteInstallDefaults(folder);
  // Without Home nothing finds the installation, and without its defaults it has no render-driver
  // list: that is no success.
  result = home && defaults ? kNext : kQuit;
  return 1;
}

const char* KindName(int kind) {
  switch (kind) {
    case kFullProduct: return "Installed the full Talvo product.";
    case kAddOnPack: return "Installed an add-on pack (Freebits).";
    case kUpgradePack: return "Installed an upgrade pack (Morebits).";
    default: return "Installed a pack of another kind.";
  }
}

int ConfirmWizard(int& result, const std::string& name) {
  CISUWizard wizard("...Talvo");
  // Prepare also reads the install kind, which chooses the log note and the pages below.
  if (!wizard.Prepare(name) || g_validatedFolder.empty()) {
    result = kQuit;
    return 0;
  }
  const std::string& folder = g_validatedFolder;
  std::vector<std::string> notes;
  // The merge and the upgrade-log note come before the pages, so cancelling the pages does not
  // undo them. A failed merge is logged and the wizard still goes on.
  if (!MergeInstallList(folder, &notes)) StepLog("setupsteps - the install lists could not be merged.");
  for (const std::string& note : notes) StepLog(note);
  RUAppendCommentLog(folder.c_str(), ("/" + std::string(envkit::kUpgradeLog)).c_str(), KindName(wizard.kind));
  std::vector<std::unique_ptr<PropertyPage>> pages;
  // An add-on pack gets one closing page; the other kinds get three, shown in the order they are
  // pushed.
  if (wizard.kind == kAddOnPack) {
    pages.push_back(std::make_unique<CCoolConfirm>());
  } else {
    pages.push_back(std::make_unique<CIConfirm>());
    pages.push_back(std::make_unique<CIExpect>());
    pages.push_back(std::make_unique<CISetup>());
  }
  for (auto& page : pages) wizard.AddPage(page.get());
  wizard.SetWizardMode();
  const int ended = wizard.Run();
  if (ended != ID_WIZFINISH && ended != ID_WIZNEXT) {
    result = kQuit;
    return 1;
  }
  // Prepare has reloaded the state from the file, so the validated folder is put back before the
  // state is written again.
  wizard.state.target = folder;
  if (!WriteSheetState(KitFile(name, ".DAT"), wizard.state, wizard.state.startAtDestination ? kSetTarget : kFirstPage)) {
    result = kQuit;
    return 0;
  }
  result = kNext;
  return 1;
}

int LaunchSetup(int& result, const std::string& name) {
  // This sheet is never run and gets no pages; it serves to load the install kind and the argument
  // for the set-up program.
  CISUWizard wizard("Talvo");
  if (!wizard.Prepare(name) || g_validatedFolder.empty()) {
    result = kQuit;
    return 0;
  }
  // An add-on pack has no set-up to start, which counts as success.
  if (wizard.kind == kAddOnPack) {
    result = kNext;
    return 1;
  }
  // Writes out all open output streams, so that text still buffered here is out before the new
  // program starts.
  std::fflush(nullptr);
  const std::string program = g_validatedFolder + "bin/deskprefs";
  StepLog("setupsteps - starting " + program + " " + wizard.state.setupArgument);
  // Success means only that the program was started; its exit code is not seen here.
  const platform::sys::LaunchError error = platform::sys::StartProgram(program, {wizard.state.setupArgument}, "");
  if (error == platform::sys::LaunchError::None) {
    result = kNext;
    return 1;
  }
  const std::string text = std::string("An error occurred starting Setup.\n        ") + LaunchErrorText(error);
  StepLog(text);
  MessageBox(nullptr, text, "Installing Talvo...", MB_OK);
  result = kQuit;
  return 0;
}

}  // namespace

// The folder lives as long as the loaded library, so without this one test's folder would let the
// next test's later steps run.
void ResetSetupStepsForTests() {
  g_validatedFolder.clear();
  SetStepLogWindow(nullptr);
}

}  // namespace setup

// The log is set before the step runs, so that even its first lines reach it. The other exports do
// not set it again and log through the one given here, so it has to outlive the last step.
int ISUInstallWizard(void* owner, int* result, const char* installName, setup::ActionLog* log) {
  setup::SetStepLogWindow(log);
  setup::StartStepLogFile();
  return setup::Guarded(result, [&](int& r) { return setup::InstallWizard(r, setup::Name(installName)); });
}

// The wizard-state file is found through installName, so this call and the later ones need the
// same name as the install wizard got.
int ISURegistryWizard(void* owner, int* result, const char* installName) {
  return setup::Guarded(result, [&](int& r) { return setup::RegistryStep(r, setup::Name(installName)); });
}

int ISUConfirmWizard(void* owner, int* result, const char* installName) {
  return setup::Guarded(result, [&](int& r) { return setup::ConfirmWizard(r, setup::Name(installName)); });
}

int ISULaunchSetup(void* owner, int* result, const char* installName) {
  return setup::Guarded(result, [&](int& r) { return setup::LaunchSetup(r, setup::Name(installName)); });
}
