// CRPlugCom: "Select plugin channel and command" (dialog 171). Loads one stream plug-in through
// the core library's CRPlugin, shows its version and description, lists its channels and, in
// command mode, the commands of the chosen channel, runs the plug-in's own set-up dialogs and hands
// back the plug-in file, channel id and command id.
//
//   CRPlugCom chooser(parent);
//   chooser.PCInitialise();
//   chooser.PCSetMode(CRPlugCom::kChannelMode);
//   chooser.PCSetPluginFile(path); chooser.PCLoadPlugin();
//   chooser.PCSetChannelID(channel);
//   if (chooser.DoModal() == IDOK) { chooser.PCGetPluginFile(path); chooser.PCGetChannelID(channel); }
//   chooser.PCUnloadPlugin();
//
// Plug-ins are loaded from the plugins folder only (RUGetPluginFolder), so Browse offers that folder
// and refuses a file anywhere else. The destructor unloads a plug-in still loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class CRPlugin;

class CRPlugCom : public platform::ui::Dialog {
 public:
  enum : int {
    kTemplate = 171,
    kConfigureChannels = 1103,
    kChannels = 1104,
    kPluginFile = 1105,
    kDescription = 1106,
    kChannelName = 1107,
    kSelectChannel = 1108,
    kBrowse = 1109,
    kVersion = 1110,
    kConfigureCommands = 1111,
    kCommands = 1112,
    kSelectCommand = 1113,
    kCommandName = 1114,
  };
  enum : int { kNoMode = -1, kChannelMode = 0, kCommandMode = 1 };
  // The data of the two rows that head a command list.
  static constexpr int kDisablePlugins = -10;
  static constexpr int kEnablePlugins = -11;
  static constexpr int kTextSize = 255;  // each shown text
  static constexpr int kPathSize = 260;

  explicit CRPlugCom(QWidget* parent = nullptr);
  ~CRPlugCom() override;

  // No plug-in, channel and command -1, no flags, not read-only; the mode is kept.
  int PCInitialise();
  int PCSetMode(int mode);
  int PCSetReadOnly(int on);
  int PCSetPluginFile(const char* path);
  // 0 unless the file ends "_rsi.dll" (any case) and loads; then its information has been read.
  int PCLoadPlugin();
  int PCUnloadPlugin();
  int PCSetChannelID(int id) { channel_ = id; return 1; }
  int PCSetCommandID(int id) { command_ = id; return 1; }

  int DoModal() { return Run(); }

  // The file into out (kPathSize + 1 characters), 0 when none; the ids, each 1.
  int PCGetPluginFile(char* out) const;
  int PCGetChannelID(int& id) const { id = channel_; return 1; }
  int PCGetCommandID(int& id) const { id = command_; return 1; }
  bool PCIsPluginLoaded() const { return plugin_ != nullptr; }

  void PCFillChannelList();
  void PCFillCommandList();
  void PCUpdateControls();

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowTexts();
  void SelectChannel();
  void SelectCommand();
  void ConfigureChannels();
  void ConfigureCommands();
  void Browse();

  std::unique_ptr<CRPlugin> plugin_;
  std::string file_, description_, version_, channelName_, commandName_;
  std::vector<int> channelIds_, commandIds_;  // each list row's data
  int channel_ = -1, command_ = -1;
  int channelRow_ = -1, commandRow_ = -1;
  int channelSetup_ = 0, commandSetup_ = 0, infoRead_ = 0;
  int mode_ = kNoMode;
  int readOnly_ = 0;
};

// The chooser's whole round for a caller's fields: loads file, shows channel (and, in command
// mode, *command), and on OK takes back the file (when one was chosen), channel and command. The
// plug-in is unloaded either way. 1 on OK, else 0.
int PCChooseStream(QWidget* parent, int mode, std::string& file, int& channel, int* command);
