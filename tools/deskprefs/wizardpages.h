// The README page (also a page of the settings sheet) and the wizard's Options, "You are ready"
// and "Log Out and Log In" pages. The first time README shows in a wizard run it performs the
// first-run set-up (FirstRunSetUp).
#pragma once

#include "sheet.h"

namespace deskprefs {

// The product's first set-up: the menu links (written in place), the install-list entries for what
// this program makes, the uninstall command, new file types, the render-driver list, build 480,
// the screen saver and the first values of the speed settings. Values the user already has stay.
void FirstRunSetUp();

class CRSReadme : public SetupPage {
 public:
  enum : int { kTemplate = 134, kReadme = 1008, kHelp = 1036 };
  CRSReadme();

 protected:
  void OnSetActive() override;
};

class CRSWizGen : public SetupPage {
 public:
  enum : int { kTemplate = 143, kStartAutomatically = 1003, kScreensaver = 1004, kDesktopWorld = 1063, kDemoWorld = 1064 };
  CRSWizGen();

 protected:
  void OnInitPage() override;
  void OnSetActive() override;

 private:
  void ChooseWorld(int radio, const char* world);
  int startAutomatically_ = 0;
  int screensaver_ = 0;
};

class CRSConfirm : public SetupPage {
 public:
  enum : int { kTemplate = 144 };
  CRSConfirm();

 protected:
  void OnSetActive() override;
  bool OnWizardFinish() override;
};

class CRSReboot : public SetupPage {
 public:
  enum : int { kTemplate = 135 };
  static const char* const kLogOutText;
  CRSReboot();

 protected:
  void OnSetActive() override;
  bool OnWizardFinish() override;
};

}  // namespace deskprefs
