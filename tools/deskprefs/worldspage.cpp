#include "worldspage.h"

#include "actions.h"
#include "common/about.h"
#include "common/browse.h"
#include "common/installedprogram.h"
#include "common/regularfile.h"
#include "corekit/filelists.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/shell.h"
#include "envkit/installdirs.h"
#include "installlist/installlist.h"
#include "platform/ui/seams.h"
#include "programs.h"
#include "record.h"

namespace deskprefs {

using namespace platform::ui;

namespace {

constexpr const char* kWorldEnding = ".rwq";
constexpr const char* kStandardWorld = "/TALVO480/desktop480.rwq";
constexpr const char* kFirstWorld = "/World1.rwq";
constexpr const char* kNotInstalled = "Talvo is not properly installed. Please re-install.";
constexpr size_t kMaxWorldText = 260;

}  // namespace

std::string ShownWorld() {
  if (Record().desktopWorld) return *Record().desktopWorld;
  char path[RU_MAX_PATH + 1];
  if (RSGetUserDesktop(path) && path[0]) return ShownWorldName(path);
  if (RSGetWorldDir(path)) return std::string(path) + kStandardWorld;
  if (RUGetWinUserDesktopDir(nullptr, path)) return path;
  return {};
}

std::string WorldCompanion(const std::string& world, const char* ending) {
  if (world.size() <= 4 || !common::EndsWithNoCase(world, kWorldEnding)) return {};
  return world.substr(0, world.size() - 4) + ending;
}

bool IsAcceptableWorld(const std::string& text) {
  if (IsLogicalDesktop(text)) return true;
  if (RUFileHasEnding(text.c_str(), kWorldEnding) && IsReadableFile(text)) return true;
  return RUIsFileDirectory(text.c_str()) == 1;
}

CRSStart::CRSStart()
    : SetupPage(kTemplate, "Worlds",
                {{Kind::Label, IDC_STATIC, "The world Talvo starts with:"},
                 {Kind::Edit, kWorld, ""},
                 {Kind::Button, kBrowse, "&Browse...", SameLine},
                 {Kind::Button, kDescription, "Description..."},
                 {Kind::Button, kNormalizer, "&Normalizer..."},
                 {Kind::Button, kLumbrix, "&Lumbrix...", SameLine},
                 {Kind::Button, kUninstall, "&Un-Install...", SameLine}}) {
  BindText(kWorld, world_, kMaxWorld);
  OnChange(kWorld, [this] {
    SetModified();
    UpdateData(true);
    typed_ = true;
  });
  OnCommand(kBrowse, [this] { Browse(); });
  OnCommand(kDescription, [this] { OpenDescription(); });
  OnCommand(kNormalizer, [this] { StartFromBin(this, "worldpacker", "Starting the Talvo Normalizer"); });
  OnCommand(kLumbrix, [this] { StartFromBin(this, "lumbrixmaker", "Starting the Talvo menu SDK"); });
  OnCommand(kUninstall, [this] { Uninstall(); });
}

void CRSStart::OnSetActive() {
  // Shown, not stored: the record takes the world only when the user changes it.
  world_ = ShownWorld();
  typed_ = false;
  UpdateData(false);
  ShowDescription();
}

void CRSStart::ShowDescription() {
  const std::string description = WorldCompanion(world_, ".txt");
  Enable(kDescription, !description.empty() && IsReadableFile(description));
}

bool CRSStart::OnKillActive() {
  if (!SetupPage::OnKillActive()) return false;
  if (!typed_) return true;
  const std::string text = world_.substr(0, kMaxWorldText);
  if (!IsAcceptableWorld(text)) {
    MessageBox(this, "The specified desktop is not valid.", "Desktop Selection Error", MB_OK);
    return false;
  }
  // In the record until applied; taken again only when the user changes it again.
  Record().desktopWorld = text;
  typed_ = false;
  return true;
}

void CRSStart::Browse() {
  std::string start = world_;
  char worlds[RU_MAX_PATH + 1] = "";
  if (!RUFileHasEnding(start.c_str(), kWorldEnding)) start = RSGetWorldDir(worlds) ? std::string(worlds) + kFirstWorld : "";
  CRBrowse browse(this);
  browse.BRInitialise();
  browse.BRSetTitle("Choose a Talvo World File");
  browse.BRAddFilter("Saved Talvo Desktop Files (*.rwq)", "*.rwq");
  browse.BRSetFileName(start.c_str());
  if (browse.DoModal() != IDOK) return;
  char chosen[RU_MAX_PATH + 1];
  if (!browse.BRGetPathName(chosen)) return;
  char link[RU_MAX_PATH + 1];
  if (browse.BRGetNewRecentLink(link)) TemporaryFiles().FNAddFileName(link);
  world_ = chosen;
  typed_ = true;
  SetModified();
  UpdateData(false);
  ShowDescription();
}

void CRSStart::OpenDescription() {
  if (InstallFolder().empty()) return Box(kNotInstalled);
  const std::string description = WorldCompanion(world_, ".txt");
  if (description.empty() || !IsReadableFile(description))
    return Box("Sorry. There is no description available for the named world.");
  if (!OpenTarget(description)) Box(common::NoTextViewerText(description));
}

void CRSStart::Uninstall() {
  const std::string home = InstallFolder();
  if (home.empty()) return Box(kNotInstalled);
  const std::string program = home + "bin/setupremove";
  if (!StartProgram(program, {"-f", home + kInstallListName}, home)) {
    if (common::TellStartRefusal(this, program, home)) return;
    return Box("Sorry. The Version Manager cannot be started:\n" + program);
  }
  if (Wizard()) Wizard()->PressOK();
}

}  // namespace deskprefs
