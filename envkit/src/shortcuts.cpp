/*
 * Writes, reads and removes the desktop entry files that start the system at login and show it in
 * the applications menu, and lists the entries of a few desktop folders. The RS functions first
 * have a path put into a buffer, then test, write or unlink the file there, so adding and deleting
 * agree on the place. The login link is written through CRShortcut, which refuses to work before
 * SHInitialise; the menu entries go through WriteMenuLink. CRFolder is a cursor: choose a folder,
 * then ask for the first name and the next ones until 0.
 */
#include "envkit/shortcuts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corekit/limits.h"
#include "corekit/shell.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktopentry.h"
#include "platform/sys/folders.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "fitcopy.h"
#include "userlinks.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kEnding = ".desktop";
// SHCreateShortcut takes the entry's visible name from this file name, so a change here alters
// both, and a link written under the former name is no longer found or deleted.
constexpr const char* kStartupLink = "TALVO 3D Desktop.desktop";
constexpr const char* kSetupLink = "TALVO Setup and Start.desktop";
constexpr const char* kMenuFolder = "TALVO";  // the system's own folder of entries

struct MenuLink {
  // Relative to the user's applications folder, and may lead into the TALVO subfolder, which has
  // to exist before the entry is written.
  const char* file;
  const char* program;
  const char* name;
  const char* description;
  const char* categories;  // the main ones; every entry is in the Talvo submenu as well
};
// Files under the applications folder. The set-up link is the one RSGetCommonShortcutFile names; the
// desktop's own entry has the name of the package's, which it then stands in for rather than
// showing twice.
constexpr MenuLink kSetupMenuLink = {"TALVO Setup and Start.desktop", "deskprefs", "TALVO Setup and Start",
                                     "Choose the world, start, screensaver and look of the Talvo desktop",
                                     "Settings;DesktopSettings;"};
constexpr MenuLink kMenuLinks[] = {
    {"talvo3d.desktop", "talvo", "Talvo 3D Desktop", "Walk through your desktop as a 3D world", "Utility;"},
    {"TALVO/Lumbrix.desktop", "lumbrixmaker", "Lumbrix", "Make a presentation disc from a Talvo world", "Utility;"},
    {"TALVO/Normalizer.desktop", "worldpacker", "Normalizer",
     "Copy a Talvo world with every file it names into one folder", "Utility;"},
};

bool WriteMenuLink(const std::string& file, const MenuLink& link) {
  return envkit::WriteProgramEntry(file, link.name, link.description, link.program, link.categories);
}
constexpr const char* kDesktopProgram = "talvo";

// Empty text counts as failure, which is how SHResolve turns an entry without a target into 0.
int Put(char* out, const std::string& text, int size = RU_MAX_PATH) {
  return !text.empty() && envkit::PutWhole(out, text, size) ? 1 : 0;
}

// ---- Desktop entry files -----------------------------------------------------------------------

