#include "platform/sys/desktop.h"

#include <gio/gio.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/sys/folders.h"

namespace platform::sys {
namespace {

// The names of our own folders in $XDG_DATA_HOME/talvo3d; nullptr for a folder of another kind.
const char* OwnFolderName(ShellFolder folder) {
  switch (folder) {
    case ShellFolder::Recent: return "Recent";
    case ShellFolder::SendTo: return "SendTo";
    case ShellFolder::ScreenSavers: return "savers";
    case ShellFolder::WorldData: return "worlddata";
    case ShellFolder::Logs: return "logs";
    case ShellFolder::Presentation: return "lumbrixview";
    case ShellFolder::Wallpaper: return "wallpaper";
    case ShellFolder::Films: return "films";
    default: return nullptr;
  }
}

// Whether GLib's folders are the user's. GLib takes $HOME and $XDG_CONFIG_HOME as they stand: an
// empty or relative one gives it folders under the current one, and user-dirs.dirs read from there.
bool GLibHasTheUsersFolders() {
  return g_get_home_dir() == InUserHome("") && g_get_user_config_dir() == UserConfigFolder();
}

std::string OwnFolder(ShellFolder kind) {
  // The data folder itself may not exist yet on a new account: made as the XDG rules ask, 0700.
  std::string base = UserDataFolder();
  for (size_t slash = base.find('/', 1); slash != std::string::npos; slash = base.find('/', slash + 1))
    mkdir(base.substr(0, slash).c_str(), 0700);
  mkdir(base.c_str(), 0700);
  base += "/talvo3d";
  mkdir(base.c_str(), 0700);
  const std::string folder = OwnFolderPlace(kind);
  mkdir(folder.c_str(), 0700);
  return folder;
}

// Makes folder when it is missing, private to the user, as our own folders are made; whether it is
// then a folder the user can write. Only the folder itself is made: a missing folder above it (a
// drive not mounted, a tree moved away) is not the user's to remake, and our own stands in.
bool MakeUsableFolder(const std::string& folder) {
  mkdir(folder.c_str(), 0700);
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

// The folder the user's user-dirs.dirs names for this kind, as it says now; nullptr where it names
// none, or GLib would read another home's.
const char* NamedUserDir(GUserDirectory kind) {
  if (!GLibHasTheUsersFolders()) return nullptr;
  g_reload_user_special_dirs_cache();
  return g_get_user_special_dir(kind);
}

// The folder user-dirs.dirs names for this kind, made when it is missing (a new account, a folder
// renamed or removed): files the user makes are written there at once. fallback() when none is
// named or it cannot be made.
template <typename Fallback>
std::string UserSpecialFolder(GUserDirectory kind, Fallback fallback) {
  const char* dir = NamedUserDir(kind);
  return dir && *dir && MakeUsableFolder(dir) ? std::string(dir) : fallback();
}

// The content type that files with this ending have, or "" when the desktop does not know it.
std::string TypeForEnding(std::string_view ending) {
  if (ending.empty()) return {};
  std::string name = "file" + std::string(ending[0] == '.' ? "" : ".") + std::string(ending);
  gboolean uncertain = FALSE;
  char* type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
  std::string result = type && !uncertain ? type : "";
  g_free(type);
  return result;
}

// An icon as a file's path, or the first name of a themed icon; false for any other kind.
bool IconText(GIcon* gicon, std::string& icon) {
  if (G_IS_FILE_ICON(gicon)) {
    char* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(gicon)));
    const bool ok = path != nullptr;
    if (ok) icon = path;
    g_free(path);
    return ok;
  }
  if (G_IS_THEMED_ICON(gicon)) {
    const char* const* names = g_themed_icon_get_names(G_THEMED_ICON(gicon));
    if (!names || !names[0]) return false;
    icon = names[0];
    return true;
  }
  return false;
}

}  // namespace

std::string ErrorLogPath() {
  const std::string logs = ShellFolderPath(ShellFolder::Logs);
  return logs.empty() ? logs : logs + "/" + kErrorLogName;
}

