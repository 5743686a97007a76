// The stream plug-in host. CRPlugin binds one stream plug-in (a "_rsi.dll" of the install folder's
// "plugins") and forwards calls to it; CRPluginList keeps, per process, every plug-in loaded for a
// surface, keyed by the surface description it was loaded for, so that all surfaces naming the
// same plug-in share one loaded copy.
//
// A plug-in is always loaded from the plugins folder by its file name: the folders of the name it
// is given (a world's path) are ignored. Every failure is reported by the result alone.
#pragma once

#include <string>

#include "corekit/d3dtypes.h"
#include "corekit/streamcontract.h"

class CRCompText;
class CRGenList;

enum { RU_MAX_PLUGINNAME = 263 };

class CRPlugin {
 public:
  CRPlugin() {}
  ~CRPlugin();
  CRPlugin(const CRPlugin&) = delete;
  CRPlugin& operator=(const CRPlugin&) = delete;

  int PUInitialise();
  int PUSetDllName(const char* name);
  int PUGetDllName(char* out) const;  // out holds RU_MAX_PATH + 1
  // 0 for an empty name or one that does not end in "_rsi.dll"; else loads and binds all 23.
  int PULoadDLL();
  int PUUnLoadDLL();
  int PUTerminate();  // unloads; returns 0
  // The file the plug-in was loaded from (what RSIInitialise wants as its own path); 0 when none.
  int PUGetLoadedPath(char* out) const;

  // Forwarded to the plug-in; 0 while nothing is loaded.
  int PU_RSIInitialise(const char* dllPath);
  int PU_RSITerminate();
  int PU_RSIRefreshConfig();
  int PU_RSIGetRSIVersion(char* version) const;
  int PU_RSIGetDescription(char* description) const;
  int PU_RSIIsChannelSetupAvailable() const;
  int PU_RSIDisplayChannelSetup();
  int PU_RSIGetFirstChannel(int* channel, char* name);
  int PU_RSIGetNextChannel(int* channel, char* name);
  int PU_RSISetResolution(int channel, int width, int height);
  int PU_RSIGetResolution(int channel, int* width, int* height) const;
  int PU_RSISetColorDepth(int bitsPerPixel);
  int PU_RSIGetColorDepth(int* bitsPerPixel) const;
  int PU_RSIGetFirstConfigFileName(char* file, char* copyName);
  int PU_RSIGetNextConfigFileName(char* file, char* copyName);
  int PU_RSIIsFrameAvailable(int channel) const;
  int PU_RSIAdvanceByOneFrame(int channel);
  int PU_RSIGetFrame(int channel, D3DRMIMAGE* image) const;
  int PU_RSIIsCommandSetupAvailable() const;
  int PU_RSIDisplayCommandSetup();
  int PU_RSIGetFirstCommand(int channel, int* command, char* name);
  int PU_RSIGetNextCommand(int channel, int* command, char* name);
  int PU_RSIDoCommand(int channel, int command);

 private:
  void ClearEntries();

  char dllName[RU_MAX_PLUGINNAME + 1] = "";
  void* module = nullptr;
  RSIOperationTable entries{};  // bound operations in ordinal order; all null until loaded
  std::string loadedPath;
};

class CRPluginList {
 public:
  CRPluginList() {}
  ~CRPluginList();
  CRPluginList(const CRPluginList&) = delete;
  CRPluginList& operator=(const CRPluginList&) = delete;

  int PLInitialise();
  int PLTerminate();  // deletes every plug-in (unloading it) and every key; returns 0
  int PLRemoveAllObjectsFromList();  // 1 when the list was empty, else 0
  int PLSetListState(int state);     // 1 allowed, 0 disabled; returns 0
  int PLIsDisabled() const;
  // The list takes over both the key and the plug-in; 0 when it is missing or disabled.
  int PLAddPlugin(CRCompText* key, CRPlugin* plugin);
  int PLFindPlugin(CRCompText* description, CRPlugin** plugin);

 private:
  int state = 0;
  CRGenList* list = nullptr;
};

// The folder every plug-in is loaded from: the install folder's "plugins", without a trailing
// separator. A chooser offers plug-ins from here only.
std::string RUGetPluginFolder();

// The process-wide list, created on first use; 0 when it cannot be created.
int RUGetPluginList(CRPluginList** list);
// Terminates and deletes the process-wide list; 1.
int RUDropPluginList();
// Finds the plug-in of a surface description in the list, or loads, checks and lists it. *list is
// filled with the process-wide list when null. *callerOwns is 0 only when the list took over the
// description (a newly loaded plug-in); the caller must not touch the description again then.
// The plug-in handed out always belongs to the list.
int RUFindOrLoadPlugin(CRPluginList** list, CRCompText* description, CRPlugin** plugin,
                       int* callerOwns);
