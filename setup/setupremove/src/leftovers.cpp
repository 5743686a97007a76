#include "setupremove/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/sys/desktop.h"
#include "platform/sys/settings.h"
#include "safefs/safefs.h"
#include "wizardstate/installplace.h"

namespace setupremove {

namespace {

using platform::sys::ShellFolder;

constexpr const char* kTempFolder = "temp";
// The user's own folders of the product, made as the programs first ask for them.
constexpr ShellFolder kOwnFolders[] = {ShellFolder::ScreenSavers, ShellFolder::Logs,         ShellFolder::Recent,
                                       ShellFolder::SendTo,       ShellFolder::WorldData,    ShellFolder::Presentation,
                                       ShellFolder::Wallpaper,    ShellFolder::Films};

bool IsPlainFileAt(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Removes the folder name of parent when it is empty; false when it stays.
bool RemoveEmptyAt(int parent, const std::string& name) {
  return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// The user's own folders of the product in the install folder, with the error log the programs
// wrote there; each goes when nothing else is in it.
void RemoveOwnFolders(const std::string& installFolder, int root, std::vector<std::string>* stayed) {
  for (ShellFolder kind : kOwnFolders) {
    const std::string place = platform::sys::OwnFolderPlace(kind);
    auto parts = setup::PartsBelow(installFolder, place);
    if (!parts) continue;
    const std::string name = parts->back();
    parts->pop_back();
    setup::UniqueFd parent = setup::OpenBelow(root, *parts);
    if (!parent.Valid()) continue;
    if (kind == ShellFolder::Logs) {
      setup::UniqueFd logs(::openat(parent.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (logs.Valid() && IsPlainFileAt(logs.Get(), platform::sys::kErrorLogName))
        ::unlinkat(logs.Get(), platform::sys::kErrorLogName, 0);
    }
    if (!RemoveEmptyAt(parent.Get(), name)) stayed->push_back("Stayed (not empty): " + place);
  }
}

}  // namespace

std::vector<std::string> RemoveLeftovers(const std::string& installFolder) {
  std::vector<std::string> stayed;
  const std::filesystem::path folder = std::filesystem::path(setup::WithSlash(installFolder)).parent_path();
  setup::UniqueFd root = setup::OpenFolder(folder.string());
  if (!root.Valid()) return stayed;
  struct stat st {};
  if (::fstatat(root.Get(), setup::kMachineStoreName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    for (const std::string& side : platform::sys::SettingsStoreSideNames(setup::kMachineStoreName))
      if (IsPlainFileAt(root.Get(), side)) ::unlinkat(root.Get(), side.c_str(), 0);
  if (!setup::RemoveTreeAt(root.Get(), kTempFolder))
    stayed.push_back("Stayed: " + (folder / kTempFolder).string());
  RemoveOwnFolders(folder.string(), root.Get(), &stayed);
  setup::UniqueFd above = setup::OpenFolder(folder.parent_path().string());
  struct stat named {}, held {};
  if (above.Valid() && ::fstat(root.Get(), &held) == 0 &&
      ::fstatat(above.Get(), folder.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino)
    RemoveEmptyAt(above.Get(), folder.filename().string());
  return stayed;
}

}  // namespace setupremove
