#include "bridgeloader.h"

#include <dlfcn.h>

#include <cstdio>

CRBridgeLoader::~CRBridgeLoader() { Unload(); }

bool CRBridgeLoader::Load(const std::string& binFolder) {
  Unload();
  const std::string path = binFolder + "/" RSS_BRIDGE_FILE;
  module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "Nimbrel: %s\n", dlerror());
    return false;
  }
  auto get = reinterpret_cast<RSSGetOperationTableProc>(dlsym(module, RSS_TABLE_FUNCTION));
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
  operations = nullptr;
  if (module) dlclose(module);
  module = nullptr;
}
