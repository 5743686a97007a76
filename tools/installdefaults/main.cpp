// installdefaults: the machine-wide defaults of an install, written only where missing so that a
// choice made later survives a new install: the stock render-driver entries and the render library
// "GLibrary" = RU_INSTALL_GRAPHICS (the one driver built here) for users who have not chosen one.
// "installdefaults --check-install-folder FOLDER" writes nothing: it says whether FOLDER may take an
// install (platform::sys::InstallFolderRefusal), as scripts/talvo.sh asks before it installs there.
#include <cstdio>
#include <string>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/driverlist.h"
#include "platform/sys/folderway.h"
#include "platform/sys/settings.h"

namespace {

// Says on stderr what could not be done, and why when the settings store told.
int Refuse(const char* what) {
  const platform::sys::SettingsFailure failure = platform::sys::LastSettingsFailure();
  const std::string why = failure.file.empty() ? "" : ": " + platform::sys::SettingsFailureText(failure);
  std::fprintf(stderr, "installdefaults: cannot write %s%s\n", what, why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--check-install-folder") {
    const std::string refused = platform::sys::InstallFolderRefusal(argv[2]);
    if (!refused.empty()) std::fprintf(stderr, "%s\n", refused.c_str());
    return refused.empty() ? 0 : 1;
  }
  // A store another program holds locked is waited for once, not once for every value.
  if (platform::sys::CheckSettingsStore(platform::sys::SettingsRoot::LocalMachine, platform::sys::SettingsUse::Write) !=
      platform::sys::SettingsStatus::Ok)
    return Refuse("the machine's settings");
  if (!RSSetStockRGXEntries()) return Refuse("the render-driver list");
  char library[RU_MAX_PATH + 1] = "";
  if (!RUGetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", library) &&
      !RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", RU_INSTALL_GRAPHICS))
    return Refuse("the default render library");
  return 0;
}
