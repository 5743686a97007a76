// The user's and the machine's folders, starting programs, documents and web addresses, the
// system's version and two probes of what the user may change. Window arguments name the owner
// of any dialog the desktop shows (nullptr: none).
#pragma once

#include <string>
#include <vector>

#include "corekit/limits.h"

// Folder lookups: the settings store's "Shell Folders" values first, then the desktop's own
// folder. Each answer is kept for the life of the process. 0 when no source gives one.
int RUGetCommonStartMenuDir(void* owner, char* out);
int RUGetUserStartupMenuDir(void* owner, char* out);
int RUGetWinUserDesktopDir(void* owner, char* out);
int RUGetWinUserRecentDir(void* owner, char* out);
int RUGetWinUserSendToDir(void* owner, char* out);

// A path in the form the desktop's item functions take; freed with RUFreeItemList.
struct RUItemList {
  char path[RU_MAX_PATH + 1];
};
int RUPath2ItemList(const char* path, RUItemList** list);  // 0 when the path does not exist
int RUFreeItemList(RUItemList* list);

// Family (1), major, minor and build numbers of the running system and its build text (up to 127
// characters).
int RUCheckForNT(int* family, int* major, int* minor, int* build, char* text);

int RUHasRegistryWritePerms();            // may the user write machine-wide settings?
int RUHasStartMenuWritePerms(void* owner);  // may the user add to the machine's menu?

// The folder the user's screen savers are installed in ($XDG_DATA_HOME/talvo3d/savers), and the
// savers in it by name.
int RUGetScreenSaverDirectory(char* out);
int RUSetScreenSaver(const char* path);     // links the program in, replacing one of its name
int RUIsScreenSaver(const char* nameOrPath);
int RUDeleteScreenSaver(const char* nameOrPath);

// Carries out verb ("open"; nullptr or "" mean the same) on file: a program starts with the
// parameters as its arguments in folder; a document, folder or web address opens with the
// desktop's default application. Never waits. Sets the last error to 5, or on failure to the id of
// the reason: 106 not found, 109 folder not found, 107 no application for it, 101 its application
// cannot start, 100 access denied, 108 out of memory, 80 any other.
// The parameters are split into arguments at blanks, double quotes grouping (nothing else is
// interpreted); on failure the comment names the file.
int RURawRunSysCmd(void* owner, const char* verb, const char* file, const char* parameters, const char* folder);
// The same with the program's arguments as they stand, one element each.
int RURunSysCmdArgs(void* owner, const char* verb, const char* file, const std::vector<std::string>& args,
                    const char* folder);
int RULaunchTALVOTargetURL(void* owner, const char* target);
int RULaunchTALVOWebSite(void* owner);
int RULaunchTALVOWebSiteLatest(void* owner);
int RUEmailTALVOSupport(void* owner);
