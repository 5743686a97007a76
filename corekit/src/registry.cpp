/*
 * Reads and writes settings in a store addressed by root, key and value name. The named number
 * settings pass through small user-key helpers to the number functions, which convert to and from
 * decimal text and end in the text functions. Those swap in the menu key when a menu base is set,
 * call the platform store and record an error when it fails. Key deletion and existence checks go
 * to the store directly, without that swap. The menu base and temporary folder are module state
 * that stays until set again.
 */
#include "corekit/registry.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "corekit/errorids.h"
#include "corekit/errors.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "platform/sys/settings.h"
#include "textcopy.h"

using platform::sys::SettingsRoot;
using platform::sys::SettingsStatus;

namespace {

char g_menuBase[RU_MAX_PATH + 1] = "";  // empty: no menu base
char g_menuTempDir[RU_MAX_PATH + 1] = "";

SettingsRoot ToRoot(RUHKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return SettingsRoot::ClassesRoot;
    case HKEY_CURRENT_CONFIG: return SettingsRoot::CurrentConfig;
    case HKEY_CURRENT_USER: return SettingsRoot::CurrentUser;
    case HKEY_LOCAL_MACHINE: return SettingsRoot::LocalMachine;
    case HKEY_USERS: return SettingsRoot::Users;
    case HKEY_PERFORMANCE_DATA: return SettingsRoot::PerformanceData;
    case HKEY_DYN_DATA: return SettingsRoot::DynData;
  }
  return SettingsRoot::CurrentUser;
}

// While a menu base is set, the product's own keys lead to the presentation player's key.
const char* Redirect(const char* key) {
  if (g_menuBase[0] && (strcasecmp(key, RU_REG_USER_KEY) == 0 || strcasecmp(key, RU_REG_USER_SETTINGS_KEY) == 0))
    return RU_REG_MENU_KEY;
  return key;
}

// Splits "HKEY_...\sub\key" into its root and the sub-key path after one separator character.
bool SplitRootPath(const char* path, RUHKEY* root, const char** sub) {
  static const struct {
    const char* name;
    RUHKEY root;
  } kRoots[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
                {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                {"HKEY_USERS", HKEY_USERS},                 {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
                {"HKEY_DYN_DATA", HKEY_DYN_DATA}};
  if (!path) return false;
  for (const auto& r : kRoots) {
    size_t len = std::strlen(r.name);
    // HKEY_USERS\abc gives the users root and abc; HKEY_USERS alone gives an empty sub-key. None
    // of the names is the beginning of another, so the table order does not matter. The sub-key
    // pointer leads into path and lives only as long as it does.
    if (std::strncmp(path, r.name, len) == 0) {
      *root = r.root;
      *sub = path[len] ? path + len + 1 : path + len;
      return true;
    }
  }
  return false;
}

int GetUserText(const char* name, char* out) { return RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, out); }

int GetUser(const char* name, int* value) { return RUGetRegNumber(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, value); }
int SetUser(const char* name, int value) { return RUSetRegNumber(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, value); }

// Unsigned settings are written with "%d" as well and read back bit for bit.
int GetUser(const char* name, unsigned int* value) {
  // Goes through a local int so that *value keeps its content when the read fails. With 32-bit
  // ints, 3000000000 is stored as -1294967296 and the cast turns that back into 3000000000.
  int v = 0;
  if (!GetUser(name, &v)) return 0;
  *value = static_cast<unsigned int>(v);
  return 1;
}
int SetUser(const char* name, unsigned int value) { return SetUser(name, static_cast<int>(value)); }

}  // namespace

// Null arguments return 0 without recording an error; a failing store records one that tells a
// wrong type, a missing value and an unreadable key apart. The output is written only on success.
int RUGetRegText(RUHKEY root, const char* key, const char* name, std::string* out) {
  if (!key || !name || !out) return 0;
  std::string text;
  switch (platform::sys::ReadSettingText(ToRoot(root), Redirect(key), name, text)) {
    case SettingsStatus::Ok: break;
    case SettingsStatus::WrongType: RUSetError(corekit::kErrSettingsNotText); return 0;
    case SettingsStatus::NoValue: RUSetError(corekit::kErrSettingsValue); return 0;
    default: RUSetError(corekit::kErrSettingsKeyRead); return 0;
  }
  text.resize(std::strlen(text.c_str()));  // a text value ends at its first NUL
  *out = std::move(text);
  return 1;
}

