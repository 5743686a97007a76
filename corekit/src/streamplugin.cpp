/*
 * Loads plug-in modules from one folder of the installation, binds their entry points and keeps
 * the working ones in a list for reuse. RUFindOrLoadPlugin ties this together: it takes the
 * process-wide list, searches it, and on a miss loads a CRPlugin, initialises it, compares its
 * version text and adds it. The list then owns both plug-in and key and deletes them when it is
 * emptied. Calls into a plug-in go through the PU_RSI methods, which return 0 while nothing is
 * loaded.
 */
#include "corekit/streamplugin.h"

#include <cstring>
#include <new>

#include "corekit/comptext.h"
#include "corekit/filetypes.h"
#include "corekit/genlist.h"
#include "corekit/texthelp.h"
#include "platform/sys/folders.h"
#include "platform/sys/modules.h"
#include "textcopy.h"

namespace {

// Made by the first successful RUGetPluginList and shared by later callers. Pointers obtained from
// it must not be used after RUDropPluginList.
CRPluginList* g_pluginList = nullptr;

// Takes ordinals 1 to 23 in order and stops at the first one the plug-in does not offer.
bool BindAll(const RSIOperationTable& from, RSIOperationTable& to) {
  int ordinal = 0;
  auto take = [&](auto RSIOperationTable::*entry) {
    ++ordinal;
    // The count is tested before the entry is read, so a shorter table is not read past its end. A
    // table with a count of 22 fails at ordinal 23, RSIDoCommand, and the whole bind fails. The
    // order of the take calls below therefore has to match the ordinals.
    if (ordinal > from.count || !(from.*entry)) return false;
    to.*entry = from.*entry;
    return true;
  };
  using T = RSIOperationTable;
  return take(&T::RSIInitialise) && take(&T::RSITerminate) && take(&T::RSIRefreshConfig) &&
         take(&T::RSIGetRSIVersion) && take(&T::RSIGetDescription) &&
         take(&T::RSIIsChannelSetupAvailable) && take(&T::RSIDisplayChannelSetup) &&
         take(&T::RSIGetFirstChannel) && take(&T::RSIGetNextChannel) &&
         take(&T::RSISetResolution) && take(&T::RSIGetResolution) &&
         take(&T::RSISetColorDepth) && take(&T::RSIGetColorDepth) &&
         take(&T::RSIGetFirstConfigFileName) && take(&T::RSIGetNextConfigFileName) &&
         take(&T::RSIIsFrameAvailable) && take(&T::RSIAdvanceByOneFrame) &&
         take(&T::RSIGetFrame) && take(&T::RSIIsCommandSetupAvailable) &&
         take(&T::RSIDisplayCommandSetup) && take(&T::RSIGetFirstCommand) &&
         take(&T::RSIGetNextCommand) && take(&T::RSIDoCommand);
}

}  // namespace

// Plug-ins are code: they come only from the installation these libraries run from, never from a
// folder that a world, a presentation disc or a setting names.
std::string RUGetPluginFolder() { return platform::sys::InstallFolder() + "/plugins"; }

// ------------------------------------------------------------------------------------- CRPlugin

CRPlugin::~CRPlugin() { PUTerminate(); }

// Null entries make the forwarding calls return 0 instead of jumping into a module that has been
// freed.
void CRPlugin::ClearEntries() { entries = RSIOperationTable{}; }

// Call this only while nothing is loaded: it forgets the module handle without freeing it.
int CRPlugin::PUInitialise() {
  dllName[0] = '\0';
  module = nullptr;
  loadedPath.clear();
  ClearEntries();
  return 1;
}

int CRPlugin::PUSetDllName(const char* name) {
  corekit::CopyBounded(dllName, name ? name : "", RU_MAX_PLUGINNAME);
  return 1;
}

int CRPlugin::PUGetDllName(char* out) const {
  corekit::CopyBounded(out, dllName, RU_MAX_PATH);
  return 1;
}