// An Exec line holds one line: the program it starts cannot have a control character.
bool HasControl(std::string_view s) {
  // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61, below 0x20, and an
  // accented letter would pass for a control character.
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool ReadEntry(const std::string& stored, std::map<std::string, std::string>& keys) {
  return platform::sys::ReadDesktopEntry(stored, &keys);
}

// A missing key and a key with an empty value look the same to callers.
std::string Key(const std::map<std::string, std::string>& keys, const char* name) {
  auto it = keys.find(name);
  return it == keys.end() ? std::string() : it->second;
}

// ---- Folders -----------------------------------------------------------------------------------

using envkit::UserApplications;

std::string BinFolder() {
  char bin[RU_MAX_PATH + 1];
  return RSGetBinDir(bin) ? platform::sys::NativePath(bin) : std::string();
}

// The bin folder must not be empty, or the target would become "/program" at the root;
// RSAddShortcutToStartUp checks this first.
bool WriteLink(const std::string& bin, const std::string& program, const std::string& link,
               const char* description) {
  CRShortcut shortcut;
  return shortcut.SHInitialise() &&
         shortcut.SHCreateShortcut((bin + "/" + program).c_str(), link.c_str(), description);
}

// A folder that cannot be opened gives an empty list. Names starting with a dot are left out, and
// the result is sorted because a directory is read in no particular order.
std::vector<std::string> FilesOf(const std::string& folder, bool withFolders) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // This follows symbolic links, so a link to a folder is left out along with real folders.
    if (!withFolders && e.is_directory(ec)) continue;
    out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The desktop's settings programs: the entries of the applications folders in the Settings
// category that the menu shows. An entry of the user's own hides the system's of the same name.
std::vector<std::string> SettingsPrograms() {
  std::vector<std::string> folders = {UserApplications()};
  std::string dirs = platform::sys::EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  // Empty parts are skipped: "/a::/b" gives /a at 0 to 2, nothing at 3, then /b at 4 to 6, and
  // start becomes 7, past the size of 6, which ends the loop. The user's folder stays first in the
  // list, so its entries win.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (end > start) folders.push_back(dirs.substr(start, end - start) + "/applications");
    start = end + 1;
  }
  std::map<std::string, std::string> byName;
  for (const std::string& folder : folders) {
    // Relative folders are ignored, as they would depend on the current directory.
    if (folder.empty() || folder[0] != '/') continue;
    for (const std::string& path : FilesOf(folder, false)) {
      std::string name = fs::path(path).filename().string();
      if (!name.ends_with(kEnding) || byName.count(name)) continue;
      std::map<std::string, std::string> keys;
      // The name is claimed with an empty path before the entry is judged. A user's entry that is
      // hidden, unreadable or in another category therefore still masks a system entry of that
      // name in a later folder; the empty paths are dropped at the end.
      byName[name] = "";
      if (!ReadEntry(path, keys) || Key(keys, "Type") != "Application") continue;
      if (Key(keys, "NoDisplay") == "true" || Key(keys, "Hidden") == "true") continue;
      // The added semicolons make the search match whole words: "Settings;Qt" becomes
      // ";Settings;Qt;" and matches, while "DesktopSettings" does not.
      std::string categories = ";" + Key(keys, "Categories") + ";";
      if (categories.find(";Settings;") != std::string::npos) byName[name] = path;
    }
  }
  std::vector<std::string> out;
  // The map's order makes the result sorted by file name across all folders, not folder by folder.
  for (const auto& [name, path] : byName)
    if (!path.empty()) out.push_back(path);
  return out;
}

}  // namespace

int EnvkitInitialise() { return 0; }
int EnvkitTerminate() { return 0; }

// ---- CRShortcut --------------------------------------------------------------------------------

int CRShortcut::SHInitialise() {
  ready = 1;
  return 1;
}

int CRShortcut::SHTerminate() {
  ready = 0;
  return 1;
}

// Only target is required. description, iconFile and iconIndex may be null, and they keep their
// former contents when the entry lacks the key, so a caller should preset them.
int CRShortcut::SHResolve(void*, const char* linkFile, char* target, char* description, char* iconFile,
                          char* iconIndex) {
  if (!ready || !linkFile || !*linkFile || !target) return 0;
  std::map<std::string, std::string> keys;
  if (!ReadEntry(linkFile, keys)) return 0;
  std::string type = Key(keys, "Type");
  std::string resolved;
  if (type == "Link") {
    resolved = Key(keys, "URL");
  } else if (type == "Application") {
    resolved = platform::sys::ProgramOfExec(Key(keys, "Exec"));
    // A bare program name is looked up to get its path; when the lookup finds nothing, the bare
    // name is still returned as the target.
    if (!resolved.empty() && resolved.find('/') == std::string::npos) {
      std::string found = platform::sys::FindProgram(resolved);
      if (!found.empty()) resolved = found;
    }
  }
  // Entries of a type other than Link or Application leave resolved empty and fail here, before
  // the optional buffers are touched.
  if (!Put(target, resolved)) return 0;
  std::string comment = Key(keys, "Comment");
  if (description && !comment.empty()) RUSafeStrncpy(description, comment.c_str(), RU_MAX_PATH);
  std::string icon = Key(keys, "Icon");
  // The icon is given only when both buffers are there. A desktop entry has no icon number, so the
  // index is the text "0".
  if (iconFile && iconIndex && !icon.empty() && Put(iconFile, icon)) RUSafeStrncpy(iconIndex, "0", RU_MAX_PATH);
  return 1;
}

