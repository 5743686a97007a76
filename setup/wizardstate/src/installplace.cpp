/*
 * Finds installations through the user's settings and the files in a folder, and points the
 * process at one installation's own settings store. Folders pass through WithSlash before a file
 * name is appended, so no caller has to test for the slash. The store is chosen by an environment
 * variable, which ScopedMachineStore sets and later puts back.
 */
#include "wizardstate/installplace.h"

#include <cstdlib>
#include <filesystem>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/shippedlist.h"
#include "installlist/installlist.h"
#include "platform/sys/folders.h"
#include "platform/sys/paths.h"

namespace setup {

namespace {
constexpr const char* kMachineStoreVariable = "TALVO_MACHINE_SETTINGS";
constexpr const char* kDesktopProgram = "bin/talvo";
}

// Slashes at the end are folded into one: "/opt/talvo//" gives "/opt/talvo/", and "/" stays "/".
// An empty path also becomes "/", so RegisteredInstall has to test for an empty value first.
std::string WithSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder != "/") folder += '/';
  return folder;
}

std::string RegisteredInstall() {
  char home[RU_MAX_PATH + 1];
  if (!RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Home", home) || !home[0]) return {};
  const std::string folder = WithSlash(home);
  return platform::sys::KindOf(folder + kInstallListName) == platform::sys::PathKind::File ? folder : std::string();
}

bool HoldsInstall(const std::string& folder) {
  using platform::sys::KindOf;
  using platform::sys::PathKind;
  const std::string at = WithSlash(folder);
  return KindOf(at + kDesktopProgram) == PathKind::File &&
         KindOf(at + "worlds/" + std::string(corekit::kShippedWorldList)) == PathKind::File;
}

void ForgetUninstallEntry(const std::string& folder) {
  // The same folder, however each was written.
  const auto canonical = [](const std::string& path) {
    std::error_code error;
    return std::filesystem::weakly_canonical(WithSlash(path) + ".", error);
  };
  char location[RU_MAX_PATH + 1];
  // weakly_canonical gives an empty path on an error, so two failures would compare equal; the
  // empty test keeps such a pair from deleting the entry.
  if (RUGetRegText(HKEY_CURRENT_USER, kUninstallKey, "InstallLocation", location) && !canonical(folder).empty() &&
      canonical(location) == canonical(folder))
    RURegDeleteKey((std::string("HKEY_CURRENT_USER\\") + kUninstallKey).c_str());
}

std::string DefaultInstallFolder() {
  return WithSlash(platform::sys::UserDataFolder() + "/talvo3d");
}

ScopedMachineStore::ScopedMachineStore(const std::string& folder) {
  // Copied before setenv, which may invalidate getenv's pointer. An unset variable stays distinct
  // from an empty one, so the destructor can restore either.
  if (const char* was = std::getenv(kMachineStoreVariable)) previous_ = was;
  ::setenv(kMachineStoreVariable, (WithSlash(folder) + kMachineStoreName).c_str(), 1);
}

ScopedMachineStore::~ScopedMachineStore() {
  if (previous_) ::setenv(kMachineStoreVariable, previous_->c_str(), 1);
  else ::unsetenv(kMachineStoreVariable);
}

}  // namespace setup
