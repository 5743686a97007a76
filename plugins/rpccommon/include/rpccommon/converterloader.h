// The host side of the converter contract: binds one converter plug-in. Plug-ins are code, so a
// plug-in is only ever loaded from the install folder's "plugins" by the last element of the name
// it is given, never from a folder that a world or a setting names.
#pragma once

#include <string>

#include "rpccommon/rpccontract.h"

class CRConverterLoader {
 public:
  CRConverterLoader() = default;
  ~CRConverterLoader() { CLUnload(); }
  CRConverterLoader(const CRConverterLoader&) = delete;
  CRConverterLoader& operator=(const CRConverterLoader&) = delete;

  // 1 when name ends in "_rpc.dll" (any case) and the plug-in loads with all 14 operations; a
  // plug-in loaded before is unloaded first. Nothing of the plug-in is called. On failure why (when
  // given) says what was wrong, for the user.
  int CLLoad(const char* name, std::string* why = nullptr);
  // RPCTerminate, then the module is released.
  void CLUnload();
  // The folder plug-ins are loaded from: the install folder's "plugins".
  static std::string CLFolder();
  // The bound operations; null while nothing is loaded.
  const RPCOperationTable* CLTable() const { return module ? &entries : nullptr; }
  // The file the plug-in was loaded from (what RPCInitialise wants); empty while none.
  const std::string& CLLoadedPath() const { return loadedPath; }

 private:
  void* module = nullptr;
  RPCOperationTable entries{};
  std::string loadedPath;
};
