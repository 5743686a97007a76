// Loads idlebridge.dll from the install folder's bin by its absolute path and binds its three
// operations; a bridge that is missing or incomplete is no bridge, and the saver shows nothing.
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