std::string OwnFolderPlace(ShellFolder folder) {
  const char* name = OwnFolderName(folder);
  return name ? UserDataFolder() + "/talvo3d/" + name : std::string();
}

std::string ShellFolderPath(ShellFolder folder) {
  switch (folder) {
    case ShellFolder::Desktop: {
      const char* dir = NamedUserDir(G_USER_DIRECTORY_DESKTOP);
      return dir ? dir : InUserHome("Desktop");
    }
    case ShellFolder::Startup:
      return UserConfigFolder() + "/autostart";
    case ShellFolder::CommonStartMenu: {
      const char* const* dirs = g_get_system_data_dirs();
      if (!dirs || !dirs[0]) return {};
      std::string first = dirs[0];
      while (!first.empty() && first.back() == '/') first.pop_back();
      return first + "/applications";
    }
    case ShellFolder::Recent:
    case ShellFolder::SendTo:
    case ShellFolder::ScreenSavers:
    case ShellFolder::WorldData:
    case ShellFolder::Logs:
    case ShellFolder::Presentation:
    case ShellFolder::Wallpaper: return OwnFolder(folder);
    case ShellFolder::Films:
      return UserSpecialFolder(G_USER_DIRECTORY_VIDEOS, [] { return OwnFolder(ShellFolder::Films); });
    case ShellFolder::Documents:
      return UserSpecialFolder(G_USER_DIRECTORY_DOCUMENTS, [] { return InUserHome(""); });
  }
  return {};
}

bool AssociationForEnding(std::string_view ending, Association& out) {
  std::string type = TypeForEnding(ending);
  if (type.empty()) return false;
  GAppInfo* app = g_app_info_get_default_for_type(type.c_str(), FALSE);
  if (!app) return false;
  const char* exe = g_app_info_get_executable(app);
  const char* command = g_app_info_get_commandline(app);
  char* found = exe ? g_find_program_in_path(exe) : nullptr;
  out.program = found ? found : (exe ? exe : "");
  out.command = command ? command : out.program;
  out.icon.clear();
  if (GIcon* icon = g_app_info_get_icon(app)) IconText(icon, out.icon);  // owned by the app
  g_free(found);
  g_object_unref(app);
  return !out.program.empty();
}

bool IconForContentType(std::string_view type, std::string& icon) {
  std::string t(type);
  if (t.empty()) return false;
  GIcon* gicon = g_content_type_get_icon(t.c_str());
  if (!gicon) return false;
  const bool ok = IconText(gicon, icon);
  g_object_unref(gicon);
  return ok;
}

bool IconForEnding(std::string_view ending, std::string& icon) {
  std::string type = TypeForEnding(ending);
  return !type.empty() && IconForContentType(type, icon);
}

DesktopKind DesktopKindOf(std::string_view currentDesktop) {
  static constexpr struct {
    const char* name;
    DesktopKind kind;
  } kKnown[] = {{"gnome", DesktopKind::Gnome},       {"unity", DesktopKind::Gnome},
                {"ubuntu", DesktopKind::Gnome},      {"gnome-classic", DesktopKind::Gnome},
                {"kde", DesktopKind::Plasma},        {"plasma", DesktopKind::Plasma},
                {"xfce", DesktopKind::Xfce},         {"mate", DesktopKind::Mate},
                {"x-cinnamon", DesktopKind::Cinnamon}, {"cinnamon", DesktopKind::Cinnamon}};
  size_t start = 0;
  while (start <= currentDesktop.size()) {
    size_t end = currentDesktop.find(':', start);
    if (end == std::string_view::npos) end = currentDesktop.size();
    const std::string_view name = currentDesktop.substr(start, end - start);
    for (const auto& known : kKnown)
      if (std::strlen(known.name) == name.size() && g_ascii_strncasecmp(name.data(), known.name, name.size()) == 0)
        return known.kind;
    start = end + 1;
  }
  return DesktopKind::Other;
}

DesktopKind RunningDesktop() {
  for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
    const char* value = g_getenv(variable);
    if (value && *value) return DesktopKindOf(value);
  }
  return DesktopKind::Other;
}

