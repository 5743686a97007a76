#include "common/plugcom.h"

#include <filesystem>
#include <string>

#include "common/about.h"
#include "corekit/filetypes.h"
#include "corekit/streamcontract.h"
#include "corekit/streamplugin.h"
#include "corekit/texthelp.h"
#include "platform/ui/ids.h"
#include "platform/ui/seams.h"

using namespace platform::ui;

namespace {

constexpr char kPluginEnding[] = "_rsi.dll";

std::string Shown(const char* text) {
  std::string s = text ? text : "";
  if (s.size() > static_cast<size_t>(CRPlugCom::kTextSize)) s.resize(CRPlugCom::kTextSize);
  return s;
}

// The last element of a path that may use either separator (a world's paths may come from
// another system).
std::string LastElement(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether path names a file directly inside folder (links in the folders resolved, the file's own
// name taken as it stands: it is what the loader loads).
bool IsInFolder(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path parent = fs::weakly_canonical(fs::path(path).parent_path(), error);
  if (error) return false;
  const fs::path home = fs::weakly_canonical(fs::path(folder), error);
  return !error && parent == home;
}

void NoConfiguration(QWidget* parent) {
  MessageBox(parent, "There is no configuration\ndialog for this plugin", "Plugin configuration",
             MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

CRPlugCom::CRPlugCom(QWidget* parent)
    : Dialog(kTemplate, "Select plugin channel and command",
             {{Kind::Label, IDC_STATIC, "Plugin"},
              {Kind::Edit, kPluginFile, "", SameLine | ReadOnly},
              {Kind::Button, kBrowse, "Browse for a plugin...", SameLine},
              {Kind::Label, IDC_STATIC, "Version"},
              {Kind::Edit, kVersion, "", SameLine | ReadOnly},
              {Kind::Label, IDC_STATIC, "Description"},
              {Kind::Edit, kDescription, "", SameLine | ReadOnly},
              {Kind::Group, IDC_STATIC, "Channels"},
              {Kind::List, kChannels, ""},
              {Kind::Button, kSelectChannel, "Select channel"},
              {Kind::Edit, kChannelName, "", SameLine | ReadOnly},
              {Kind::Button, kConfigureChannels, "Configure channels...", SameLine},
              {Kind::Group, IDC_STATIC, "Commands"},
              {Kind::List, kCommands, ""},
              {Kind::Button, kSelectCommand, "Select command"},
              {Kind::Edit, kCommandName, "", SameLine | ReadOnly},
              {Kind::Button, kConfigureCommands, "Configure commands...", SameLine},
              {Kind::Label, IDC_STATIC, "(enable/disable commands need user to reload world)"},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help...", SameLine}},
             parent) {
  OnChange(kChannels, [this] { channelRow_ = CurSel(kChannels); });
  OnChange(kCommands, [this] { commandRow_ = CurSel(kCommands); });
  OnCommand(kSelectChannel, [this] { SelectChannel(); });
  OnDoubleClick(kChannels, [this] {
    channelRow_ = CurSel(kChannels);
    SelectChannel();
  });
  OnCommand(kSelectCommand, [this] { SelectCommand(); });
  OnDoubleClick(kCommands, [this] {
    commandRow_ = CurSel(kCommands);
    SelectCommand();
  });
  OnCommand(kConfigureChannels, [this] { ConfigureChannels(); });
  OnCommand(kConfigureCommands, [this] { ConfigureCommands(); });
  OnCommand(kBrowse, [this] { Browse(); });
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
}

// Callers unload on every path; a plug-in they left loaded is unloaded here, never leaked.
CRPlugCom::~CRPlugCom() { PCUnloadPlugin(); }

int CRPlugCom::PCInitialise() {
  plugin_.reset();
  file_.clear();
  description_.clear();
  version_.clear();
  channelName_.clear();
  commandName_.clear();
  channel_ = command_ = -1;
  channelRow_ = commandRow_ = -1;
  channelSetup_ = commandSetup_ = infoRead_ = 0;
  readOnly_ = 0;
  return 1;
}

int CRPlugCom::PCSetMode(int mode) {
  if (mode != kChannelMode && mode != kCommandMode) return 0;
  mode_ = mode;
  return 1;
}

int CRPlugCom::PCSetReadOnly(int on) {
  readOnly_ = on ? 1 : 0;
  return 1;
}

int CRPlugCom::PCSetPluginFile(const char* path) {
  file_ = path ? path : "";
  if (file_.size() > static_cast<size_t>(kPathSize)) file_.resize(kPathSize);
  SetText(kPluginFile, Shown(file_.c_str()));
  return 1;
}

int CRPlugCom::PCGetPluginFile(char* out) const {
  if (!out || file_.empty()) return 0;
  RUSafeStrncpy(out, file_.c_str(), kPathSize);
  return 1;
}

int CRPlugCom::PCLoadPlugin() {
  plugin_.reset();
  if (!RUFileHasEnding(file_.c_str(), kPluginEnding)) return 0;
  auto plugin = std::make_unique<CRPlugin>();
  plugin->PUInitialise();
  plugin->PUSetDllName(file_.c_str());
  if (!plugin->PULoadDLL()) return 0;
  plugin_ = std::move(plugin);

  // The plug-in is told the file it was really loaded from.
  char own[RU_MAX_PATH + 1] = {};
  plugin_->PUGetLoadedPath(own);
  plugin_->PU_RSIInitialise(own);
  char text[RSI_TEXT_SIZE] = {};
  if (plugin_->PU_RSIGetRSIVersion(text)) version_ = Shown(text);
  text[0] = '\0';
  if (plugin_->PU_RSIGetDescription(text)) description_ = Shown(text);
  channelSetup_ = plugin_->PU_RSIIsChannelSetupAvailable() ? 1 : 0;
  if (mode_ == kCommandMode) commandSetup_ = plugin_->PU_RSIIsCommandSetupAvailable() ? 1 : 0;
  infoRead_ = 1;
  ShowTexts();
  return 1;
}

int CRPlugCom::PCUnloadPlugin() {
  // The loader terminates the plug-in as it unloads it: one RSITerminate, not two.
  if (plugin_) plugin_->PUTerminate();
  plugin_.reset();
  file_.clear();
  channel_ = -1;
  channelSetup_ = commandSetup_ = infoRead_ = 0;
  return 1;
}

void CRPlugCom::ShowTexts() {
  SetText(kPluginFile, Shown(file_.c_str()));
  SetText(kVersion, version_);
  SetText(kDescription, description_);
  SetText(kChannelName, channelName_);
  SetText(kCommandName, commandName_);
}

void CRPlugCom::PCFillChannelList() {
  ResetContent(kChannels);
  channelIds_.clear();
  channelName_.clear();
  if (infoRead_ && plugin_) {
    int id = -1;
    char name[RSI_TEXT_SIZE] = {};
    for (int more = plugin_->PU_RSIGetFirstChannel(&id, name); more;
         more = plugin_->PU_RSIGetNextChannel(&id, name)) {
      if (AddString(kChannels, Shown(name)) < 0) break;
      channelIds_.push_back(id);
      if (id == channel_) channelName_ = Shown(name);
    }
  }
  SetText(kChannelName, channelName_);
}

void CRPlugCom::PCFillCommandList() {
  ResetContent(kCommands);
  commandIds_.clear();
  commandName_.clear();
  int id = -1;
  char name[RSI_TEXT_SIZE] = {};
  // The two heading rows come only with a channel that has commands of its own.
  if (infoRead_ && plugin_ && channel_ != -1 &&
      plugin_->PU_RSIGetFirstCommand(channel_, &id, name)) {
    const auto add = [this](const std::string& text, int data) {
      if (AddString(kCommands, text) < 0) return false;
      commandIds_.push_back(data);
      if (data == command_) commandName_ = text;
      return true;
    };
    bool more = add(" disable RSI plugins", kDisablePlugins) &&
                add(" enable RSI plugins", kEnablePlugins);
    while (more && add(Shown(name), id)) more = plugin_->PU_RSIGetNextCommand(channel_, &id, name);
  }
  SetText(kCommandName, commandName_);
}

void CRPlugCom::PCUpdateControls() {
  Enable(kConfigureChannels, channelSetup_ != 0);
  Enable(kSelectChannel, Count(kChannels) > 0);
  if (mode_ == kChannelMode) {
    Enable(kConfigureCommands, false);
    Enable(kCommands, false);
    Enable(kSelectCommand, false);
    Enable(IDOK, channel_ != -1 && plugin_ && plugin_->PU_RSIIsFrameAvailable(channel_));
  } else {
    Enable(kConfigureCommands, commandSetup_ != 0);
    Enable(kCommands, true);
    Enable(kSelectCommand, Count(kCommands) > 0);
    Enable(IDOK, true);
  }
  if (readOnly_) Enable(IDOK, false);
}

void CRPlugCom::OnInitDialog() {
  ShowTexts();
  PCFillChannelList();
  PCFillCommandList();
  PCUpdateControls();
}

void CRPlugCom::SelectChannel() {
  if (channelRow_ < 0 || channelRow_ >= static_cast<int>(channelIds_.size())) {
    MessageBox(this, "You need to select a channel from the list", "Select a channel");
    return;
  }
  channel_ = channelIds_[channelRow_];
  channelName_ = Shown(ItemText(kChannels, channelRow_).c_str());
  SetText(kChannelName, channelName_);
  command_ = commandRow_ = -1;
  PCFillCommandList();
  PCUpdateControls();
}

void CRPlugCom::SelectCommand() {
  if (commandRow_ < 0 || commandRow_ >= static_cast<int>(commandIds_.size())) {
    MessageBox(this, "You need to select a command from the list", "Select a command");
    return;
  }
  command_ = commandIds_[commandRow_];
  commandName_ = Shown(ItemText(kCommands, commandRow_).c_str());
  SetText(kCommandName, commandName_);
  PCUpdateControls();
}

void CRPlugCom::ConfigureChannels() {
  if (!channelSetup_ || !plugin_) return NoConfiguration(this);
  if (plugin_->PU_RSIDisplayChannelSetup()) {
    // The channels may be others now: nothing stays chosen. The command list keeps its rows
    // until a channel is selected.
    channel_ = command_ = -1;
    channelName_.clear();
    commandName_.clear();
    SetText(kCommandName, commandName_);
    channelRow_ = commandRow_ = -1;
    PCFillChannelList();
  }
  PCUpdateControls();
}

void CRPlugCom::ConfigureCommands() {
  if (!commandSetup_ || !plugin_) return NoConfiguration(this);
  if (plugin_->PU_RSIDisplayCommandSetup()) {
    command_ = -1;
    PCFillCommandList();
  }
  PCUpdateControls();
}

void CRPlugCom::Browse() {
  const std::string folder = RUGetPluginFolder();
  FileRequest request;
  request.title = "Select a plugin";
  request.filters = {{"Plugin Files (*_rsi.dll)", "*_rsi.dll"}};
  request.initial = file_.empty() ? folder : folder + "/" + LastElement(file_);
  request.mustExist = true;
  const auto chosen = ChooseFile(this, request);
  if (!chosen) return;
  // The loader takes plug-ins from the plugins folder by name alone: a file chosen elsewhere would
  // show one plug-in and run another.
  if (!IsInFolder(*chosen, folder)) {
    MessageBox(this,
               "Plugins can only be used from the plugins folder:\n" + folder +
                   "\nPlease choose a plugin from that folder.",
               "Select a plugin", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int readOnly = readOnly_;
  PCUnloadPlugin();
  PCInitialise();
  readOnly_ = readOnly;  // a new plug-in does not make the dialog writable
  PCSetPluginFile(chosen->c_str());
  PCLoadPlugin();
  ShowTexts();
  PCFillChannelList();
  PCFillCommandList();
  PCUpdateControls();
}

void CRPlugCom::OnOK() {
  if (mode_ == kNoMode) return;
  if (mode_ == kChannelMode && channel_ == -1) {
    MessageBox(this, "You must select a channel or use Cancel to quit.", "Selecting a channel");
    return;
  }
  if (mode_ == kCommandMode && (channel_ == -1 || command_ == -1)) {
    MessageBox(this, "You must select a channel and a command, or use Cancel to quit.",
               "Selecting a command");
    return;
  }
  EndDialog(IDOK);
}

int PCChooseStream(QWidget* parent, int mode, std::string& file, int& channel, int* command) {
  CRPlugCom chooser(parent);
  chooser.PCInitialise();
  chooser.PCSetMode(mode);
  chooser.PCSetPluginFile(file.c_str());
  chooser.PCLoadPlugin();
  chooser.PCSetChannelID(channel);
  if (command) chooser.PCSetCommandID(*command);
  const bool ok = chooser.DoModal() == platform::ui::IDOK;
  if (ok) {
    char path[CRPlugCom::kPathSize + 1] = {};
    if (chooser.PCGetPluginFile(path)) file = path;
    chooser.PCGetChannelID(channel);
    if (command) chooser.PCGetCommandID(*command);
  }
  chooser.PCUnloadPlugin();
  return ok ? 1 : 0;
}