int CRShortcut::SHCreateShortcut(const char* target, const char* linkFile, const char* description) {
  if (!ready || !target || !*target || !linkFile || !*linkFile) return 0;
  const std::string desc = description ? description : "";
  if (HasControl(target)) return 0;
  std::string name = fs::path(platform::sys::NativePath(linkFile)).filename().string();
  // "autostart/TALVO 3D Desktop.desktop" gives the name "TALVO 3D Desktop"; a file called just
  // ".desktop" leaves no name and is refused.
  if (name.ends_with(kEnding)) name.resize(name.size() - std::strlen(kEnding));
  if (name.empty()) return 0;

  std::vector<std::pair<std::string, std::string>> keys = {{"Type", "Application"}, {"Name", name}};
  if (!desc.empty()) keys.emplace_back("Comment", desc);
  keys.emplace_back("Exec", platform::sys::ExecOfProgram(target));
  keys.emplace_back("Terminal", "false");
  return platform::sys::WriteDesktopEntry(linkFile, keys) ? 1 : 0;
}

// ---- The system's links ------------------------------------------------------------------------

int RSGetShortcutFile(void* window, char* out) {
  char folder[RU_MAX_PATH + 1];
  if (RUGetUserStartupMenuDir(window, folder)) return Put(out, std::string(folder) + "/" + kStartupLink);
  return RSConstructShortcutFile(out, RU_MAX_PATH);
}

int RSConstructShortcutFile(char* out, int size) {
  return Put(out, platform::sys::UserConfigFolder() + "/autostart/" + kStartupLink, size);
}

int RSIsShortcutInStartUp(void* window) {
  char link[RU_MAX_PATH + 1];
  return RSGetShortcutFile(window, link) && RUIsFileReadable(link) ? 1 : 0;
}

// Returns 0 also when there was no link to delete, so a second call in a row reports failure.
int RSDeleteShortcutFromStartUp(void* window) {
  char link[RU_MAX_PATH + 1];
  return RSGetShortcutFile(window, link) && unlink(platform::sys::NativePath(link).c_str()) == 0 ? 1 : 0;
}

int RSAddShortcutToStartUp(void* window) {
  char link[RU_MAX_PATH + 1];
  std::string bin = BinFolder();
  if (!RSGetShortcutFile(window, link) || bin.empty()) return 0;
  std::error_code ec;
  // The error is dropped because the result rests on whether the link itself can then be written.
  fs::create_directories(fs::path(platform::sys::NativePath(link)).parent_path(), ec);
  return WriteLink(bin, kDesktopProgram, link, "TALVO 3D desktop") ? 1 : 0;
}

int RSGetCommonShortcutFile(void*, char* out) {
  return Put(out, UserApplications() + "/" + kSetupLink);
}

int RSIsShortcutInStartMenu(void* window) {
  char link[RU_MAX_PATH + 1];
  return RSGetCommonShortcutFile(window, link) && RUIsFileReadable(link) ? 1 : 0;
}

// Needs a known bin folder even though the menu entries name their programs without it. One failed
// entry does not stop the others, but makes the result 0.
int RSAddShortcutToStartMenu(void* window) {
  char link[RU_MAX_PATH + 1];
  std::string bin = BinFolder();
  if (!RSGetCommonShortcutFile(window, link) || bin.empty()) return 0;
  const std::string menu = UserApplications() + "/" + kMenuFolder;
  std::error_code ec;
  fs::create_directories(menu, ec);
  bool all = WriteMenuLink(link, kSetupMenuLink);
  // The write stands left of && so that it runs even after an earlier failure; with all first, the
  // remaining entries would be skipped.
  for (const MenuLink& l : kMenuLinks) all = WriteMenuLink(UserApplications() + "/" + l.file, l) && all;
  return envkit::WriteTalvoMenu() && all ? 1 : 0;
}

