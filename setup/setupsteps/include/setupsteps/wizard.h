// The wizard sheet of the installer's wizard library, its pages and the log it writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/sheet.h"
#include "unpack/installerconfig.h"
#include "wizardstate/statefile.h"

namespace setup {

class ActionLog;

// Dialog and control ids.
enum : int {
  IDD_SPLASH = 1007,
  IDD_TARGET = 1012,
  IDD_FULL_INFO = 1013,
  IDD_CONFIRM = 1014,
  IDD_EXPECT = 1015,
  IDD_SETUP_PAGES = 1018,
  IDD_ADDON_INFO = 1019,
  IDD_UPGRADE_INFO = 1020,
  IDD_ADDON_CONFIRM = 1021,
  IDD_SAVER_SPLASH = 1022,
  IDC_TARGET_BROWSE = 1014,
  IDC_TARGET_FOLDER = 1016,
  IDC_TARGET_DEFAULT = 1018,
};

// The wizard's log: into the front program's action log when it handed one in, else as
// "N: line" into setuplaunch.log of the installer's folder.
void StepLog(const std::string& line, bool fileOnly = false);
void SetStepLogWindow(ActionLog* window);
void SetStepLogFolder(const std::string& folder);
void StartStepLogFile();  // the file's line numbers start at 1000
ActionLog* StepLogWindow();

class CISUWizard : public platform::ui::PropertySheet {
 public:
  explicit CISUWizard(const std::string& title);
  ~CISUWizard() override;

  // Clears the state, reads the install kind, the wizard-state file and setuplaunch.cfg. False
  // when the wizard-state file exists but cannot be read.
  bool Prepare(const std::string& installName);
  // Presses Finish, as a page that finishes the wizard at once does.
  void PressFinish() { OnStandardButton(platform::ui::ID_WIZFINISH); }

  std::string installName;
  SheetState state;
  int kind = kFullProduct;
  bool installed = false;
  InstallerConfig config;
};

// The sheet of the export that runs (null between exports).
CISUWizard* CurrentWizard();

// A page of static text that sets the wizard's buttons when it becomes active.
class InfoPage : public platform::ui::PropertyPage {
 public:
  InfoPage(int templateId, const std::string& caption, const std::vector<std::string>& lines, unsigned buttons);

 protected:
  void OnSetActive() override;

 private:
  unsigned buttons_;
};

class CISplash : public InfoPage { public: CISplash(); };
class CISaverSplash : public InfoPage { public: CISaverSplash(); };
class CIFwInfo : public InfoPage { public: CIFwInfo(); };
class CCWInfo : public InfoPage { public: CCWInfo(); };
class CNWInfo : public InfoPage { public: CNWInfo(); };
class CIConfirm : public InfoPage { public: CIConfirm(); };
class CIExpect : public InfoPage { public: CIExpect(); };
class CISetup : public InfoPage { public: CISetup(); };
class CCoolConfirm : public InfoPage { public: CCoolConfirm(); };

// The destination page: the folder to install into, validated and made when the page is left.
class CITarget : public platform::ui::PropertyPage {
 public:
  CITarget(bool installed, std::string defaultFolder);
  std::string folder;  // the edit's text; after a validation, the folder made, ending in '/'

 protected:
  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  bool Validate();
  void Browse();
  bool installed_;
  std::string defaultFolder_;
};

// Makes every missing folder of an absolute path ('/' or '\' separate) as MakeInstallFolders does
// (only its owner may write in each: platform/sys/installfolders.h); the path with '/' separators and
// one final '/'; nothing when a folder cannot be made, or when the path has two separators in a row
// (and then nothing is made).
std::optional<std::string> MakePath(const std::string& text);

// The checks before the install wizard shows; each failure shows its box. True when all pass.
bool RunInstallChecks(const CISUWizard& wizard);

}  // namespace setup