int CRPlugin::PUGetLoadedPath(char* out) const {
  // A path too long for the caller's buffer is refused, since a shortened one would name another
  // file.
  if (!module || loadedPath.size() > RU_MAX_PATH) return 0;
  corekit::CopyBounded(out, loadedPath.c_str(), RU_MAX_PATH);
  return 1;
}

int CRPlugin::PULoadDLL() {
  if (!dllName[0] || !RUFileHasEnding(dllName, "_rsi.dll")) return 0;
  // One object holds one module, so the old one goes first. If the new load then fails, the object
  // is left with nothing loaded.
  if (module) PUUnLoadDLL();
  void* loaded = platform::sys::LoadModuleFrom(RUGetPluginFolder(), dllName, nullptr);
  if (!loaded) return 0;
  auto get = reinterpret_cast<RSIGetOperationTableProc>(
      platform::sys::ModuleSymbol(loaded, RSI_TABLE_FUNCTION));
  const RSIOperationTable* table = get ? get() : nullptr;
  // BindAll writes straight into entries and may stop halfway, so a failure clears them. The
  // module member is still null at this point, so RSITerminate is not called on a plug-in that did
  // not bind.
  if (!table || !BindAll(*table, entries)) {
    platform::sys::FreeModule(loaded);
    ClearEntries();
    return 0;
  }
  module = loaded;
  loadedPath = platform::sys::ModulePath(loaded);
  return 1;
}

int CRPlugin::PUUnLoadDLL() {
  if (!module) return 1;
  const bool terminated = entries.RSITerminate != nullptr;
  // RSITerminate lies inside the module, so it has to run before FreeModule. The entries are
  // cleared afterwards because they point into the freed code.
  if (terminated) entries.RSITerminate();
  platform::sys::FreeModule(module);
  module = nullptr;
  loadedPath.clear();
  ClearEntries();
  return terminated ? 1 : 0;
}

int CRPlugin::PUTerminate() {
  if (module) PUUnLoadDLL();
  return 0;
}

// Every forwarding call checks the module first: a plug-in that failed to bind is never called.
#define RSI_FORWARD(entry, ...) return module && entries.entry ? entries.entry(__VA_ARGS__) : 0

// A result of 0 from any of these forwards can mean that no module is loaded or that the plug-in
// itself returned 0.
int CRPlugin::PU_RSIInitialise(const char* dllPath) { RSI_FORWARD(RSIInitialise, dllPath); }
int CRPlugin::PU_RSITerminate() { RSI_FORWARD(RSITerminate); }
int CRPlugin::PU_RSIRefreshConfig() { RSI_FORWARD(RSIRefreshConfig); }
int CRPlugin::PU_RSIGetRSIVersion(char* version) const { RSI_FORWARD(RSIGetRSIVersion, version); }
int CRPlugin::PU_RSIGetDescription(char* text) const { RSI_FORWARD(RSIGetDescription, text); }
int CRPlugin::PU_RSIIsChannelSetupAvailable() const { RSI_FORWARD(RSIIsChannelSetupAvailable); }
int CRPlugin::PU_RSIDisplayChannelSetup() { RSI_FORWARD(RSIDisplayChannelSetup); }
int CRPlugin::PU_RSIGetFirstChannel(int* channel, char* name) {
  RSI_FORWARD(RSIGetFirstChannel, channel, name);
}
int CRPlugin::PU_RSIGetNextChannel(int* channel, char* name) {
  RSI_FORWARD(RSIGetNextChannel, channel, name);
}
int CRPlugin::PU_RSISetResolution(int channel, int width, int height) {
  RSI_FORWARD(RSISetResolution, channel, width, height);
}
int CRPlugin::PU_RSIGetResolution(int channel, int* width, int* height) const {
  RSI_FORWARD(RSIGetResolution, channel, width, height);
}
int CRPlugin::PU_RSISetColorDepth(int bits) { RSI_FORWARD(RSISetColorDepth, bits); }
int CRPlugin::PU_RSIGetColorDepth(int* bits) const { RSI_FORWARD(RSIGetColorDepth, bits); }
int CRPlugin::PU_RSIGetFirstConfigFileName(char* file, char* copyName) {
  RSI_FORWARD(RSIGetFirstConfigFileName, file, copyName);
}
int CRPlugin::PU_RSIGetNextConfigFileName(char* file, char* copyName) {
  RSI_FORWARD(RSIGetNextConfigFileName, file, copyName);
}
int CRPlugin::PU_RSIIsFrameAvailable(int channel) const { RSI_FORWARD(RSIIsFrameAvailable, channel); }
int CRPlugin::PU_RSIAdvanceByOneFrame(int channel) { RSI_FORWARD(RSIAdvanceByOneFrame, channel); }
int CRPlugin::PU_RSIGetFrame(int channel, D3DRMIMAGE* image) const {
  RSI_FORWARD(RSIGetFrame, channel, image);
}
int CRPlugin::PU_RSIIsCommandSetupAvailable() const { RSI_FORWARD(RSIIsCommandSetupAvailable); }
int CRPlugin::PU_RSIDisplayCommandSetup() { RSI_FORWARD(RSIDisplayCommandSetup); }
int CRPlugin::PU_RSIGetFirstCommand(int channel, int* command, char* name) {
  RSI_FORWARD(RSIGetFirstCommand, channel, command, name);
}
int CRPlugin::PU_RSIGetNextCommand(int channel, int* command, char* name) {
  RSI_FORWARD(RSIGetNextCommand, channel, command, name);
}
int CRPlugin::PU_RSIDoCommand(int channel, int command) {
  RSI_FORWARD(RSIDoCommand, channel, command);
}

