#include "gathering.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "common/desktopicons.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "envkit/shortcuts.h"
#include "recordkit/gather.h"

namespace iconharvest {

namespace {

constexpr char kBlank[] = "_blank_";
constexpr const char* kShellFolders[] = {"_desktop_", "_printers_", "_control_panel_"};

bool HasControl(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::vector<std::string> ListShellFolder(const std::string& name) {
  std::vector<std::string> entries;
  CRFolder folder;
  folder.FOInitialise();
  if (!folder.FOSetParentFolderName(nullptr, name.c_str())) return entries;
  char path[RU_MAX_PATH + 1] = "";
  for (int more = folder.FOGetFirstFolderName(path); more; more = folder.FOGetNextFolderName(path))
    if (!HasControl(path)) entries.emplace_back(path);
  return entries;
}

// An icon location as the loader's file; the made .ico files hold one image.
void SetIcon(GatherEntry& entry, const std::string& iconFile) {
  entry.iconFile = iconFile;
  entry.iconIndex = iconFile.empty() ? "" : "0";
}

// The icon of a path that is not a link: the loader's own files are their own icons, anything
// else takes the icon of its kind.
void LookUpIcon(const std::string& path, GatherEntry& entry) {
  if (RUMatchAnyEnding(path.c_str(), ".exe,.cpl,.ico")) {
    entry.iconFile = path;
    entry.iconIndex = "0";
  } else if (RUFileHasEnding(path.c_str(), ".bmp")) {
    entry.iconFile = path;  // a picture carries no index
  } else {
    SetIcon(entry, common::KindIconFile(path));
  }
}

}  // namespace

std::vector<std::string> ListFolder(const std::string& folder) {
  // "_blank_" lists nothing: the name is cleared, never the folder it might also name.
  if (folder.empty() || folder == kBlank) return {};
  for (const char* shell : kShellFolders)
    if (folder == shell) return ListShellFolder(folder);
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return {};
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.' || HasControl(name)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int order = strcasecmp(a.c_str(), b.c_str());
    return order != 0 ? order < 0 : a < b;
  });
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  for (std::string& name : names) name = base + name;
  return names;
}

GatherEntry EntryFor(const std::string& path) {
  GatherEntry entry{path, {}, {}};
  if (RUFileHasEnding(path.c_str(), ".desktop")) {
    CRShortcut link;
    link.SHInitialise();
    char target[RU_MAX_PATH + 1] = "", description[RU_MAX_PATH + 1] = "", icon[RU_MAX_PATH + 1] = "",
         index[RU_MAX_PATH + 1] = "";
    if (!link.SHResolve(nullptr, path.c_str(), target, description, icon, index)) return entry;
    entry.target = target;
    if (icon[0]) SetIcon(entry, common::IconFileFor(icon));
    if (!entry.iconFile.empty()) return entry;
    // A link without an icon of its own shows what it opens, as any other path.
  } else {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
      const std::filesystem::path target = std::filesystem::canonical(path, error);
      if (error) return entry;  // dangling: unresolved, without icon
      entry.target = target.string();
    }
  }
  LookUpIcon(entry.target, entry);
  return entry;
}

bool Gather(const std::string& folder, const std::string& dataFile, int room) {
  if (folder.empty() || dataFile.empty()) return true;
  CIconharvest list;
  list.GAInitialise();
  list.GASetDataFileName(dataFile.c_str());
  for (const std::string& path : ListFolder(folder)) {
    const GatherEntry entry = EntryFor(path);
    list.GAInitNewEntry();
    list.GASetTargetSectorID(room);
    list.GASetTargetFilePath(entry.target.c_str());
    list.GASetIconFilePath(entry.iconFile.c_str());
    list.GASetIconIndex(entry.iconIndex.c_str());
    if (!list.GAAppendNewEntry()) return false;
  }
  return true;
}

}  // namespace iconharvest
