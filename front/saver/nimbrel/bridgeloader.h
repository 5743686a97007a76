// Loads idlebridge.dll from the install folder's bin, as every module is loaded (modules.h: never
// from a folder others may add names to), and binds its three operations; a bridge that is missing,
// refused or incomplete is no bridge, and the saver shows nothing (saying why on stderr).
#pragma once

#include <string>

#include "saver/bridgecontract.h"

class CRBridgeLoader {
 public:
  CRBridgeLoader() = default;
  ~CRBridgeLoader();  // unloads
  CRBridgeLoader(const CRBridgeLoader&) = delete;
  CRBridgeLoader& operator=(const CRBridgeLoader&) = delete;

  bool Load(const std::string& binFolder);
  const RSSOperationTable* Operations() const { return operations; }
  void Unload();

 private:
  void* module = nullptr;
  const RSSOperationTable* operations = nullptr;
};