int RUGetRegText(RUHKEY root, const char* key, const char* name, char* out) {
  std::string text;
  if (!out || !RUGetRegText(root, key, name, &text)) return 0;
  // Text of exactly RU_MAX_PATH characters still fits, since out must have room for one more
  // character, the terminator. Longer text is refused rather than cut, so a caller never gets a
  // partial value.
  if (text.size() > RU_MAX_PATH) {
    RUSetError(corekit::kErrSettingsValue);
    return 0;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 1;
}

int RUSetRegText(RUHKEY root, const char* key, const char* name, const char* text) {
  if (!key || !name || !text) return 0;
  switch (platform::sys::WriteSettingText(ToRoot(root), Redirect(key), name, text)) {
    case SettingsStatus::Ok: return 1;
    case SettingsStatus::NoStore: RUSetError(corekit::kErrSettingsKeyWrite); return 0;
    default: RUSetError(corekit::kErrSettingsValueWrite); return 0;
  }
}

int RUGetRegNumber(RUHKEY root, const char* key, const char* name, int* value) {
  char text[RU_MAX_PATH + 1];
  int number = 0;
  if (!value || !RUGetRegText(root, key, name, text) || !RUSafeATOI(text, &number)) return 0;
  *value = number;
  return 1;
}

int RUSetRegNumber(RUHKEY root, const char* key, const char* name, int value) {
  // The longest 32-bit number, -2147483648, needs 11 characters and a terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return RUSetRegText(root, key, name, text);
}

// The pairs from here on differ only in the value name and the signedness. A getter leaves *v
// alone when it returns 0, so a caller can load a default first. The quoted names are what the
// store holds; changing one loses the link to settings already saved.
int RUGetRegHintNumber(unsigned int* v) { return GetUser("HintNumber", v); }
int RUSetRegHintNumber(unsigned int v) { return SetUser("HintNumber", v); }
int RUGetRegMainTimer(unsigned int* v) { return GetUser("MainTimer", v); }
int RUSetRegMainTimer(unsigned int v) { return SetUser("MainTimer", v); }
int RUGetRegTravelDistance(unsigned int* v) { return GetUser("TravelDistance", v); }
int RUSetRegTravelDistance(unsigned int v) { return SetUser("TravelDistance", v); }
int RUGetRegJoystickActive(unsigned int* v) { return GetUser("JoystickActive", v); }
int RUSetRegJoystickActive(unsigned int v) { return SetUser("JoystickActive", v); }
int RUGetRegTitleTips(unsigned int* v) { return GetUser("TitleTips", v); }
int RUSetRegTitleTips(unsigned int v) { return SetUser("TitleTips", v); }
int RUGetRegUseHardware(unsigned int* v) { return GetUser("TryHardware", v); }
int RUSetRegUseHardware(unsigned int v) { return SetUser("TryHardware", v); }
int RUGetRegAutosave(unsigned int* v) { return GetUser("Autosave", v); }
int RUSetRegAutosave(unsigned int v) { return SetUser("Autosave", v); }
int RUGetRegDisablePlugins(unsigned int* v) { return GetUser("DisablePlugins", v); }
int RUSetRegDisablePlugins(unsigned int v) { return SetUser("DisablePlugins", v); }
int RUGetRegAutoWallPaper(unsigned int* v) { return GetUser("AutoWallPaper", v); }
int RUSetRegAutoWallPaper(unsigned int v) { return SetUser("AutoWallPaper", v); }
int RUGetRegBackgroundRunning(unsigned int* v) { return GetUser("Background", v); }
int RUSetRegBackgroundRunning(unsigned int v) { return SetUser("Background", v); }
int RUGetRegDisableDisplayChange(unsigned int* v) { return GetUser("DisableDisplayChange", v); }
int RUSetRegDisableDisplayChange(unsigned int v) { return SetUser("DisableDisplayChange", v); }
int RUGetRegAnimationClickDelay(unsigned int* v) { return GetUser("AnimationDelay", v); }
int RUSetRegAnimationClickDelay(unsigned int v) { return SetUser("AnimationDelay", v); }
int RUGetRegResolution(int* v) { return GetUser("Resolution", v); }
int RUSetRegResolution(int v) { return SetUser("Resolution", v); }
int RUGetRegSkyResolution(int* v) { return GetUser("SkyResolution", v); }
int RUSetRegSkyResolution(int v) { return SetUser("SkyResolution", v); }
int RUGetRegShimmer(int* v) { return GetUser("Shimmer", v); }
int RUSetRegShimmer(int v) { return SetUser("Shimmer", v); }
int RUGetRegRenderHeight(int* v) { return GetUser("RenderHeight", v); }
int RUSetRegRenderHeight(int v) { return SetUser("RenderHeight", v); }
int RUGetRegRenderWidth(int* v) { return GetUser("RenderWidth", v); }
int RUSetRegRenderWidth(int v) { return SetUser("RenderWidth", v); }

int RUGetRegGraphics(char* out) { return GetUserText("GLibrary", out); }
int RUSetRegGraphics(const char* library) { return RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "GLibrary", library); }
int RUGetRegGraphicsInEffect(char* out) {
  // The machine's value is read only when the user's cannot be. The conditional applies to the
  // whole || expression, so either source gives 1.
  return RUGetRegGraphics(out) || RUGetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", out) ? 1 : 0;
}
int RUGetRegSharedMemory(char* out) { return GetUserText("SharedMemory", out); }
int RUSetRegSharedMemory(const char* name) {
  return RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "SharedMemory", name);
}

