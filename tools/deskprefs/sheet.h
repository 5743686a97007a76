// The sheet of the set-up program and what its pages share. The pages by mode: the wizard shows
// README, Options and "You are ready" (or "Log Out and Log In"); the settings sheet shows
// Start/stop (unless "SetupPropNoRun"), Worlds, Options, Graphics, Speed, Account, Internet,
// README, Logs and Plugins.
//
// Accepting: Apply and OK apply the settings record once, after every page shown agreed to be
// left and accepted; the wizard's last page applies what its Finish applies.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "deskprefs.h"
#include "platform/ui/sheet.h"

namespace deskprefs {

// A line of a page saying that the desktop takes what (settings of the page) only as it opens a
// world: a desktop that runs goes on as it was until then.
platform::ui::Row TakenAsAWorldOpens(const std::string& what);

class CRSWizard : public platform::ui::PropertySheet {
 public:
  explicit CRSWizard(const RunMode& mode);
  ~CRSWizard() override;

  Mode RunMode() const { return mode_; }
  bool IsWizardRun() const { return mode_ == Mode::Wizard || mode_ == Mode::Reboot; }
  // Ends the sheet as its OK button does (the pages' checks, then one apply); the Start and
  // Un-Install buttons end the program so.
  void PressOK() { OnStandardButton(platform::ui::IDOK); }

 private:
  Mode mode_;
  std::vector<std::unique_ptr<platform::ui::PropertyPage>> pages_;
};

// A page of the set-up program.
class SetupPage : public platform::ui::PropertyPage {
 public:
  using PropertyPage::PropertyPage;

 protected:
  CRSWizard* Wizard() const { return dynamic_cast<CRSWizard*>(Sheet()); }
  bool InWizardRun() const { return Wizard() && Wizard()->IsWizardRun(); }
  // In the wizard runs only.
  void SetButtons(unsigned flags);
  // The settings sheet applies the record once, when the last page shown has accepted.
  bool OnApply() override;
  // A box with the program's name as caption, OK only.
  void Box(const std::string& text, const std::string& caption = kProgramName);
  // Tells the user that the record could not all be stored (naming the store and why); false, for
  // a page to keep the sheet open with the user's choices.
  bool TellNotStored();
  // Applies the record now, as Apply does, for a page's button that needs the settings stored
  // first (starting the desktop, say): the sheet's Apply greys, as nothing is left to apply. On a
  // failure the user is told and the record keeps what was not stored; false then.
  bool ApplyNow();
};

}  // namespace deskprefs
