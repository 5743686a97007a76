#include "setupremove/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"
#include "safefs/safefs.h"
#include "wizardstate/installplace.h"

namespace setupremove {

namespace {

using platform::sys::ShellFolder;

constexpr const char* kTempFolder = "temp";
// The user's files named one by one in the closing box; the rest are counted.
constexpr std::size_t kMostNamed = 40;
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

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's own folders of the product in the install folder, with the error log the programs
// wrote there; each goes when nothing else is in it, else it joins stayed.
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
    if (!RemoveEmptyAt(parent.Get(), name)) stayed->push_back(place);
  }
}

// Names every file of the user's in the folders that stayed (and every empty folder of theirs),
// but for those the list named already.
void NameUsersFiles(const std::vector<std::string>& folders, const std::set<std::string>& named,
                    std::vector<std::string>* lines) {
  std::set<std::string> users;
  for (const std::string& folder : folders)
    for (std::string& leaf : setup::LeavesBelow(folder))
      if (!named.contains(leaf)) users.insert(std::move(leaf));
  std::size_t shown = 0;
  for (const std::string& leaf : users) {
    if (shown++ == kMostNamed) {
      lines->push_back("... and " + std::to_string(users.size() - kMostNamed) +
                       " more of your files in the folders above.");
      break;
    }
    lines->push_back("Kept (yours): " + leaf);
  }
}

}  // namespace

std::vector<std::string> RemoveLeftovers(const std::string& installFolder, const std::vector<std::string>& stayed) {
  std::vector<std::string> lines;
  const std::filesystem::path folder = std::filesystem::path(setup::WithSlash(installFolder)).parent_path();
  setup::UniqueFd root = setup::OpenFolder(folder.string());
  if (!root.Valid()) return lines;
  struct stat st {};
  if (::fstatat(root.Get(), setup::kMachineStoreName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    for (const std::string& side : platform::sys::SettingsStoreSideNames(setup::kMachineStoreName))
      if (IsPlainFileAt(root.Get(), side)) ::unlinkat(root.Get(), side.c_str(), 0);

  // The product's folders that stay, each said: the temp folder and the user's own folders here,
  // then the list's.
  std::vector<std::string> folders;
  const std::string temp = (folder / kTempFolder).string();
  if (!RSRemoveProgramsTempFiles(temp.c_str())) folders.push_back(temp);
  RemoveOwnFolders(folder.string(), root.Get(), &folders);
  for (const std::string& line : folders) lines.push_back("Stayed (not empty): " + line);
  std::set<std::string> named;
  for (const std::string& value : stayed) {
    const std::string path = setup::WithoutSlash(platform::sys::NativePath(value));
    named.insert(path);
    if (IsFolder(path)) folders.push_back(path);
  }
  NameUsersFiles(folders, named, &lines);

  // The install folder goes once empty, while its name still leads to the folder walked.
  setup::UniqueFd above = setup::OpenFolder(folder.parent_path().string());
  struct stat atName {}, held {};
  const bool same = above.Valid() && ::fstat(root.Get(), &held) == 0 &&
                    ::fstatat(above.Get(), folder.filename().c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
                    atName.st_dev == held.st_dev && atName.st_ino == held.st_ino;
  if (!same || !RemoveEmptyAt(above.Get(), folder.filename().string()))
    lines.push_back("Stayed: the install folder " + folder.string() + "/");
  return lines;
}

}  // namespace setupremove
