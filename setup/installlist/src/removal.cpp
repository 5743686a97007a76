// Undoing what an install-list entry put on the machine, confined to what the system owns.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cerrno>
#include <strings.h>

#include "corekit/filetypes.h"
#include "corekit/registry.h"
#include "corekit/savedrecord.h"
#include "corekit/shell.h"
#include "corekit/texthelp.h"
#include "envkit/saversettings.h"
#include "envkit/shortcuts.h"
#include "installlist/installlist.h"
#include "platform/sys/desktop.h"
#include "platform/sys/keptcopy.h"
#include "safefs/safefs.h"
#include "shippedworlds/shippedworlds.h"

namespace {

enum class Undo { Done, NotEmpty, Kept };

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// key is prefix itself or a key below it (names compared without case).
bool AtOrBelow(std::string_view key, std::string_view prefix) {
  return key.size() >= prefix.size() && SameText(key.substr(0, prefix.size()), prefix) &&
         (key.size() == prefix.size() || key[prefix.size()] == '\\');
}

// The product's keys: its own and the saver's of this user, the machine-wide ones of this install
// and its uninstall entry.
bool IsProductKey(const std::string& key) {
  static constexpr const char* kUserKeys[] = {"Software\\talvo3d", "Software\\Nimbrel"};
  std::vector<std::string> userRoots = {"HKEY_CURRENT_USER\\"};
  for (const std::string& name : {platform::sys::UserName(), std::string(".Default")})
    if (!name.empty()) userRoots.push_back("HKEY_USERS\\" + name + "\\");
  for (const std::string& root : userRoots)
    for (const char* k : kUserKeys)
      if (AtOrBelow(key, root + k)) return true;
  return AtOrBelow(key, "HKEY_LOCAL_MACHINE\\SOFTWARE\\talvo3d") ||
         AtOrBelow(key, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TALVO");
}

std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Looked up without making the saver folder, which asking the desktop for it would.
bool IsSaverFile(const std::string& path) {
  const std::string savers = platform::sys::OwnFolderPlace(platform::sys::ShellFolder::ScreenSavers);
  return !savers.empty() && Slashed(path) == savers + "/" SS_SAVER_FILE;
}

// The system's own files outside the install folder: its desktop links and its screen saver.
bool IsSystemFile(const std::string& path) {
  std::vector<std::string> links;
  std::string menu;
  if (RSGetSystemLinkFiles(nullptr, &links, &menu) &&
      std::find(links.begin(), links.end(), Slashed(path)) != links.end())
    return true;
  return IsSaverFile(path);
}

// The saver is a link to the install's program, with a line in the user's xscreensaver list and
// its settings program in the menu: all three go together.
Undo RemoveSaver(const std::string& path) {
  RSUnInstallScreensaver();
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT ? Undo::Done : Undo::Kept;
}

bool IsSystemFolder(const std::string& path) {
  std::vector<std::string> links;
  std::string menu;
  return RSGetSystemLinkFiles(nullptr, &links, &menu) && Slashed(path) == menu;
}

// Removes a plain file or an empty folder named by its full path, but not a link.
Undo RemoveOutside(const std::string& path, bool folder) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Undo::Done : Undo::Kept;
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return Undo::Kept;
  if ((folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) == 0) return Undo::Done;
  return folder && (errno == ENOTEMPTY || errno == EEXIST) ? Undo::NotEmpty : Undo::Kept;
}

// A path below the install folder: the folder that holds it, opened one level at a time without
// following a link (invalid where a level is missing, a link or no folder, error saying which), and
// its last part. Nothing for a path elsewhere, or an install folder that cannot be opened.
struct ParentBelow {
  setup::UniqueFd folder;
  int error;         // errno of the opening, where it failed
  std::string path;  // the folder's, for messages
  std::string leaf;
};
std::optional<ParentBelow> OpenParentBelow(const std::string& installFolder, const std::string& path) {
  auto parts = setup::PartsBelow(installFolder, path);
  if (!parts) return std::nullopt;
  const setup::UniqueFd root = setup::OpenFolder(installFolder);
  if (!root.Valid()) return std::nullopt;
  std::string leaf = parts->back();
  parts->pop_back();
  setup::UniqueFd parent = setup::OpenBelow(root.Get(), *parts);
  const int error = parent.Valid() ? 0 : errno;
  return ParentBelow{std::move(parent), error, setup::WithoutSlash(installFolder) + "/" + setup::JoinParts(*parts),
                     std::move(leaf)};
}

// Removes a file or an empty folder below the install folder, walked without following links.
Undo RemoveBelow(const std::string& installFolder, const std::string& path, bool folder) {
  const std::optional<ParentBelow> below = OpenParentBelow(installFolder, path);
  if (!below) return Undo::Kept;
  if (!below->folder.Valid()) return below->error == ENOENT ? Undo::Done : Undo::Kept;
  const int parent = below->folder.Get();
  const char* name = below->leaf.c_str();
  struct stat st {};
  if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? Undo::Done : Undo::Kept;
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return Undo::Kept;
  if (::unlinkat(parent, name, folder ? AT_REMOVEDIR : 0) == 0) return Undo::Done;
  return folder && (errno == ENOTEMPTY || errno == EEXIST) ? Undo::NotEmpty : Undo::Kept;
}

// A file below the install folder as a place in its folder, reached without following a link.
std::optional<platform::sys::FilePlace> PlaceBelow(const std::string& installFolder, const std::string& path) {
  std::optional<ParentBelow> below = OpenParentBelow(installFolder, path);
  if (!below || !below->folder.Valid()) return std::nullopt;
  std::shared_ptr<const platform::sys::HeldFolder> folder =
      platform::sys::HeldFolder::Adopt(below->folder.Release(), std::move(below->path));
  if (!folder) return std::nullopt;
  return platform::sys::FilePlace{std::move(folder), std::move(below->leaf)};
}

Undo RemovePath(const std::string& installFolder, const std::string& path, bool folder) {
  // The saver goes as a saver, also from an install in the user's own data folder, where the saver
  // folder lies in the install folder.
  if (!folder && IsSaverFile(path)) return RemoveSaver(path);
  if (setup::PartsBelow(installFolder, path)) return RemoveBelow(installFolder, path, folder);
  if (folder ? IsSystemFolder(path) : IsSystemFile(path)) return RemoveOutside(path, folder);
  return Undo::Kept;
}

// Why a folder's removal left it.
InstallStayed::Why WhyStays(Undo undo) {
  return undo == Undo::NotEmpty ? InstallStayed::Why::NotEmpty : InstallStayed::Why::NotTalvos;
}

size_t Depth(const std::string& path) {
  return static_cast<size_t>(std::count_if(path.begin(), path.end(), [](char c) { return c == '/' || c == '\\'; }));
}

}  // namespace