namespace {

// Sets the string keys of a GSettings schema that holds the wallpaper, those the schema has; false
// when the schema is not installed or no key could be set.
bool SetWallpaperSetting(const char* schemaId, std::initializer_list<const char*> keys, const std::string& value) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
  if (!schema) return false;
  bool ok = false;
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  for (const char* key : keys)
    if (g_settings_schema_has_key(schema, key)) ok = g_settings_set_string(settings, key, value.c_str()) || ok;
  g_settings_sync();
  g_object_unref(settings);
  g_settings_schema_unref(schema);
  return ok;
}

bool SetUriSetting(const char* schemaId, const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  const bool ok = uri && SetWallpaperSetting(schemaId, {"picture-uri", "picture-uri-dark"}, uri);
  g_free(uri);
  return ok;
}

// Runs a program of the desktop found along PATH with args and waits for it: true when it ended
// with 0; its standard output in out when asked.
bool RunDesktopTool(std::vector<std::string> args, std::string* out = nullptr) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gchar* output = nullptr;
  gint status = 0;
  const GSpawnFlags flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL |
                                                     (out ? 0 : G_SPAWN_STDOUT_TO_DEV_NULL));
  const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, out ? &output : nullptr,
                                nullptr, &status, nullptr);
  if (out) *out = output ? output : "";
  g_free(output);
  return ran && g_spawn_check_wait_status(status, nullptr);
}

// Xfce keeps one picture per monitor and workspace: each "last-image" property is set; a desktop
// that has none yet gets the first monitor's first workspace.
bool SetXfceWallpaper(const std::string& path) {
  constexpr const char* kChannel = "xfce4-desktop";
  std::string listed;
  if (!RunDesktopTool({"xfconf-query", "-c", kChannel, "-l"}, &listed)) return false;
  bool any = false, ok = true;
  for (size_t start = 0; start < listed.size();) {
    size_t end = listed.find('\n', start);
    if (end == std::string::npos) end = listed.size();
    const std::string property = listed.substr(start, end - start);
    if (property.starts_with("/backdrop/") && property.ends_with("/last-image")) {
      any = true;
      ok = RunDesktopTool({"xfconf-query", "-c", kChannel, "-p", property, "-s", path}) && ok;
    }
    start = end + 1;
  }
  if (!any)
    ok = RunDesktopTool({"xfconf-query", "-c", kChannel, "-p", "/backdrop/screen0/monitor0/workspace0/last-image",
                         "-n", "-t", "string", "-s", path});
  return ok;
}

}  // namespace

bool SetDesktopWallpaper(const std::string& path) {
  if (path.empty()) return false;
  switch (RunningDesktop()) {
    case DesktopKind::Plasma: return RunDesktopTool({"plasma-apply-wallpaperimage", path});
    case DesktopKind::Xfce: return SetXfceWallpaper(path);
    case DesktopKind::Mate: return SetWallpaperSetting("org.mate.background", {"picture-filename"}, path);
    case DesktopKind::Cinnamon: return SetUriSetting("org.cinnamon.desktop.background", path);
    case DesktopKind::Gnome:
    case DesktopKind::Other: break;
  }
  return SetUriSetting("org.gnome.desktop.background", path);
}

std::string UserName() { return UserNameOf(getuid()); }

std::string UserNameOf(uid_t user) {
  struct passwd pw;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(user, &pw, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
  return {};
}

std::string UserNameOrNumber(uid_t user) {
  const std::string name = UserNameOf(user);
  return name.empty() ? std::to_string(user) : name;
}

std::string GroupNameOrNumber(gid_t group) {
  struct group entry;
  struct group* found = nullptr;
  std::vector<char> buffer(16384);
  constexpr size_t kMaxBuffer = 1 << 24;  // a group may list many members
  while (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < kMaxBuffer)
    buffer.resize(buffer.size() * 2);
  return found && found->gr_name && *found->gr_name ? std::string(found->gr_name) : std::to_string(group);
}

bool SystemVersion(int& major, int& minor, int& build, std::string& text) {
  struct utsname u;
  if (uname(&u) != 0) return false;
  major = minor = build = 0;
  std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
  text = u.version;
  return true;
}

}  // namespace platform::sys
