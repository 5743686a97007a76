/*
 * Runs the uninstall dialog for one install list, from the command line to the closing box.
 * RunSetupRemove refuses a list that does not lie in the registered install folder, loads it
 * through Prepare and then runs the dialog. A row picked in the dialog becomes the selection in
 * list_, and Verify and UnInstall both work from that. UnInstall asks its questions first;
 * RemovePackage then works on a fresh copy of the list under the lock and hands it back as list_.
 * When nothing is left, the leftovers are removed and the dialog closes.
 */
#include "linkbox/linkbox.h"

#include "setupremove/setupremove.h"

#include <sys/stat.h>

#include <filesystem>

#include "common/about.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/textfiles.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "envkit/saversettings.h"
#include "envkit/shortcuts.h"
#include "platform/sys/commandline.h"
#include "platform/ui/seams.h"
#include "setupremove/leftovers.h"
#include "wizardstate/installplace.h"

namespace fs = std::filesystem;
using platform::ui::Kind;
using platform::ui::MessageBox;

namespace setupremove {

namespace {

constexpr const char* kVerifyCaption = "Modulant Verify";
constexpr const char* kRemoveCaption = "Modulant UnInstall";
constexpr const char* kRefuseCaption = "Cannot UnInstall";

// Both paths are resolved through links and dot parts, then lose a trailing slash: "/i/" has no
// file name, so it becomes "/i" and equals a registered "/i". The root is its own parent, so the
// loops stop there. A path that cannot be resolved counts as different, which makes the caller
// refuse the list.
bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec1, ec2;
  fs::path pa = fs::weakly_canonical(a, ec1);
  fs::path pb = fs::weakly_canonical(b, ec2);
  if (ec1 || ec2) return false;
  while (!pa.empty() && !pa.has_filename() && pa != pa.root_path()) pa = pa.parent_path();
  while (!pb.empty() && !pb.has_filename() && pb != pb.root_path()) pb = pb.parent_path();
  return pa == pb;
}

}  // namespace

std::optional<std::string> ListPathFromArgs(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[1] == "-f" && !args[2].empty()) return args[2];
  // "-f" alone is two characters long and is turned down here; "-f/i/RINSLIST.RDR" loses its first
  // two and gives "/i/RINSLIST.RDR".
  if (args.size() == 2 && args[1].size() > 2 && args[1].starts_with("-f")) return args[1].substr(2);
  return std::nullopt;
}

bool DesktopRunning() {
  char name[SM_TEXT_SIZE];
  int running = 0;
  int window = 0;
  return SMDefaultMappingName(name) && SMProbeRunning(&running, name, &window) && running;
}

RemoveDialog::RemoveDialog(std::string listPath)
    : Dialog(IDD_REMOVE, "UnInstall Modulant",
             {{Kind::List, IDC_PACKAGES, ""},
              {Kind::Edit, IDC_FOLDER, "", platform::ui::ReadOnly},
              {Kind::Button, IDC_VERIFY, "&Verify Package"},
              {Kind::Button, IDC_UNINSTALL, "&Un-Install Package", platform::ui::SameLine},
              {Kind::Button, platform::ui::IDCANCEL, "&Close"},
              {Kind::Button, IDC_HELP_BUTTON, "&Help", platform::ui::SameLine},
              {Kind::Button, IDC_LOG, "Log...", platform::ui::SameLine},
              {Kind::Button, IDC_ABOUT, "&About", platform::ui::SameLine}}),
      listPath_(std::move(listPath)) {
  // The last slash stays in folder_, so file names are appended to it as they are:
  // "/i/RINSLIST.RDR" gives "/i/". A bare "RINSLIST.RDR" gives an empty folder, and the names then
  // count from the current directory.
  size_t cut = listPath_.find_last_of("/\\");
  folder_ = cut == std::string::npos ? std::string() : listPath_.substr(0, cut + 1);
  OnChange(IDC_PACKAGES, [this] { Selected(); });
  OnDoubleClick(IDC_PACKAGES, [this] {
    Selected();
    UnInstall();
  });
  OnCommand(IDC_VERIFY, [this] { Verify(); });
  OnCommand(IDC_UNINSTALL, [this] { UnInstall(); });
  OnCommand(IDC_LOG, [this] { platform::ui::OpenTarget(UpgradeLog()); });
  OnCommand(IDC_HELP_BUTTON, [this] {
    if (RUIsFileReadable((folder_ + "setupremovehelp.hlp").c_str())) platform::ui::OpenTarget(common::kOnlineHelpAddress);
    else common::OpenHelp(this);
  });
  OnCommand(IDC_ABOUT, [this] { common::ShowAbout("UnInstall Modulant", this); });
}