std::string StayedText(const InstallStayed& item) {
  const bool folder = item.tag == "[DIR]";
  const std::string path = folder ? setup::WithoutSlash(item.value) + "/" : item.value;
  switch (item.why) {
    case InstallStayed::Why::ChangedWorld: return "Your saved world (changed since it was installed): " + path;
    case InstallStayed::Why::NotEmpty: return "A folder of Talvo's that still holds files, so it stays: " + path;
    case InstallStayed::Why::UsersCopy: return "Your file, not the copy a save kept of the world beside it: " + path;
    case InstallStayed::Why::UsersPicture: return "Your file, not the picture a save made of the world beside it: " + path;
    case InstallStayed::Why::NotUnfinishedSave:
      return "Not known as what a save of the world beside it left unfinished, so left as it is: " + path;
    case InstallStayed::Why::NotTalvos:
      if (item.tag == "[REG]") return "Settings that are not Talvo's own, so left as they are: " + path;
      return std::string(folder ? "A folder" : "A file") + " that is not Talvo's own, so left as it is: " + path;
  }
  return path;
}

int CRInstallList::CountLive(const tagInstallEntry& like) const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const tagInstallEntry& e) {
    return !e.deleted && e.value == like.value && e.tag == like.tag;
  }));
}

int CRInstallList::ILRemoveEntriesOf(const std::string& key) {
  if (entries.empty()) return 0;
  std::vector<tagInstallEntry> folders;  // folders that were not yet empty
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].deleted || entries[i].owner != key) continue;
    const tagInstallEntry entry = entries[i];
    if (CountLive(entry) > 1) {  // another package still needs the item
      entries[i].deleted = 1;
      continue;
    }
    entries[i].deleted = 1;
    if (entry.tag == "[DIR]") {
      Undo undo = RemovePath(installFolder, entry.value, true);
      if (undo == Undo::NotEmpty) folders.push_back(entry);
      if (undo == Undo::Kept) Stays(InstallStayed::Why::NotTalvos, entry);
    } else if (!UndoEntry(entry)) {
      Stays(InstallStayed::Why::NotTalvos, entry);
    }
  }
  // The package's files are gone now; its folders go deepest first.
  std::stable_sort(folders.begin(), folders.end(), [](auto& a, auto& b) { return Depth(a.value) > Depth(b.value); });
  for (const tagInstallEntry& folder : folders)
    if (const Undo undo = RemovePath(installFolder, folder.value, true); undo != Undo::Done) Stays(WhyStays(undo), folder);
  return 1;
}

