/*
 * Keeps the step log and the pointer to the current wizard for the whole process, loads an install
 * kit into a wizard, and builds the wizard's text-only pages. Prepare points the log at the kit's
 * folder, then fills kind, state and config from the kit's files. StepLog sends a line either to
 * the window that was set or to a log file, each with its own counter. The text pages differ only
 * in what they hand to InfoPage, which turns the lines into labels.
 */
#include <cstdio>
#include <filesystem>

#include "setupsteps/wizard.h"
#include "unpack/installerwindows.h"

namespace setup {

namespace {

ActionLog* g_window = nullptr;
int g_windowCounter = 0;
int g_fileCounter = 0;
std::string g_logFolder = "./";
CISUWizard* g_current = nullptr;

constexpr int kFileCounterStart = 1000;
constexpr const char* kLogFile = "setuplaunch.log";

bool AppendTo(const std::string& path, int number, const std::string& line) {
  FILE* file = std::fopen(path.c_str(), "a+");
  if (!file) return false;
  std::fprintf(file, "%d: %s\n", number, line.c_str());
  std::fclose(file);
  return true;
}

}  // namespace

// With a window set, a line goes to the file only when fileOnly is true. The file counter moves on
// only after a line was written, so lost lines leave no gap in the numbers.
void StepLog(const std::string& line, bool fileOnly) {
  if (g_window && !fileOnly) {
    g_window->Add(std::to_string(g_windowCounter++) + ": " + line);
    return;
  }
  // Beside the installer, else in the user's state folder; a line neither takes is lost.
  if (AppendTo(g_logFolder + kLogFile, g_fileCounter, line) ||
      AppendTo(ActionLog::DefaultLogFile(), g_fileCounter, line))
    ++g_fileCounter;
}

// The window is not owned: set nullptr before it is destroyed, or the next StepLog call uses a
// dead pointer.
void SetStepLogWindow(ActionLog* window) { g_window = window; }
// The folder must end in a separator, because the log's file name is appended to it directly.
void SetStepLogFolder(const std::string& folder) { g_logFolder = folder; }
// The next file line is numbered 1000. The file is opened for appending, so older lines stay in
// it.
void StartStepLogFile() { g_fileCounter = kFileCounterStart; }
ActionLog* StepLogWindow() { return g_window; }

CISUWizard::CISUWizard(const std::string& title) : PropertySheet(title) { g_current = this; }

CISUWizard::~CISUWizard() {
  // A wizard made later may have taken over g_current, and destroying the older one must not clear
  // that.
  if (g_current == this) g_current = nullptr;
}

CISUWizard* CurrentWizard() { return g_current; }

// Resets every field first, so nothing of an earlier kit remains. A missing state file still gives
// true with the default state; only StateRead::Failed gives false.
bool CISUWizard::Prepare(const std::string& name) {
  installName = name;
  state = SheetState{};
  kind = kFullProduct;
  installed = false;
  config = InstallerConfig{};
  // Must come before the StepLog calls below, so that their file lines land beside this kit.
  SetStepLogFolder(KitFolderOf(name));
  ReadInstallKind(KitFile(name, ".TYP"), kind);
  const StateRead read = ReadSheetState(KitFile(name, ".DAT"), state);
  std::vector<std::string> notes;
  ReadInstallerConfig(BesideKit(name, kConfigFile), config, &notes);
  for (const std::string& note : notes) StepLog(note);
  if (read == StateRead::Failed) StepLog("setupsteps - cannot read the wizard-state file: " + KitFile(name, ".DAT"));
  return read != StateRead::Failed;
}

InfoPage::InfoPage(int templateId, const std::string& caption, const std::vector<std::string>& lines,
                   unsigned buttons)
    : PropertyPage(templateId, caption,
                   [&] {
                     // The base class needs its rows before any member of InfoPage exists, so the
                     // lambda is called at once and reads only the constructor's parameter.
                     std::vector<platform::ui::Row> rows;
                     for (const std::string& line : lines) rows.push_back({platform::ui::Kind::Label, platform::ui::IDC_STATIC, line});
                     return rows;
                   }()),
      buttons_(buttons) {}

void InfoPage::OnSetActive() { Sheet()->SetWizardButtons(buttons_); }

using namespace platform::ui;

CISplash::CISplash()
    : InfoPage(IDD_SPLASH, "Welcome to Talvo install wizard",
               {"Welcome to Talvo, the three-dimensional desktop.",
                "This wizard installs Talvo for you. Click Next to go on, or Cancel to leave."},
               PSWIZB_NEXT) {}

CISaverSplash::CISaverSplash()
    : InfoPage(IDD_SAVER_SPLASH, "Welcome to Nimbrel install wizard",
               {"Welcome to Nimbrel, the screen saver that walks through your worlds.",
                "This wizard installs it for you. Click Next to go on, or Cancel to leave."},
               PSWIZB_NEXT) {}

CIFwInfo::CIFwInfo()
    : InfoPage(IDD_FULL_INFO, "Welcome to the full installation of Talvo",
               {"The full installation puts the Talvo desktop, its worlds, wizards and tools",
                "into a folder of your own. Nothing outside it and your settings is changed."},
               PSWIZB_BACK | PSWIZB_NEXT) {}

CCWInfo::CCWInfo()
    : InfoPage(IDD_ADDON_INFO, "Adding Freebits",
               {"This pack adds worlds and items to your Talvo installation."}, PSWIZB_BACK | PSWIZB_NEXT) {}

CNWInfo::CNWInfo()
    : InfoPage(IDD_UPGRADE_INFO, "Morebits upgrade",
               {"This pack upgrades your Talvo installation."}, PSWIZB_BACK | PSWIZB_NEXT) {}

CIConfirm::CIConfirm()
    : InfoPage(IDD_CONFIRM, "Confirmation", {"The files of Talvo have been copied and registered."}, PSWIZB_NEXT) {}

CIExpect::CIExpect()
    : InfoPage(IDD_EXPECT, "What to expect",
               {"Next, the Talvo set-up program starts. It asks how Talvo should start and look,",
                "and makes its menu entries."},
               PSWIZB_BACK | PSWIZB_NEXT) {}

CISetup::CISetup()
    : InfoPage(IDD_SETUP_PAGES, "Talvo setup pages",
               {"Click Finish to start the set-up program. You can run it again at any time."},
               PSWIZB_BACK | PSWIZB_FINISH) {}

CCoolConfirm::CCoolConfirm()
    : InfoPage(IDD_ADDON_CONFIRM, "Confirmation", {"The pack has been added to your Talvo installation."},
               PSWIZB_FINISH) {}

}  // namespace setup
