#include "plugrun.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "common/about.h"
#include "common/regularfile.h"
#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "pages.h"
#include "platform/sys/paths.h"
#include "shapenames.h"

namespace formsmith {

using namespace platform::ui;

namespace {

constexpr int kNameLimit = RU_MAX_PATH;
constexpr char kGenerationCaption[] = "RAV generation";
constexpr int kButtons[] = {1033, 1030, 1036, 1035, 1037, ID_HELP, IDOK, IDCANCEL};

std::string PluginFolder() { return CRConverterLoader::CLFolder(); }

// Whether path's file lies in the plugins folder itself (links and "..", resolved).
bool InPluginFolder(const std::string& path) {
  const std::string folder = PluginFolder();
  if (folder.empty()) return false;
  std::error_code error;
  const auto parent = std::filesystem::weakly_canonical(std::filesystem::path(path).parent_path(), error);
  if (error) return false;
  const auto plugins = std::filesystem::weakly_canonical(folder, error);
  return !error && parent == plugins;
}

// Whether a plain file can be read at the stored path.
bool CanRead(const std::string& stored) {
  const std::unique_ptr<FILE, common::FileCloser> file(common::OpenRegularFile(stored.c_str()));
  return file != nullptr;
}

// Whether the RAV file can be written: its folder takes files, a file there may be replaced, and
// the disk has room.
bool CanWrite(const std::string& stored) {
  namespace fs = std::filesystem;
  const fs::path path = platform::sys::NativePath(stored);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code error;
  if (!fs::is_directory(folder, error) || access(folder.c_str(), W_OK | X_OK) != 0) return false;
  if (fs::exists(path, error) && access(path.c_str(), W_OK) != 0) return false;
  struct statvfs disk {};
  return statvfs(folder.c_str(), &disk) != 0 || disk.f_bavail > 0;
}

// Why a generation failed, as far as the host can see it (the contract tells it nothing more):
// the source cannot be read, or the RAV file cannot be written; otherwise the plug-in could not
// read the source as a file of its kind.
std::string GenerationFailure(const std::string& source, const std::string& destination) {
  if (!CanRead(source)) return "The file could not be read:\n" + source;
  if (!CanWrite(destination)) return "The RAV file could not be written:\n" + destination;
  return "The file could not be read:\n" + source + "\nIt is not a file that this plugin converts, or it is damaged.";
}

}  // namespace

CRPlugRun::CRPlugRun(QWidget* parent)
    : Dialog(173, "RAV plugins (for creating RAV files from other 3D files)",
             {{Kind::Label, IDC_STATIC, "Version"},
              {Kind::Edit, 1031, "", SameLine | ReadOnly},
              {Kind::Label, IDC_STATIC, "Name"},
              {Kind::Edit, 1034, "", SameLine | ReadOnly},
              {Kind::Label, IDC_STATIC, "rpc DLL"},
              {Kind::Edit, 1032, "", SameLine | ReadOnly},
              {Kind::Button, 1033, "Browse for a plugin..."},
              {Kind::Button, 1030, "Configure plugin...", SameLine},
              {Kind::Label, IDC_STATIC, "Source filename"},
              {Kind::Edit, 1029, "", SameLine},
              {Kind::Button, 1036, "...", SameLine},
              {Kind::Label, IDC_STATIC, "RAV filename"},
              {Kind::Edit, 1028, "", SameLine},
              {Kind::Button, 1035, "...", SameLine},
              {Kind::Button, 1037, "Generate"},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help", SameLine}},
             parent) {
  BindText(1031, version_, kNameLimit);
  BindText(1034, description_, kNameLimit);
  BindText(1032, plugin_, kNameLimit);
  BindText(1029, source_, kNameLimit);
  BindText(1028, destination_, kNameLimit);
  OnCommand(1033, [this] { BrowsePlugin(); });
  OnCommand(1030, [this] { Configure(); });
  OnCommand(1036, [this] { BrowseSource(); });
  OnCommand(1035, [this] { BrowseDestination(); });
  OnCommand(1037, [this] { Generate(); });
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
}

void CRPlugRun::RRClear() {
  RRUnloadPlugin();
  plugin_.clear();
  source_.clear();
  destination_.clear();
  version_.clear();
  description_.clear();
}

void CRPlugRun::RRSetPluginFile(const std::string& path) {
  plugin_ = path;
  UpdateData(false);
}

void CRPlugRun::RRSetSourceFile(const std::string& path) {
  source_ = path;
  UpdateData(false);
}

void CRPlugRun::RRSetDestinationFile(const std::string& path) {
  destination_ = path;
  UpdateData(false);
}

void CRPlugRun::RRUnloadPlugin() {
  loader_.CLUnload();
  configAvailable_ = generateAvailable_ = false;
}

int CRPlugRun::Refuse(const std::string& why) {
  loader_.CLUnload();
  configAvailable_ = generateAvailable_ = false;
  version_.clear();
  description_.clear();
  UpdateData(false);
  if (!plugin_.empty())
    MessageBox(this, "The plugin cannot be used:\n" + plugin_ + "\n" + why, "RAV plugins", MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

int CRPlugRun::RRLoadPlugin() {
  if (plugin_.empty()) return Refuse({});
  if (!HasEnding(plugin_, "_rpc.dll")) return Refuse("A converter plugin's name ends in \"_rpc.dll\".");
  // Plug-ins are code: only the install's own are run.
  if (!InPluginFolder(plugin_)) return Refuse("Plugins are loaded only from the folder\n" + PluginFolder());
  std::string why;
  if (!loader_.CLLoad(plugin_.c_str(), &why)) return Refuse(why);
  const RPCOperationTable& rpc = *loader_.CLTable();
  char text[RPC_TEXT_SIZE] = "";
  if (!rpc.RPCInitialise(loader_.CLLoadedPath().c_str())) return Refuse("The plugin did not start.");
  if (!rpc.RPCGetRPCVersion(text)) return Refuse("The plugin gave no version.");
  version_ = text;
  text[0] = '\0';
  if (!rpc.RPCGetDescription(text)) return Refuse("The plugin gave no description.");
  description_ = text;
  configAvailable_ = rpc.RPCIsConfigDialogAvailable() != 0;
  generateAvailable_ = rpc.RPCIsGenerateAvailable() != 0;
  UpdateData(false);
  return 1;
}

void CRPlugRun::BrowsePlugin() {
  if (!UpdateData(true)) return;
  FileRequest request;
  request.title = "Select a plugin";
  request.filters = {{"RPC Plugin Files (*_rpc.dll)", "*_rpc.dll"}};
  request.mustExist = true;
  request.initial = plugin_.empty() ? PluginFolder() : plugin_;
  auto chosen = ChooseFile(this, request);
  if (!chosen) return;
  // A new plug-in keeps the names the user gave.
  const std::string source = source_, destination = destination_;
  RRClear();
  source_ = source;
  destination_ = destination;
  plugin_ = *chosen;
  RRLoadPlugin();
  UpdateData(false);
}

void CRPlugRun::BrowseDestination() {
  if (!UpdateData(true)) return;
  auto chosen = BrowseFile(this, "Enter a new shape file name", {{"Talvo Arbitrary Vertex Files (*.rav)", "*.rav"}},
                           destination_, RSGetMediaDir, true);
  if (!chosen) return;
  destination_ = HasEnding(*chosen, ".rav") ? *chosen : *chosen + ".rav";
  UpdateData(false);
}

void CRPlugRun::BrowseSource() {
  if (!UpdateData(true)) return;
  auto chosen = BrowseFile(this, "Choose a 3D file", {{"All Files (*.*)", "*.*"}}, source_, RSGetMediaDir);
  if (!chosen) return;
  source_ = *chosen;
  UpdateData(false);
}

void CRPlugRun::TakeNamesBack(const RPCOperationTable& rpc) {
  char text[RPC_TEXT_SIZE] = "";
  if (rpc.RPCGetSourceFilename(text)) source_ = text;
  text[0] = '\0';
  if (rpc.RPCGetDestinationFilename(text)) destination_ = text;
  UpdateData(false);
}

void CRPlugRun::Configure() {
  const RPCOperationTable* rpc = loader_.CLTable();
  if (!configAvailable_ || !rpc) {
    MessageBox(this, "There is no configuration\ndialog for this plugin", "Plugin configuration",
               MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!UpdateData(true)) return;
  rpc->RPCSetSourceFilename(source_.c_str());
  rpc->RPCSetDestinationFilename(destination_.c_str());
  if (rpc->RPCLaunchConfigDialog()) TakeNamesBack(*rpc);
}

void CRPlugRun::EnableButtons(bool on) {
  for (int id : kButtons) Enable(id, on);
}

void CRPlugRun::Generate() {
  const RPCOperationTable* rpc = loader_.CLTable();
  if (!generateAvailable_ || !rpc) {
    MessageBox(this, "There is no separate generation option", kGenerationCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!UpdateData(true)) return;
  rpc->RPCSetSourceFilename(source_.c_str());
  rpc->RPCSetDestinationFilename(destination_.c_str());
  // The plug-in pumps events while it works: nothing may end the dialog meanwhile.
  EnableButtons(false);
  generating_ = true;
  const int generated = rpc->RPCDoGenerate();
  generating_ = false;
  EnableButtons(true);
  if (generated)
    TakeNamesBack(*rpc);
  else
    MessageBox(this, GenerationFailure(source_, destination_), kGenerationCaption, MB_OK | MB_ICONEXCLAMATION);
}

void CRPlugRun::OnOK() {
  if (generating_) return;
  Dialog::OnOK();
}

void CRPlugRun::OnCancel() {
  if (generating_) return;
  Dialog::OnCancel();
}

}  // namespace formsmith
