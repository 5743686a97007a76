#include "worldhost/targets.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "corekit/texthelp.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "envkit/shortcuts.h"
#include "platform/sys/paths.h"
#include "texts.h"
#include "worldhost/display.h"
#include "worldhost/item.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDefaultKind[] = "document";  // the icon of a file of no known kind

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool EndsWith(std::string_view text, std::string_view ending) { return Lower(text).ends_with(ending); }

// The ending of a stored path's last component, with its dot, in lower case; "" without one.
std::string EndingOf(std::string_view path) {
  const size_t name = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (name != std::string_view::npos && dot < name)) return {};
  return Lower(path.substr(dot));
}

// Files the image library makes textures of: pictures, icon files and program icons.
bool IsLoadableIcon(const std::string& path) {
  static constexpr std::string_view kEndings[] = {".ico", ".bmp", ".exe", ".dll", ".cpl"};
  const std::string ending = EndingOf(path);
  return std::find(std::begin(kEndings), std::end(kEndings), ending) != std::end(kEndings) &&
         RUIsFileReadable(path.c_str());
}

bool IsDriveName(std::string_view target) {
  return (target.size() == 2 || (target.size() == 3 && platform::sys::IsSeparator(target[2]))) &&
         std::isalpha(static_cast<unsigned char>(target[0])) && target[1] == ':';
}

bool IsAddress(std::string_view target) {
  return target.find("://") != std::string_view::npos || Lower(target).starts_with("mailto:");
}

bool IsRunnable(const std::string& native) {
  std::error_code ec;
  return fs::is_regular_file(native, ec) && access(native.c_str(), X_OK) == 0;
}

// The system's own icon of a file kind ("folder", "program", ...); "" when it is not installed.
std::string OwnIcon(const char* kind) {
  char media[RU_MAX_PATH + 1];
  if (!RSGetMediaDir(media)) return {};
  const std::string path = std::string(media) + "/icons/" + kind + ".ico";
  return RUIsFileReadable(path.c_str()) ? path : std::string();
}

// The kind that a desktop icon's name (or file) stands for, by the names icon themes give.
const char* KindOfIconName(std::string_view icon) {
  const size_t slash = icon.find_last_of('/');
  const std::string name = Lower(slash == std::string_view::npos ? icon : icon.substr(slash + 1));
  auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  if (name.starts_with("folder") || has("directory")) return "folder";
  if (name.starts_with("drive-") || name.starts_with("media-")) return "drive";
  if (has("html") || has("-uri")) return "web";
  if (has("executable") || has("sharedlib")) return "program";
  if (has("zip") || has("-tar") || has("archive") || has("compress") || has("package") || has("-rar"))
    return "archive";
  if (name.starts_with("text-")) return "text";
  if (name.starts_with("image-")) return "picture";
  if (name.starts_with("audio-")) return "sound";
  if (name.starts_with("video-")) return "film";
  return "document";
}

// Sets [PIF] and [PIX] only when the path fits whole.
int SetIcon(CRItem* item, const std::string& path, const char* index) {
  if (path.empty() || path.size() >= sizeof item->pictureFile || std::strlen(index) >= sizeof item->iconIndex)
    return 0;
  WHCopyText(item->pictureFile, path.c_str());
  WHCopyText(item->iconIndex, index);
  item->ITWrittenChanged();
  return 1;
}

int SetOwnIcon(CRItem* item, const char* kind) { return SetIcon(item, OwnIcon(kind), "0"); }

// [TGT] := target and, for a path, [WDR] := its folder; 0, the item unchanged, when it does not fit.
int SetTarget(CRItem* item, const std::string& target) {
  if (target.empty() || target.size() >= sizeof item->target) return 0;
  WHCopyText(item->target, target.c_str());
  char folder[RU_MAX_PATH + 1];
  if (target[0] == '/' && RUGetPathFromFile(folder, target.c_str())) WHCopyText(item->workingFolder, folder);
  item->ITWrittenChanged();
  return 1;
}

int FollowDesktopEntry(CRItem* item, const std::string& link) {
  char target[RU_MAX_PATH + 1] = "", comment[RU_MAX_PATH + 1] = "";
  char icon[RU_MAX_PATH + 1] = "", index[RU_MAX_PATH + 1] = "";
  CRShortcut shortcut;
  shortcut.SHInitialise();
  CRDisplay* display = WHState().display;
  if (!shortcut.SHResolve(display ? display->RDGetActiveWin() : nullptr, link.c_str(), target, comment, icon, index))
    return 0;
  if (!SetTarget(item, target)) return 0;
  if (comment[0]) WHCopyText(item->name, comment);
  // A theme's icon name is no file: the icon is chosen by the new target instead.
  if (icon[0] && IsLoadableIcon(icon)) SetIcon(item, icon, index);
  return 1;
}

}  // namespace

int RAPResolveShortcut(CRItem* item) {
  if (!item) return 0;
  const std::string target = item->target;
  if (EndsWith(target, ".lnk")) return 0;  // a Windows link: nothing here can follow it
  if (EndsWith(target, ".desktop")) return FollowDesktopEntry(item, target);
  // A symbolic link stays as the user made it: the launch follows it to whatever it points at then
  // (an alternative such as x-terminal-emulator, a versioned program, a folder that moves).
  return 1;
}

int RAPFindIconForTarget(CRItem* item) {
  if (!item || item->pictureFile[0] || !item->target[0]) return 0;
  const std::string target = item->target;
  const std::string ending = EndingOf(target);
  if (ending == ".exe" || ending == ".cpl" || ending == ".ico") return SetIcon(item, target, "0");
  if (ending == ".bmp") return SetIcon(item, target, "");
  const std::string native = target.empty() ? std::string() : platform::sys::NativePath(target);
  std::error_code ec;
  if (!native.empty() && fs::is_directory(native, ec)) return SetOwnIcon(item, "folder");
  if (IsDriveName(target)) return SetOwnIcon(item, "drive");
  if (IsAddress(target)) return SetOwnIcon(item, "web");
  if (!native.empty() && IsRunnable(native)) return SetOwnIcon(item, "program");  // programs carry no icon here
  if (ending.empty()) return SetOwnIcon(item, kDefaultKind);
  char icon[RU_MAX_PATH + 1] = "", index[RU_MAX_PATH + 1] = "";
  if (RSFindIconForEnding(ending.c_str(), icon, index)) {
    if (IsLoadableIcon(icon)) return SetIcon(item, icon, index);
    return SetOwnIcon(item, KindOfIconName(icon));
  }
  char program[RU_MAX_PATH + 1], command[RU_MAX_PATH + 1];
  if (RSResolveAssociation(ending.c_str(), program, command)) return SetOwnIcon(item, "program");
  // A kind that neither the desktop nor a converter knows: a file's own default icon, never the
  // fail-safe texture.
  return SetOwnIcon(item, kDefaultKind);
}
