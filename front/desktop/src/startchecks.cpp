#include "startchecks.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/installdirs.h"
#include "platform/sys/folders.h"
#include "platform/sys/modules.h"
#include "platform/sys/paths.h"
#include "platform/sys/programfolders.h"
#include "platform/sys/settings.h"
#include "platform/ui/ids.h"
#include "telluser.h"
#include "unpack/unpackjournal.h"

namespace {

void Say(const std::string& text, unsigned icon) { DKTellUser(nullptr, text, "TALVO", platform::ui::MB_OK | icon); }

// Why the start goes on without the machine's store, and what can be done about it.
std::string MachineStoreUnread(const platform::sys::SettingsFailure& failure) {
  using platform::sys::SettingsStatus;
  const std::string store = "The settings store " + failure.file;
  const std::string without = ", so TALVO starts without the settings it holds, on the install's own defaults "
                              "(its " RU_INSTALL_GRAPHICS " render driver among them).\n\n";
  switch (failure.status) {
    case SettingsStatus::Locked:
      return store + " is locked by another program" + without +
             "When that program lets the store go, start TALVO again.";
    case SettingsStatus::Untrusted:
      return store + " is not used: " + failure.cause + without +
             "Take from other users the right to write in that folder, and remove what they put beside the store "
             "once you have looked at it; or install TALVO in a folder of your own. Then start TALVO again.";
    default:
      return store + " cannot be read" + (failure.cause.empty() ? "" : ": " + failure.cause) + without +
             "When it can be read again, start TALVO again.";
  }
}

// What keeps the program from its bin and plugins (ProgramFolderProblem); "" when nothing does.
std::string ProgramFoldersProblem() {
  // Helpers start from the registered install's bin; drivers load from the bin these libraries were
  // loaded from, plug-ins from the plugins beside it.
  std::vector<std::string> folders = {platform::sys::BinFolder(), platform::sys::InstallFolder() + "/plugins"};
  char bin[RU_MAX_PATH + 1] = "";
  if (RSGetBinDir(bin)) folders.push_back(platform::sys::NativePath(bin));
  for (std::string& folder : folders) {
    std::error_code missing;
    folder = std::filesystem::canonical(folder, missing).string();
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;  // none there: nothing is started from it
    if (std::string problem = platform::sys::ProgramFolderProblem(folder); !problem.empty()) return problem;
  }
  return {};
}

}  // namespace

std::string DKProgramFolderRefusal(const std::string& product) {
  return platform::sys::ProgramFolderRefusal(product + " does not start", ProgramFoldersProblem(), product);
}

bool DKProgramFoldersClosed() {
  const std::string refusal = DKProgramFolderRefusal("TALVO");
  if (refusal.empty()) return true;
  Say(refusal + " Then start TALVO again.", platform::ui::MB_ICONSTOP);
  return false;
}

bool DKSettingsStoresUsable() {
  using platform::sys::SettingsRoot;
  using platform::sys::SettingsStatus;
  using platform::sys::SettingsUse;
  // The machine's store is only read here, and whoever may write it can hold it (root too): a store
  // that cannot be read costs what it holds, never the start.
  if (platform::sys::CheckSettingsStore(SettingsRoot::LocalMachine, SettingsUse::Read) != SettingsStatus::Ok)
    Say(MachineStoreUnread(platform::sys::LastSettingsFailure()), platform::ui::MB_ICONINFORMATION);
  // The user's own store is written as the desktop runs, and only the user's own programs can hold it.
  if (platform::sys::CheckSettingsStore(SettingsRoot::CurrentUser, SettingsUse::Write) != SettingsStatus::Locked)
    return true;
  Say("The settings store " + platform::sys::SettingsFile(SettingsRoot::CurrentUser) +
          " is locked by another program.\n\nClose the program that holds it, then start TALVO again.",
      platform::ui::MB_ICONSTOP);
  return false;
}

bool DKInstallationWhole() {
  char home[RU_MAX_PATH + 1] = "";
  if (!RSGetTALVOHome(home)) return true;  // the installation check says what is missing
  const std::string install = home;
  switch (setup::RepairInterruptedUnpack(install)) {
    case setup::UnpackRepair::Whole:
    case setup::UnpackRepair::Finished: return true;
    case setup::UnpackRepair::PutBack:
      Say("An upgrade of TALVO in " + install +
              " was interrupted before it ended.\n\nThe files it had already changed were put back, so TALVO "
              "starts as it was before the upgrade. Run the installer again to upgrade.",
          platform::ui::MB_ICONINFORMATION);
      return true;
    case setup::UnpackRepair::Running:
      Say("TALVO in " + install + " is being installed right now.\n\nStart TALVO again when the installer has "
                                  "finished.",
          platform::ui::MB_ICONSTOP);
      return false;
    case setup::UnpackRepair::NotAJournal:
      Say("TALVO cannot tell whether an installation into " + install + " was interrupted: " +
              setup::JournalPath(install) +
              " is not the journal that an installation keeps there.\n\nMove it out of the folder or delete it, "
              "then start TALVO again. If an installation was interrupted, run the installer again afterwards.",
          platform::ui::MB_ICONSTOP);
      return false;
    case setup::UnpackRepair::Failed: break;
  }
  Say("An upgrade of TALVO in " + install +
          " was interrupted before it ended, and the files it had changed could not be put back.\n\nIts journal " +
          setup::JournalPath(install) +
          " is kept. Make sure that you may change the files in the folder, then start TALVO again to put them back.",
      platform::ui::MB_ICONSTOP);
  return false;
}
