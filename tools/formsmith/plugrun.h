// CRPlugRun (dialog 173): the host of one converter plug-in, chosen by path. It loads the plug-in
// from the install's plugins folder (a file anywhere else is refused), shows its version and
// description, lets the user pick the source and the RAV file, opens the plug-in's own
// configuration and runs the generation.
//
//   CRPlugRun dialog(parent);
//   dialog.RRClear();
//   dialog.RRSetPluginFile(plugin); dialog.RRSetSourceFile(source); dialog.RRSetDestinationFile(rav);
//   if (!plugin.empty()) dialog.RRLoadPlugin();
//   if (dialog.Run() == IDOK) { plugin = dialog.RRGetPluginFile(); ... }
//   dialog.RRUnloadPlugin();
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "rpccommon/converterloader.h"

namespace formsmith {

class CRPlugRun : public platform::ui::Dialog {
 public:
  explicit CRPlugRun(QWidget* parent = nullptr);

  // Unloads the plug-in, empties the three names and forgets version, description and options.
  void RRClear();
  void RRSetPluginFile(const std::string& path);
  void RRSetSourceFile(const std::string& path);
  void RRSetDestinationFile(const std::string& path);
  const std::string& RRGetPluginFile() const { return plugin_; }
  const std::string& RRGetSourceFile() const { return source_; }
  const std::string& RRGetDestinationFile() const { return destination_; }

  // 1 when the plug-in file ends "_rpc.dll", lies in the plugins folder, loads with all its
  // operations and initialises. Otherwise 0: nothing is loaded, version and description are
  // empty, and the user is told why (for a file that was named).
  int RRLoadPlugin();
  // Terminates and unloads the plug-in, if one is loaded.
  void RRUnloadPlugin();

  bool RRIsLoaded() const { return loader_.CLTable() != nullptr; }
  const std::string& Version() const { return version_; }
  const std::string& Description() const { return description_; }
  bool Generating() const { return generating_; }

 protected:
  void OnOK() override;
  void OnCancel() override;

 private:
  void BrowsePlugin();
  void BrowseDestination();
  void BrowseSource();
  void Configure();
  void Generate();
  void TakeNamesBack(const RPCOperationTable& rpc);
  void EnableButtons(bool on);
  int Refuse(const std::string& why);

  std::string version_, description_, plugin_, source_, destination_;
  CRConverterLoader loader_;
  bool configAvailable_ = false, generateAvailable_ = false, generating_ = false;
};

}  // namespace formsmith
