#include "rpccommon/converterloader.h"

#include "corekit/filetypes.h"
#include "platform/sys/folders.h"
#include "platform/sys/modules.h"

namespace {

// Every entry of the table, in ordinal order, must be there.
bool Complete(const RPCOperationTable& t) {
  if (t.count < RPC_OPERATION_COUNT) return false;
  const void* entries[] = {
      reinterpret_cast<const void*>(t.RPCInitialise),
      reinterpret_cast<const void*>(t.RPCTerminate),
      reinterpret_cast<const void*>(t.RPCGetRPCVersion),
      reinterpret_cast<const void*>(t.RPCGetDescription),
      reinterpret_cast<const void*>(t.RPCSetSourceFilename),
      reinterpret_cast<const void*>(t.RPCGetSourceFilename),
      reinterpret_cast<const void*>(t.RPCSetDestinationFilename),
      reinterpret_cast<const void*>(t.RPCGetDestinationFilename),
      reinterpret_cast<const void*>(t.RPCIsConfigDialogAvailable),
      reinterpret_cast<const void*>(t.RPCLaunchConfigDialog),
      reinterpret_cast<const void*>(t.RPCIsGenerateAvailable),
      reinterpret_cast<const void*>(t.RPCDoGenerate),
      reinterpret_cast<const void*>(t.RSIGetFirstConfigFileName),
      reinterpret_cast<const void*>(t.RSIGetNextConfigFileName)};
  for (const void* entry : entries) {
    if (!entry) return false;
  }
  return true;
}

}  // namespace

std::string CRConverterLoader::CLFolder() { return platform::sys::InstallFolder() + "/plugins"; }

int CRConverterLoader::CLLoad(const char* name, std::string* why) {
  CLUnload();
  std::string ignored;
  std::string& reason = why ? *why : ignored;
  if (!name || !name[0] || !RUFileHasEnding(name, "_rpc.dll")) {
    reason = "A converter plugin's name ends in \"_rpc.dll\".";
    return 0;
  }
  void* loaded =
      platform::sys::LoadModuleFrom(CLFolder(), name, &reason);
  if (!loaded) return 0;
  auto get = reinterpret_cast<RPCGetOperationTableProc>(
      platform::sys::ModuleSymbol(loaded, RPC_TABLE_FUNCTION));
  const RPCOperationTable* table = get ? get() : nullptr;
  if (!table || !Complete(*table)) {
    platform::sys::FreeModule(loaded);
    reason = table ? "The plugin lacks some of the " + std::to_string(RPC_OPERATION_COUNT) + " operations."
                   : "The file is no converter plugin.";
    return 0;
  }
  entries = *table;
  entries.count = RPC_OPERATION_COUNT;
  module = loaded;
  loadedPath = platform::sys::ModulePath(loaded);
  return 1;
}

void CRConverterLoader::CLUnload() {
  if (!module) return;
  entries.RPCTerminate();
  platform::sys::FreeModule(module);
  module = nullptr;
  entries = RPCOperationTable{};
  loadedPath.clear();
}
