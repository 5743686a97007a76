// Settings: text values under keys of the settings store, the per-user settings with their typed
// accessors, key operations, and the menu base. While a menu base is set (the presentation player
// runs from its disc), every setting lives in the presentation player's own settings file, and the
// product's own keys are redirected to the presentation player's key there.
#pragma once

#include <string>

// The roots of the settings tree.
enum RUHKEY {
  HKEY_CLASSES_ROOT,
  HKEY_CURRENT_CONFIG,
  HKEY_CURRENT_USER,
  HKEY_LOCAL_MACHINE,
  HKEY_USERS,
  HKEY_PERFORMANCE_DATA,
  HKEY_DYN_DATA
};

#define RU_REG_USER_KEY "Software\\talvo3d\\Talvo\\CurrentVersion"
#define RU_REG_USER_SETTINGS_KEY "Software\\talvo3d\\Talvo\\Settings"
#define RU_REG_MACHINE_KEY "SOFTWARE\\talvo3d\\TALVO\\CurrentVersion"
#define RU_REG_MENU_KEY "SOFTWARE\\talvo3d\\lumbrixview\\CurrentVersion"

// One text value; out holds RU_MAX_PATH + 1 characters. Errors: 8011 key not readable, 8009 value
// missing or too long, 8010 not text. Writes create the key; errors 8007 key, 8008 value.
int RUGetRegText(RUHKEY root, const char* key, const char* name, char* out);
// The same, whole however long it is: for a path the user set, which a path on this system may
// need longer than RU_MAX_PATH. Errors as RUGetRegText's, 8009 only for a missing value.
int RUGetRegText(RUHKEY root, const char* key, const char* name, std::string* out);
int RUSetRegText(RUHKEY root, const char* key, const char* name, const char* text);
// One number, kept as decimal text. The getter returns 0 and leaves *value alone when the value is
// missing or not a number; the setter writes "%d".
int RUGetRegNumber(RUHKEY root, const char* key, const char* name, int* value);
int RUSetRegNumber(RUHKEY root, const char* key, const char* name, int value);

// Per-user settings. Getters return 0 and leave *value alone when the value is missing or not a
// number; setters write the number as decimal text. No defaults are written.
int RUGetRegHintNumber(unsigned int* value);
int RUSetRegHintNumber(unsigned int value);
int RUGetRegMainTimer(unsigned int* value);
int RUSetRegMainTimer(unsigned int value);
int RUGetRegTravelDistance(unsigned int* value);
int RUSetRegTravelDistance(unsigned int value);
int RUGetRegJoystickActive(unsigned int* value);
int RUSetRegJoystickActive(unsigned int value);
int RUGetRegTitleTips(unsigned int* value);
int RUSetRegTitleTips(unsigned int value);
int RUGetRegUseHardware(unsigned int* value);
int RUSetRegUseHardware(unsigned int value);
int RUGetRegAutosave(unsigned int* value);
int RUSetRegAutosave(unsigned int value);
int RUGetRegDisablePlugins(unsigned int* value);
int RUSetRegDisablePlugins(unsigned int value);
int RUGetRegAutoWallPaper(unsigned int* value);
int RUSetRegAutoWallPaper(unsigned int value);
int RUGetRegBackgroundRunning(unsigned int* value);
int RUSetRegBackgroundRunning(unsigned int value);
int RUGetRegDisableDisplayChange(unsigned int* value);
int RUSetRegDisableDisplayChange(unsigned int value);
int RUGetRegAnimationClickDelay(unsigned int* value);
int RUSetRegAnimationClickDelay(unsigned int value);
int RUGetRegResolution(int* value);
int RUSetRegResolution(int value);
int RUGetRegSkyResolution(int* value);
int RUSetRegSkyResolution(int value);
int RUGetRegShimmer(int* value);
int RUSetRegShimmer(int value);
int RUGetRegRenderHeight(int* value);
int RUSetRegRenderHeight(int value);
int RUGetRegRenderWidth(int* value);
int RUSetRegRenderWidth(int value);
int RUGetRegGraphics(char* out);  // "GLibrary": "DirectX" or "OpenGL"
int RUSetRegGraphics(const char* library);
// "GLibrary" as the desktop takes it: the user's choice, else the install's machine-wide default
// for users who never chose; 0 when neither is stored.
int RUGetRegGraphicsInEffect(char* out);
int RUGetRegSharedMemory(char* out);  // name of the channel's shared-memory block
int RUSetRegSharedMemory(const char* name);
// Machine-wide.
int RUGetRegBuildNumber(unsigned int* value);
int RUSetRegBuildNumber(unsigned int value);

// Key operations on paths that begin with a root name ("HKEY_CURRENT_USER\Software\..."). None of
// them is redirected.
int RURegDeleteKey(const char* path);  // the key and everything below it
int RURegDeleteFirstSubSubKey(RUHKEY root, const char* key);
int RUIsRegKeyReadable(const char* path);
int RUIsRegKeyReadable(RUHKEY root, const char* key);

// Menu base and the temporary folder that goes with it (process-wide).
int RMUSetMenuBase(const char* base);  // empty: no menu base
int RMUGetMenuBase(char* out);         // 0 while none is set
int RUSetMenuTempDir(const char* folder);
int RUGetMenuTempDir(char* out);       // 0 while empty
