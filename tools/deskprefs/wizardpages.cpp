#include "wizardpages.h"

#include "actions.h"
#include "common/about.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/driverlist.h"
#include "envkit/inputbindings.h"
#include "envkit/installdirs.h"
#include "envkit/saversettings.h"
#include "envkit/shortcuts.h"
#include "platform/ui/seams.h"
#include "programs.h"
#include "record.h"
#include "talvoversion.h"

namespace deskprefs {

using namespace platform::ui;

namespace {

constexpr int kFirstResolution = 0;
constexpr unsigned kFirstMainTimer = 50;
constexpr unsigned kFirstTravelDistance = 25;
constexpr const char* kMouseDrag = "KeyMseDrag";
constexpr const char* kSaverSettingsKey = "Software\\Nimbrel\\Screensaver\\Settings";
constexpr const char* kStandardWorld = "/TALVO480/desktop480.rwq";
constexpr const char* kDemoWorldFile = "/the_star_gallery_480/the_star_gallery_480.rwq";

}  // namespace

void FirstRunSetUp() {
  // Written in place: a link that cannot be written again keeps the one there.
  RSAddShortcutToStartMenu(nullptr);
  State().firstRunDone = true;
  RecordUserKeys();
  RecordMenuLinks();
  WriteUninstallCommand();
  TransferFileTypes();
  RSSetStockRGXEntries();
  RUSetRegBuildNumber(TALVO_BUILD_NUMBER);
  InstallScreensaver();
  char text[RU_MAX_PATH + 1];
  if (!RUGetRegText(HKEY_CURRENT_USER, kSaverSettingsKey, "UseWorld", text)) RSSetDefaultScreensaver();
  // First values only: an install over an earlier one keeps the user's.
  int number = 0;
  unsigned value = 0;
  if (!RUGetRegResolution(&number)) RUSetRegResolution(kFirstResolution);
  if (!RUGetRegMainTimer(&value)) RUSetRegMainTimer(kFirstMainTimer);
  if (!RUGetRegTravelDistance(&value)) RUSetRegTravelDistance(kFirstTravelDistance);
  if (!RSGetMouseConfigCmd(kMouseDrag, &number)) RSSetMouseConfigCmd(kMouseDrag, 1);
}

// README

CRSReadme::CRSReadme()
    : SetupPage(kTemplate, "README",
                {{Kind::Label, IDC_STATIC, "Read the README file for the latest news about Talvo."},
                 {Kind::Button, kReadme, "Look at README file..."},
                 {Kind::Button, kHelp, "Talvo F1 help..."}}) {
  OnCommand(kReadme, [this] {
    const std::string home = InstallFolder();
    if (home.empty()) return Box(NoSettingsText());
    const std::string readme = home + "README.TXT";
    if (!IsReadableFile(readme)) return Box("Cannot open the README file for reading.");
    if (!OpenTarget(readme)) Box(common::NoTextViewerText(readme));
  });
  OnCommand(kHelp, [this] { common::OpenHelp(this); });
}

void CRSReadme::OnSetActive() {
  SetButtons(PSWIZB_NEXT);
  if (InWizardRun() && !State().firstRunDone) FirstRunSetUp();
}

// Options (wizard)

CRSWizGen::CRSWizGen()
    : SetupPage(kTemplate, "Options",
                {{Kind::Check, kStartAutomatically, "Talvo starts when your session starts."},
                 {Kind::Check, kScreensaver, "Add Nimbrel screensaver to the screen-saver settings?"},
                 {Kind::Group, IDC_STATIC, "Your first world"},
                 {Kind::Radio, kDesktopWorld, "Talvo 3D Desktop"},
                 {Kind::Radio, kDemoWorld, "Lumbrix demo presentation"}}) {
  BindCheck(kStartAutomatically, startAutomatically_);
  BindCheck(kScreensaver, screensaver_);
  OnCommand(kStartAutomatically, [this] {
    SetModified();
    UpdateData(true);
    Record().startAutomatically = startAutomatically_ != 0;
  });
  OnCommand(kScreensaver, [this] {
    SetModified();
    UpdateData(true);
    Record().screensaver = screensaver_ != 0;
  });
  OnCommand(kDesktopWorld, [this] { ChooseWorld(kDesktopWorld, kStandardWorld); });
  OnCommand(kDemoWorld, [this] { ChooseWorld(kDemoWorld, kDemoWorldFile); });
}

void CRSWizGen::ChooseWorld(int radio, const char* world) {
  SetChecked(kDesktopWorld, radio == kDesktopWorld);
  SetChecked(kDemoWorld, radio == kDemoWorld);
  char worlds[RU_MAX_PATH + 1];
  if (RSGetWorldDir(worlds)) RSSetUserDesktop((std::string(worlds) + world).c_str());
  SetModified();
}

// The world choice is made once: going back and forth keeps the user's.
void CRSWizGen::OnInitPage() {
  SetChecked(kDesktopWorld, true);
  SetChecked(kDemoWorld, false);
}

void CRSWizGen::OnSetActive() {
  SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
  if (Record().startAutomatically) {
    startAutomatically_ = *Record().startAutomatically;
  } else {
    startAutomatically_ = RSIsShortcutInStartUp(nullptr);
    // Points the link at this install's program, written over the old one.
    if (startAutomatically_) RSAddShortcutToStartUp(nullptr);
  }
  screensaver_ = Record().screensaver ? *Record().screensaver : RSIsScreensaverInstalled();
  UpdateData(false);
}

// You are ready

CRSConfirm::CRSConfirm()
    : SetupPage(kTemplate, "You are ready",
                {{Kind::Label, IDC_STATIC, "Talvo is set up and ready to start."},
                 {Kind::Label, IDC_STATIC, "Press Finish to keep your choices and leave the set-up."}}) {}

void CRSConfirm::OnSetActive() { SetButtons(PSWIZB_BACK | PSWIZB_FINISH); }

bool CRSConfirm::OnWizardFinish() {
  if (!ApplyDesktopWorld()) return TellNotStored();
  ApplyStartAutomatically();
  ApplyScreensaver();
  return true;
}

// Log Out and Log In

const char* const CRSReboot::kLogOutText =
    "Talvo is set up. Please log out and log in again to finish the installation.";

CRSReboot::CRSReboot()
    : SetupPage(kTemplate, "Log Out and Log In",
                {{Kind::Label, IDC_STATIC, "Some files are replaced when you next log in."},
                 {Kind::Label, IDC_STATIC, "Press Finish, then log out and log in again."}}) {}

void CRSReboot::OnSetActive() { SetButtons(PSWIZB_BACK | PSWIZB_FINISH); }

bool CRSReboot::OnWizardFinish() {
  if (!ApplyAll()) return TellNotStored();
  MessageBox(this, kLogOutText, kProgramName, MB_OK | MB_ICONINFORMATION);
  return true;
}

}  // namespace deskprefs