// Must run before the dialog does, since Fill shows what is loaded here. It takes no lock: this
// copy serves for showing and checking, and RemovePackage reads the file again before it changes
// anything.
CRInstallList::Load RemoveDialog::Prepare() {
  list_.ILInitialise();
  return list_.ILLoadFile(listPath_);
}

void RemoveDialog::OnInitDialog() {
  SetText(IDC_FOLDER, folder_);
  Fill();
}

// Deleted packages get no row, so a row number counts live packages only: with A deleted, B is row
// 0 and C row 1. Selected and RemovePackage hand ILSetSelection numbers counted the same way. Rows
// shift after a removal, so the old selection is dropped and both buttons stay off until a row is
// picked.
void RemoveDialog::Fill() {
  ResetContent(IDC_PACKAGES);
  for (const tagInstallPackage& p : list_.Packages())
    if (!p.deleted) AddString(IDC_PACKAGES, p.title);
  list_.ILResetSelection();
  Enable(IDC_VERIFY, false);
  Enable(IDC_UNINSTALL, false);
}

void RemoveDialog::Selected() {
  int index = CurSel(IDC_PACKAGES);
  if (index < 0) return;
  Enable(IDC_VERIFY);
  Enable(IDC_UNINSTALL);
  list_.ILSetSelection(index);
}

void RemoveDialog::Verify() {
  std::string key;
  if (!list_.ILGetSelectedPackage(&key, nullptr)) {
    MessageBox(this, "Please Select a Package to Verify.", kVerifyCaption);
    return;
  }
  std::string missing;
  if (list_.ILVerifyPackage(key, &missing)) {
    MessageBox(this, "OK.  All package components are present.", kVerifyCaption);
    return;
  }
  MessageBox(this,
             "NOT OK. Components are missing from this package.\n\ne.g.  <" + missing +
                 ">\n\nYou can download and re-install the package from the website.",
             kVerifyCaption);
}

// temp/iupgrade.txt wins when it can be read; otherwise the usual log is named, whether or not it
// exists yet.
std::string RemoveDialog::UpgradeLog() const {
  const std::string alternative = folder_ + "temp/iupgrade.txt";
  return RUIsFileReadable(alternative.c_str()) ? alternative : folder_ + "temp/" + envkit::kUpgradeLog;
}

void RemoveDialog::AppendLog(const std::string& text) const {
  // An install without its temp folder still keeps the record of what was removed and what stayed.
  ::mkdir((folder_ + "temp").c_str(), 0700);
  std::string name = "/" + fs::path(UpgradeLog()).filename().string();
  RUAppendCommentLog(folder_.c_str(), name.c_str(), text.c_str());
}

bool RemoveDialog::RemovePackage(const std::string& key, bool* nothingLeft) {
  // Held until the return, so that no other holder of the lock can change the list between this
  // load and the save or removal below.
  InstallListLock lock(listPath_);
  CRInstallList fresh;
  if (!lock.Held() || fresh.ILLoadFile(listPath_) != CRInstallList::Load::Loaded) {
    MessageBox(this, "The install list cannot be read:\n" + listPath_, kRemoveCaption);
    return false;
  }
  // The list may have changed since it was shown: select the package by its key again.
  int index = 0;
  bool found = false;
  for (const tagInstallPackage& p : fresh.Packages()) {
    if (p.deleted) continue;
    if (p.key == key) {
      found = true;
      break;
    }
    ++index;
  }
  // A package that has gone from the file meanwhile is no error: nothing is removed, and the
  // dialog then shows the list as it now is.
  if (found) {
    fresh.ILSetSelection(index);
    fresh.ILRemoveSelectedPackage();
  }
  int live = 0;
  fresh.ILCountPackages(&live);
  *nothingLeft = live == 0 && fresh.ILRemoveEntriesOf(kBaseKey);
  // Once nothing is left, the list goes with its lock (or, where it cannot, stays empty), and what
  // stayed is told in the closing box: the log goes with the install's temp folder.
  const bool saved = (*nothingLeft && RemoveInstallList(listPath_, lock)) || fresh.ILSave(listPath_);
  if (!*nothingLeft)
    for (const std::string& note : fresh.ILNotes()) AppendLog(note);
  // The notes and the save come before this move, as both read fresh. UnInstall takes ILStayed
  // from list_, so it must get this very copy, which did the removing.
  list_ = std::move(fresh);
  if (!saved) MessageBox(this, "The install list could not be saved:\n" + listPath_, kRemoveCaption);
  return saved;
}