int RUGetRegBuildNumber(unsigned int* value) {
  int v = 0;
  if (!RUGetRegNumber(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "BuildNumber", &v)) return 0;
  *value = static_cast<unsigned int>(v);
  return 1;
}
int RUSetRegBuildNumber(unsigned int value) {
  return RUSetRegNumber(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "BuildNumber", static_cast<int>(value));
}

int RURegDeleteKey(const char* path) {
  RUHKEY root;
  const char* sub = nullptr;
  // A bare root, with or without a closing separator, leaves sub empty and is refused, so a whole
  // root cannot be deleted here.
  if (!SplitRootPath(path, &root, &sub) || !*sub) return 0;
  return platform::sys::DeleteSettingsKey(ToRoot(root), sub) == SettingsStatus::Ok ? 1 : 0;
}

// Deletes one sub-key per call, the first in the store's listing. 0 means either that none is left
// or that the deletion failed, so a loop until 0 ends in both cases.
int RURegDeleteFirstSubSubKey(RUHKEY root, const char* key) {
  if (!key) return 0;
  std::vector<std::string> subs = platform::sys::SettingsSubKeys(ToRoot(root), key);
  if (subs.empty()) return 0;
  // For key A with first sub-key B this gives A\B; an empty key stands for the root and gives
  // plain B, without a leading separator.
  std::string first = std::string(key) + (*key ? "\\" : "") + subs.front();
  return platform::sys::DeleteSettingsKey(ToRoot(root), first) == SettingsStatus::Ok ? 1 : 0;
}

int RUIsRegKeyReadable(const char* path) {
  RUHKEY root;
  const char* sub = nullptr;
  if (!SplitRootPath(path, &root, &sub)) return 0;
  return RUIsRegKeyReadable(root, sub);
}

int RUIsRegKeyReadable(RUHKEY root, const char* key) {
  if (!key) return 0;
  if (!*key) return 1;  // a root is always there
  return platform::sys::SettingsKeyExists(ToRoot(root), key) ? 1 : 0;
}

// Null or empty text clears the base. The platform store is switched in the same call, so its
// presentation mode and the redirection in this code stay in step; set g_menuBase only through
// here.
int RMUSetMenuBase(const char* base) {
  corekit::CopyBounded(g_menuBase, base ? base : "", RU_MAX_PATH);
  platform::sys::UsePresentationSettings(g_menuBase[0] != '\0');
  return 1;
}

int RMUGetMenuBase(char* out) {
  if (!g_menuBase[0]) return 0;
  corekit::CopyBounded(out, g_menuBase, RU_MAX_PATH);
  return 1;
}

// Independent of the menu base: setting or clearing one leaves the other as it was.
int RUSetMenuTempDir(const char* folder) {
  corekit::CopyBounded(g_menuTempDir, folder ? folder : "", RU_MAX_PATH);
  return 1;
}

int RUGetMenuTempDir(char* out) {
  if (!g_menuTempDir[0]) return 0;
  corekit::CopyBounded(out, g_menuTempDir, RU_MAX_PATH);
  return 1;
}
