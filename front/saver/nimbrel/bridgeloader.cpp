/*
 * Holds one bridge module at a time: a load first drops the module held before and publishes the
 * operation table only after its count and entries are checked, so a failed load leaves none.
 */
#include "bridgeloader.h"

#include <cstdio>

#include "platform/sys/modules.h"

CRBridgeLoader::~CRBridgeLoader() { Unload(); }

bool CRBridgeLoader::Load(const std::string& binFolder) {
  Unload();
  const std::string path = binFolder + "/" RSS_BRIDGE_FILE;
  std::string why;
  module = platform::sys::LoadModuleFrom(binFolder, RSS_BRIDGE_FILE, &why);
  if (!module) {
    std::fprintf(stderr, "Nimbrel: %s\n", why.c_str());
    return false;
  }
  auto get = reinterpret_cast<RSSGetOperationTableProc>(platform::sys::ModuleSymbol(module, RSS_TABLE_FUNCTION));
  const RSSOperationTable* table = get ? get() : nullptr;
  if (!table || table->count < RSS_OPERATION_COUNT || !table->RSSInitialise || !table->RSSTerminate ||
      !table->RSSRunWorld) {
    std::fprintf(stderr, "Nimbrel: %s is not a complete bridge\n", path.c_str());
    Unload();
    return false;
  }
  operations = table;
  return true;
}

void CRBridgeLoader::Unload() {
  // The entries point into the module's code, so a table fetched earlier must not be called after
  // this.
  operations = nullptr;
  if (module) platform::sys::FreeModule(module);
  module = nullptr;
}