#undef RSI_FORWARD

// --------------------------------------------------------------------------------- CRPluginList

CRPluginList::~CRPluginList() {
  // PLTerminate sets list to null, so destroying the object after an explicit PLTerminate does
  // nothing more.
  if (list) PLTerminate();
}

int CRPluginList::PLInitialise() {
  state = 1;
  list = new (std::nothrow) CRGenList;
  if (!list) return 0;
  return list->GLInitialise();
}

int CRPluginList::PLTerminate() {
  PLRemoveAllObjectsFromList();
  delete list;
  list = nullptr;
  return 0;
}

// Returns 1 if there was nothing to remove and 0 if plug-ins were deleted. Deleting a plug-in also
// unloads its module through the destructor, so pointers handed out by PLFindPlugin are dead
// afterwards.
int CRPluginList::PLRemoveAllObjectsFromList() {
  if (!list) return 1;
  CRPlugin* plugin = nullptr;
  CRCompText* key = nullptr;
  int empty = 1;
  for (int more = list->GLFirst(&plugin, &key); more; more = list->GLNext(&plugin, &key)) {
    empty = 0;
    delete plugin;
    delete key;
  }
  // The nodes go too, so that nothing can reach the deleted plug-ins through the list.
  delete list;
  // The fresh list keeps this object usable for new plug-ins. If the allocation fails, list stays
  // null, and adding and finding return 0.
  list = new (std::nothrow) CRGenList;
  if (list) list->GLInitialise();
  return empty;
}

// State 1 allows adding and 0 means disabled. Any other value refuses new plug-ins while
// PLIsDisabled still returns 0.
int CRPluginList::PLSetListState(int newState) {
  state = newState;
  return 0;
}

int CRPluginList::PLIsDisabled() const { return state == 0 ? 1 : 0; }

// On success the list owns both pointers and later deletes them, so they must come from new. On 0
// they stay with the caller.
int CRPluginList::PLAddPlugin(CRCompText* key, CRPlugin* plugin) {
  if (!list || state != 1) return 0;
  return list->GLAdd(plugin, key);
}