int CRInstallList::ILRemoveEntry(size_t index) {
  if (index >= entries.size()) return 0;
  const tagInstallEntry entry = entries[index];
  int live = CountLive(entry);
  entries[index].deleted = 1;
  if (live > 1 || entry.deleted) return 1;
  if (entry.tag == "[DIR]") {
    const Undo undo = RemovePath(installFolder, entry.value, true);
    if (undo == Undo::Done) return 1;
    Stays(WhyStays(undo), entry);
    return 0;
  }
  if (UndoEntry(entry)) return 1;
  Stays(InstallStayed::Why::NotTalvos, entry);
  return 0;
}

bool CRInstallList::IsUsersWorld(const std::string& path) {
  const auto parts = setup::PartsBelow(installFolder, path);
  const auto name = parts ? setup::WorldNameBelowInstall(*parts) : std::nullopt;
  if (!name) return false;
  const std::filesystem::path worlds = std::filesystem::path(installFolder) / setup::kWorldsFolder;
  if (!worldRecord) worldRecord = setup::ReadWorldRecord(worlds);
  return setup::ChangedByUser(worlds, *worldRecord, *name);
}

bool CRInstallList::UndoEntry(const tagInstallEntry& entry) {
  if (entry.tag == "[FIL]") {
    // What a save made is only ever taken below the install folder.
    const std::optional<platform::sys::FilePlace> world =
        RUFileHasEnding(entry.value.c_str(), ".rwq") ? PlaceBelow(installFolder, entry.value) : std::nullopt;
    const auto stays = [&](InstallStayed::Why why, const std::string& path) {
      tagInstallEntry file = entry;
      file.value = path;
      Stays(why, file);
    };
    // Beside an installed world, changed or not, what its saves left unfinished goes as the
    // package's removal takes it, by the saves' own rule; anything else at those names stays.
    if (world)
      for (const std::string& name : setup::RemoveUnfinishedSaves(*world))
        stays(InstallStayed::Why::NotUnfinishedSave,
              (std::filesystem::path(platform::sys::NativePath(entry.value)).parent_path() / name).string());
    if (IsUsersWorld(entry.value)) {
      // The user's world stays with what its saves made beside it; the shipped version an install
      // put beside it goes.
      Stays(InstallStayed::Why::ChangedWorld, entry);
      RemoveBelow(installFolder, platform::sys::NativePath(entry.value) + std::string(setup::kBesideShippedEnding), false);
      return true;
    }
    if (RemovePath(installFolder, entry.value, false) != Undo::Done) return false;
    // An installed world goes with the copy a save kept of it and the picture a save wrote of it,
    // as the saves know their own; a file of the user's at either name stays, and is said to be
    // theirs.
    if (!world) return true;
    const auto staysIfUsers = [&](setup::SavedBeside what, InstallStayed::Why why, const std::string& path) {
      if (what == setup::SavedBeside::kUsers) stays(why, path);
    };
    staysIfUsers(setup::RemoveProgramsCopy(*world), InstallStayed::Why::UsersCopy,
                 platform::sys::KeptCopyPath(entry.value));
    staysIfUsers(setup::RemoveProgramsPicture(*world), InstallStayed::Why::UsersPicture,
                 corekit::PictureNameBeside(entry.value));
    return true;
  }
  if (entry.tag == "[REG]") {
    if (!IsProductKey(entry.value)) return false;
    return !RUIsRegKeyReadable(entry.value.c_str()) || RURegDeleteKey(entry.value.c_str());
  }
  if (entry.tag == "[OCX]") return true;  // controls are only marked removed: nothing is loaded
  if (entry.tag == "[NAM]") {
    RemovePackageKey(entry.value);
    return true;
  }
  return false;
}

void CRInstallList::RemovePackageKey(const std::string& key) {
  ILRemoveEntriesOf(key);
  for (tagInstallPackage& p : packages)
    if (p.key == key) p.deleted = 1;
}

int CRInstallList::ILRemoveSelectedPackage() {
  std::string key;
  if (!ILGetSelectedPackage(&key, nullptr)) return 0;
  if (!ILIsWholeProductPackage(key)) {
    RemovePackageKey(key);
    return 1;
  }
  for (size_t i = 0; i < packages.size(); ++i) RemovePackageKey(std::string(packages[i].key));
  return 1;
}

int CRInstallList::ILVerifyPackage(const std::string& key, std::string* missing) const {
  if (entries.empty()) return 0;
  for (const tagInstallEntry& e : entries) {
    if (e.owner != key) continue;
    bool present = true;
    if (e.tag == "[FIL]" || e.tag == "[OCX]") present = RUIsFileReadable(e.value.c_str());
    else if (e.tag == "[REG]") present = RUIsRegKeyReadable(e.value.c_str());
    if (!present) {
      if (missing) *missing = e.value;
      return 0;
    }
  }
  return 1;
}
