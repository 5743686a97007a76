// What every page of the sheet shares: the setup it works on, filling its members from it, and the
// page's share of Apply and OK.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/sheet.h"
#include "saversetup.h"

namespace nimbrelprefs {

class SetupPage : public platform::ui::PropertyPage {
 public:
  SetupPage(SaverSetup& setup, int templateId, const std::string& tab, std::vector<platform::ui::Row> rows)
      : PropertyPage(templateId, tab, std::move(rows)), setup_(setup) {}

  // Copies the setup's fields into the page's members (before the sheet runs, and after another
  // setup was opened).
  virtual void Fill() {}

 protected:
  SaverSetup& setup_;
};

// A page whose values go into the saved setup: Apply and OK save it, once for all such pages.
class SavingPage : public SetupPage {
 public:
  using SetupPage::SetupPage;

 protected:
  bool OnApply() override {
    setup_.RequestSave();
    return true;
  }
};

}  // namespace nimbrelprefs