int CRPluginList::PLFindPlugin(CRCompText* description, CRPlugin** plugin) {
  if (!list || !description) return 0;
  // Plug-ins load by file name alone, so two paths that end in the same name are one plug-in.
  char path[RU_MAX_PATH + 1];
  char wanted[RU_MAX_PATH + 1];
  description->CTGetTexture(path);
  // The wanted name is copied out here because the loop reuses path for each listed key.
  RUGetLastPathElement(wanted, path);
  const size_t wantedLen = std::strlen(wanted);
  CRPlugin* candidate = nullptr;
  CRCompText* key = nullptr;
  for (int more = list->GLFirst(&candidate, &key); more; more = list->GLNext(&candidate, &key)) {
    char listed[RU_MAX_PATH + 1];
    key->CTGetTexture(path);
    RUGetLastPathElement(listed, path);
    // RUstrNIcmp looks at no more than wantedLen characters, so the length test keeps a longer
    // name that merely starts with the wanted one from matching.
    const bool sameFile = std::strlen(listed) == wantedLen &&
                          RUstrNIcmp(listed, wanted, static_cast<int>(wantedLen));
    if (key->CTIsTheSamePluginAs(description) || sameFile) {
      if (plugin) *plugin = candidate;
      return 1;
    }
  }
  return 0;
}

// ------------------------------------------------------------------------------ free functions

int RUGetPluginList(CRPluginList** out) {
  if (!g_pluginList) {
    auto* created = new (std::nothrow) CRPluginList;
    if (!created) return 0;
    // The global is set only after PLInitialise succeeds, so a failed attempt leaves it null and
    // the next call tries again.
    if (!created->PLInitialise()) {
      delete created;
      return 0;
    }
    g_pluginList = created;
  }
  if (out) *out = g_pluginList;
  return 1;
}

int RUDropPluginList() {
  if (g_pluginList) {
    g_pluginList->PLTerminate();
    delete g_pluginList;
    g_pluginList = nullptr;
  }
  return 1;
}

// Sets callerOwns to 0 only when a new plug-in was added, because the list then keeps description
// as its key. When the plug-in was already listed, or on failure, it is 1 and the caller still has
// to free description.
int RUFindOrLoadPlugin(CRPluginList** list, CRCompText* description, CRPlugin** plugin,
                       int* callerOwns) {
  int owns = 1;
  int result = 0;
  CRPluginList* processList = nullptr;
  // With a null list argument the shared list is used through a local pointer. If the caller's own
  // pointer is null, it is filled with the shared list.
  CRPluginList** place = list ? list : &processList;
  if (!*place) RUGetPluginList(place);
  CRPluginList* in = *place;
  if (in && !in->PLIsDisabled() && description) {
    CRPlugin* found = nullptr;
    if (in->PLFindPlugin(description, &found)) {
      if (plugin) *plugin = found;
      result = 1;
    } else {
      auto* loaded = new (std::nothrow) CRPlugin;
      char name[RU_MAX_PATH + 1];
      char path[RU_MAX_PATH + 1];
      char version[RSI_TEXT_SIZE + 1] = "";
      // The chain stops at the first failure, and its order matters: the name is needed to load,
      // the loaded module gives the path, and RSIInitialise takes that path before the version is
      // asked for.
      bool ok = loaded && loaded->PUInitialise() && description->CTGetTexture(name) &&
                loaded->PUSetDllName(name) && loaded->PULoadDLL() &&
                loaded->PUGetLoadedPath(path) && loaded->PU_RSIInitialise(path) &&
                loaded->PU_RSIGetRSIVersion(version);
      // The plug-in writes this buffer itself, so the last byte is set again to keep strcmp inside
      // it.
      version[RSI_TEXT_SIZE] = '\0';
      // Adding comes last, so a plug-in with another version text never enters the list and can
      // still be deleted below.
      ok = ok && std::strcmp(version, RSI_VERSION_TEXT) == 0 && in->PLAddPlugin(description, loaded);
      if (ok) {
        if (plugin) *plugin = loaded;
        owns = 0;
        result = 1;
      } else {
        delete loaded;  // unloads it again
      }
    }
  }
  if (callerOwns) *callerOwns = owns;
  return result;
}
