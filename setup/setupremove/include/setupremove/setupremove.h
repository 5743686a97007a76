// The uninstaller: a dialog that lists the installed packages of an install list, verifies them
// and removes them one by one, the whole product last.
//
//   setupremove -f PATH      (or -fPATH): PATH names the install list, RINSLIST.RDR
//
// Only the registered installation's list is worked on; each removal loads, changes and saves the
// list under its lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installlist/installlist.h"
#include "platform/ui/dialog.h"

namespace setupremove {

enum : int {
  IDD_REMOVE = 102,
  IDC_PACKAGES = 1000,
  IDC_UNINSTALL = 1001,
  IDC_VERIFY = 1002,
  IDC_HELP_BUTTON = 1003,
  IDC_ABOUT = 1004,
  IDC_FOLDER = 1006,
  IDC_LOG = 1007,
};

// The list path of the command line (args[0] is the program, never searched): "-f PATH" or
// "-fPATH", the whole of the arguments. Nothing for any other command line.
std::optional<std::string> ListPathFromArgs(const std::vector<std::string>& args);

// Whether the desktop program runs (the channel's probe under the user's block name).
bool DesktopRunning();

class RemoveDialog : public platform::ui::Dialog {
 public:
  explicit RemoveDialog(std::string listPath);
  CRInstallList::Load Prepare();
  const std::string& Folder() const { return folder_; }

 protected:
  void OnInitDialog() override;

 private:
  void Fill();
  void Selected();
  void Verify();
  void UnInstall();
  // Removes the package of key under the list's lock; false (after saying why) when the list
  // could not be read or saved.
  bool RemovePackage(const std::string& key, bool* nothingLeft);
  void AppendLog(const std::string& text) const;
  std::string UpgradeLog() const;

  std::string listPath_;
  std::string folder_;
  CRInstallList list_;
};

// The program: parses args, checks the list against the registered install folder, runs the
// dialog. The exit code is 0 when the dialog ran.
int RunSetupRemove(const std::vector<std::string>& args, const std::string& registeredInstall);

}  // namespace setupremove