// Returns 1 once the set-up link's path is known, whether or not the files existed, so it can be
// repeated. The entries go before the folder, since rmdir refuses a folder that still holds
// something.
int RSDeleteShortcutFromStartMenu(void* window) {
  char link[RU_MAX_PATH + 1];
  if (!RSGetCommonShortcutFile(window, link)) return 0;
  unlink(link);
  const std::string menu = UserApplications() + "/" + kMenuFolder;
  for (const MenuLink& l : kMenuLinks) unlink((UserApplications() + "/" + l.file).c_str());
  rmdir(menu.c_str());  // only when nothing else is left in it
  for (const std::string& file : {envkit::TalvoMenuFile(), envkit::TalvoMenuDirectoryFile()}) unlink(file.c_str());
  return 1;
}

// Lists the paths where links belong without checking that they exist. On 0 both outputs are left
// as they were; an unavailable startup path is merely left out of the list.
int RSGetSystemLinkFiles(void* window, std::vector<std::string>* files, std::string* menuFolder) {
  char startup[RU_MAX_PATH + 1];
  char setup[RU_MAX_PATH + 1];
  if (!files || !menuFolder || !RSGetCommonShortcutFile(window, setup)) return 0;
  files->clear();
  if (RSGetShortcutFile(window, startup)) files->push_back(startup);
  files->push_back(setup);
  *menuFolder = UserApplications() + "/" + kMenuFolder;
  for (const MenuLink& l : kMenuLinks) files->push_back(UserApplications() + "/" + l.file);
  // The screensaver's install and uninstall functions write and remove this one.
  files->push_back(UserApplications() + "/" + envkit::kSaverSetupEntry);
  files->push_back(envkit::TalvoMenuFile());
  files->push_back(envkit::TalvoMenuDirectoryFile());
  return 1;
}

// ---- CRFolder ----------------------------------------------------------------------------------

int CRFolder::FOInitialise() {
  special = -1;
  entries.clear();
  next = 0;
  return 1;
}

// An unknown name returns 0 and keeps the folder chosen before. "_printers_" also returns 0, but
// by way of the number 4, which drops the earlier choice.
int CRFolder::FOSetParentFolderName(void* window, const char* name) {
  if (!name) return 0;
  if (std::strcmp(name, "_control_panel_") == 0) return FOSetParentFolderName(window, 3);
  if (std::strcmp(name, "_printers_") == 0) return FOSetParentFolderName(window, 4);
  if (std::strcmp(name, "_desktop_") == 0) return FOSetParentFolderName(window, 0);
  return 0;
}

// Returns 1 for a supported number even when its folder cannot be had or is empty; the listing
// then simply has no names.
int CRFolder::FOSetParentFolderName(void*, int folder) {
  FOTerminate();
  switch (folder) {
    case 0: case 3: case 7: case 8: case 9: case 16:
      special = folder;
      Load();
      return 1;
    default: return 0;  // printers and the rest have no folder here
  }
}

// Number 3 has no case in the switch because its entries come from several folders, so found stays
// 1. Numbers 0 and 16 read the same desktop folder, but only 0 includes subfolders.
void CRFolder::Load() {
  char folder[RU_MAX_PATH + 1] = {};
  int found = 1;
  switch (special) {
    case 0: case 16: found = RUGetWinUserDesktopDir(nullptr, folder); break;
    case 7: found = RUGetUserStartupMenuDir(nullptr, folder); break;
    case 8: found = RUGetWinUserRecentDir(nullptr, folder); break;
    case 9: found = RUGetWinUserSendToDir(nullptr, folder); break;
  }
  if (!found) entries.clear();
  else if (special == 3) entries = SettingsPrograms();
  else entries = FilesOf(platform::sys::NativePath(folder), special == 0);
  next = 0;
}

int CRFolder::FOGetFirstFolderName(char* out) {
  if (special < 0) return 0;
  // Reads the folder anew, so restarting the listing picks up files added or removed since the
  // folder was chosen.
  Load();
  return FOGetNextFolderName(out);
}

int CRFolder::FOGetNextFolderName(char* out) {
  if (special < 0) return 0;
  // A path too long for the caller's buffer is passed over rather than handed out cut short.
  while (next < entries.size()) {
    // The position moves on before the path is tried, otherwise a path that does not fit would be
    // tried forever.
    const std::string& path = entries[next++];
    if (Put(out, path)) return 1;
  }
  return 0;
}

// Until a folder is chosen again, both name functions return 0.
int CRFolder::FOTerminate() {
  special = -1;
  entries.clear();
  next = 0;
  return 1;
}