void RemoveDialog::UnInstall() {
  std::string key, title;
  if (!list_.ILGetSelectedPackage(&key, &title)) {
    MessageBox(this, "Please Select a Package to UnInstall.", kRemoveCaption);
    return;
  }
  if (MessageBox(this,
                 "You are about to remove:\n\" " + title + " \"\nAre you sure you want to continue?",
                 kRemoveCaption, platform::ui::MB_YESNO) != platform::ui::IDYES)
    return;
  std::string owner;
  // A result of 0 means that another package contains this one and has to go first; owner names
  // it.
  if (list_.ILFindOwner(key, &owner) == 0) {
    MessageBox(this, "This package cannot be UnInstalled before:\n       <" + owner + ">", kRefuseCaption);
    return;
  }
  if (DesktopRunning()) {
    MessageBox(this, "Please shutdown Talvo. You cannot un-install\nthis package while Talvo is running.",
               kRefuseCaption);
    return;
  }
  const bool whole = CRInstallList::ILIsWholeProductPackage(key);
  if (whole &&
      MessageBox(this,
                 "The entire product will be un-installed if you uninstall this package.\nDo you want to continue "
                 "with un-install?",
                 "UnInstall Whole Product", platform::ui::MB_YESNO) != platform::ui::IDYES)
    return;

  bool nothingLeft = false;
  bool removed = RemovePackage(key, &nothingLeft);
  // whole tells which package was chosen, nothingLeft what the list holds afterwards, so the two
  // are tested apart: a pack that is the last one listed can empty the list without being the
  // whole product.
  if (whole && removed) {
    // The user's own registration with the desktop goes with the product.
    RSDeleteShortcutFromStartUp(nullptr);
    RSDeleteShortcutFromStartMenu(nullptr);
    RSUnInstallScreensaver();
  }
  if (removed && nothingLeft) {
    // The install is gone: what it made beside its list goes too.
    setup::ForgetUninstallEntry(folder_);
    const std::vector<std::string> stayed = RemoveLeftovers(folder_, list_.ILStayed());
    // What stays is named, and the user is told that it is theirs to keep or delete.
    std::string text = "UnInstall is complete.";
    if (!stayed.empty()) {
      text += "\nWhat is yours, or not Talvo's own, was left where it is: delete by hand what you no longer need."
              "\n\nThese items were not removed:";
      for (const std::string& line : stayed) text += "\n" + line;
    }
    MessageBox(this, text, kRemoveCaption);
    EndDialog(platform::ui::IDOK);
    return;
  }
  Fill();
  // Reached only while something is left or the removal failed. After a complete removal AppendLog
  // could make the temp folder anew, so that branch returns before it.
  AppendLog("UnInstalling Component package: <" + title + ">");
}

int RunSetupRemove(const std::vector<std::string>& args, const std::string& registeredInstall) {
  std::optional<std::string> listPath = ListPathFromArgs(args);
  if (!listPath && args.size() > 1) return platform::sys::SayUsage("setupremove -f INSTALL-LIST");
  if (!listPath) {
    MessageBox(nullptr, "No install list was named.\nStart this program with -f and the path of RINSLIST.RDR.",
               kRemoveCaption);
    return 1;
  }
  RemoveDialog dialog(*listPath);
  // An empty folder means the current directory, which SameFolder needs as ".". The check comes
  // before Prepare, so a list from elsewhere is not even loaded.
  if (registeredInstall.empty() || !SameFolder(dialog.Folder().empty() ? "." : dialog.Folder(), registeredInstall)) {
    MessageBox(nullptr,
               "Packages can be removed only with the install list of the registered installation.\nThis list is "
               "not that one:\n" + *listPath,
               kRemoveCaption);
    return 1;
  }
  if (dialog.Prepare() != CRInstallList::Load::Loaded) {
    MessageBox(nullptr, "The install list cannot be read:\n" + *listPath, kRemoveCaption);
    return 1;
  }
  dialog.Run();
  return 0;
}

}  // namespace setupremove
