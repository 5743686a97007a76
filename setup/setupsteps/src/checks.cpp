/*
 * Decides, before any wizard page is shown, whether the installation may go on, judging by the
 * registered install, a running desktop, the installed build number and this user's write rights.
 * The checks run in a fixed order and stop at the first that fails, which logs its text and shows
 * one box. The wizard must be prepared and its folders filled in beforehand, since the checks read
 * its kind and state.
 */
#include <unistd.h>

#include <filesystem>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"
#include "linkbox/linkbox.h"
#include "platform/sys/settings.h"
#include "platform/ui/dialogs.h"
#include "setupsteps/wizard.h"
#include "talvoversion.h"
#include "wizardstate/installplace.h"

namespace setup {

namespace {

constexpr const char* kCaption = "Installing Talvo...";
// An install of a later build is not replaced by this one.
constexpr int kThisBuild = TALVO_BUILD_NUMBER;

// Returns false in every case, so a failing check can log, tell the user and end in one return
// statement.
bool Refuse(const std::string& text, const char* caption = kCaption) {
  StepLog(text);
  platform::ui::MessageBox(nullptr, text, caption, platform::ui::MB_OK);
  return false;
}

// The nearest folder of path that exists is one this user may create things in.
bool CanCreateBelow(std::filesystem::path path) {
  std::error_code ec;
  // Climbs to the nearest folder that exists: for /opt/a/b with only /opt present, /opt is the one
  // tested.
  while (!path.empty() && !std::filesystem::exists(path, ec)) {
    // The parent of "/" is "/" itself, so without this test the climb could loop forever.
    if (path == path.parent_path()) return false;
    path = path.parent_path();
  }
  // Making an entry in a folder needs both the write and the search right on it.
  return !path.empty() && std::filesystem::is_directory(path, ec) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// The user's settings store can be written, or made.
bool CanWriteStore(const std::filesystem::path& file) {
  std::error_code ec;
  // An existing store must be a regular, writable file; for a missing one the right to create it
  // is enough.
  if (std::filesystem::exists(file, ec))
    return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), W_OK) == 0;
  return CanCreateBelow(file.parent_path());
}

bool DesktopRuns() {
  char name[RU_MAX_PATH + 1] = "linkbox.dll";
  char setting[RU_MAX_PATH + 1];
  // The default name stays in use when the setting is missing or empty.
  if (RUGetRegSharedMemory(setting) && setting[0]) RUSafeStrncpy(name, setting, RU_MAX_PATH);
  int running = 0, window = 0;
  return SMProbeRunning(&running, name, &window) && running;
}

bool NewerBuildInstalled(const std::string& registered) {
  if (registered.empty()) return false;
  ScopedMachineStore store(registered);
  unsigned int build = 0;
  // An equal build passes, so the same release can be installed over itself.
  return RUGetRegBuildNumber(&build) && build > kThisBuild;
}

}  // namespace

bool RunInstallChecks(const CISUWizard& wizard) {
  const std::string registered = RegisteredInstall();
  if (wizard.kind != kFullProduct && registered.empty())
    return Refuse(std::string("Talvo is not currently installed on your PC.\n") +
                  "Please install Talvo before you add this pack to it.");
  if (wizard.kind == kFullProduct && DesktopRuns())
    return Refuse("Talvo is running on your computer.Please shutdown Talvo and re-start install.");
  if (wizard.kind != kAddOnPack && NewerBuildInstalled(registered))
    return Refuse(
        "Talvo version mismatch.The release of Talvo you are trying to install is\nolder than the version already "
        "installed.\nYou need to uninstall Talvo first if you are sure this is what you want. ");
  const std::string folder = wizard.state.defaultFolder.empty() ? wizard.state.target : wizard.state.defaultFolder;
  const std::string store = platform::sys::SettingsFile(platform::sys::SettingsRoot::CurrentUser);
  if (!CanCreateBelow(folder) || !CanWriteStore(store))
    return Refuse("You need the right to write to " + folder + "\nand to your settings (" + store +
                      ") to install Talvo.\nThis installation is terminating.",
                  "User Privileges");
  return true;
}

}  // namespace setup
