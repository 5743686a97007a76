// Where a per-user installation lies. An installation counts as registered when the user's
// settings name its folder ("Home") and that folder holds the install list; the machine-wide
// settings of an installation (its "Home", build number and uninstall entry) live in the
// installation's own machine-settings.db.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace setup {

constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TALVO";
// How many of the user's files a box names one by one (the installer's question about a folder that
// holds files of theirs, the uninstaller's closing box); the rest are counted.
constexpr std::size_t kMostFilesNamed = 40;
// The installation's machine-wide settings store, in its folder.
constexpr const char* kMachineStoreName = "machine-settings.db";

// The registered folder (ending in '/'), or "" when none is.
std::string RegisteredInstall();
// Whether folder holds an installation of Talvo, registered or not (the install rules make one
// without the installer, as scripts/talvo.sh does): its desktop program and the record of its
// shipped worlds.
bool HoldsInstall(const std::string& folder);
// Takes this user's uninstall entry out of the user's settings when it names the installation in
// folder (an entry another installation wrote since stays).
void ForgetUninstallEntry(const std::string& folder);
// talvo3d/ in the user's data folder (platform::sys::UserDataFolder: $XDG_DATA_HOME, else
// ~/.local/share).
std::string DefaultInstallFolder();
// folder with one final '/'.
std::string WithSlash(std::string folder);

// While it lives, the machine-wide settings are those of the installation in folder.
class ScopedMachineStore {
 public:
  explicit ScopedMachineStore(const std::string& folder);
  ~ScopedMachineStore();
  ScopedMachineStore(const ScopedMachineStore&) = delete;
  ScopedMachineStore& operator=(const ScopedMachineStore&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace setup
