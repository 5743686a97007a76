#include "setupremove/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <set>

#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"
#include "safefs/safefs.h"
#include "shippedworlds/shippedworlds.h"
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

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's own folders of the product in the install folder, with the error log the programs
// wrote there; each goes when nothing else is in it.
void RemoveOwnFolders(const std::string& installFolder, int root) {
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
    RemoveEmptyAt(parent.Get(), name);
  }
}

// What the install list's removal left, each said why (what lay in the install's folders is named
// file by file below instead); a saved world with what its saves made and kept beside it, which
// the uninstaller's record then names for an install into this folder again.
void NameWhatTheListKept(const std::filesystem::path& folder, const std::vector<InstallStayed>& stayed,
                         std::set<std::string>* named, std::vector<std::string>* lines) {
  std::vector<std::filesystem::path> worlds;
  for (const InstallStayed& item : stayed) {
    if (item.why == InstallStayed::Why::NotEmpty) continue;
    const std::string path = setup::WithoutSlash(platform::sys::NativePath(item.value));
    lines->push_back(StayedText(item));
    named->insert(path);
    if (item.why != InstallStayed::Why::ChangedWorld) continue;
    worlds.emplace_back(path);
    for (const std::filesystem::path& beside : setup::KeptBesideWorld(path)) {
      lines->push_back("Kept with your saved world: " + beside.string());
      named->insert(beside.string());
      worlds.push_back(beside);
    }
  }
  const std::filesystem::path worldsFolder = folder / setup::kWorldsFolder;
  if (worlds.empty()) {
    setup::ForgetKeptWorldRecord(folder);  // an earlier uninstall's, which an install since has taken
  } else if (setup::WriteKeptWorldRecord(worldsFolder, worlds)) {
    const std::string record = (worldsFolder / setup::kKeptWorldList).string();
    lines->push_back("Kept for Talvo's next install here, the record of your saved worlds: " + record);
    named->insert(record);
  }
}

// Names every file of the user's that stays in the install folder (and every empty folder of
// theirs), but for what was named already; what lies in a temp folder an earlier version's program
// may have left is said to be that.
void NameUsersFiles(const std::string& folder, const std::set<std::string>& named, std::vector<std::string>* lines) {
  std::vector<std::string> users;
  for (std::string& leaf : setup::LeavesBelow(folder))
    if (!named.contains(leaf)) users.push_back(std::move(leaf));
  const std::string temp = folder + "/" + kTempFolder;
  std::size_t shown = 0;
  for (const std::string& leaf : users) {
    if (shown++ == setup::kMostFilesNamed) {
      lines->push_back("... and " + std::to_string(users.size() - setup::kMostFilesNamed) + " more files of yours.");
      break;
    }
    const std::string path = IsFolder(leaf) ? leaf + "/" : leaf;
    if (std::string what = RSUnmarkedProcessFolderWhat(temp, leaf); !what.empty()) {
      what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
      lines->push_back(what + ": " + path);
    } else {
      lines->push_back((IsFolder(leaf) ? "Your folder: " : "Your file: ") + path);
    }
  }
}

}  // namespace

std::vector<std::string> RemoveLeftovers(const std::string& installFolder, const std::vector<InstallStayed>& stayed) {
  std::vector<std::string> lines;
  const std::filesystem::path folder = std::filesystem::path(setup::WithSlash(installFolder)).parent_path();
  setup::UniqueFd root = setup::OpenFolder(folder.string());
  if (!root.Valid()) return lines;
  struct stat st {};
  if (::fstatat(root.Get(), setup::kMachineStoreName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    for (const std::string& side : platform::sys::SettingsStoreSideNames(setup::kMachineStoreName))
      if (IsPlainFileAt(root.Get(), side)) ::unlinkat(root.Get(), side.c_str(), 0);
  RSRemoveProgramsTempFiles((folder / kTempFolder).string().c_str());
  RemoveOwnFolders(folder.string(), root.Get());

  // What stays: what the list kept, then every file of the user's in the install folder.
  std::set<std::string> named;
  NameWhatTheListKept(folder, stayed, &named, &lines);
  NameUsersFiles(folder.string(), named, &lines);

  // The install folder goes once empty, while its name still leads to the folder walked.
  setup::UniqueFd above = setup::OpenFolder(folder.parent_path().string());
  struct stat atName {}, held {};
  const bool same = above.Valid() && ::fstat(root.Get(), &held) == 0 &&
                    ::fstatat(above.Get(), folder.filename().c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
                    atName.st_dev == held.st_dev && atName.st_ino == held.st_ino;
  if (!same || !RemoveEmptyAt(above.Get(), folder.filename().string()))
    lines.push_back("The install folder stays: " + folder.string() + "/");
  return lines;
}

}  // namespace setupremove
