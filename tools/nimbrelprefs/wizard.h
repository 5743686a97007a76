// The sheet "CAWizard": the setup's pages whose flags read "YES", in a fixed order, over one setup.
// Apply and OK save the setup once, after every page shown has taken its values.
#pragma once

#include <vector>

#include "exportpage.h"
#include "graphix.h"
#include "journey.h"
#include "links.h"
#include "platform/ui/sheet.h"
#include "welcome.h"
#include "worldpages.h"

namespace nimbrelprefs {

class CAWizard : public platform::ui::PropertySheet {
 public:
  CAWizard(SaverSetup& setup, QWidget* parent = nullptr);
  ~CAWizard() override;

  // Every page, in the sheet's order, whether added or not.
  std::vector<SetupPage*> AllPages();
  void FillPages();

 protected:
  bool OnApplied() override;

 private:
  SaverSetup& setup_;
  CANXWelcome welcome_;
  CAGeneral general_;
  CANXWorld world_;
  CANXJourney journey_;
  CANXOptions options_;
  CANXGraphix graphix_;
  CANXThings things_;
  CANXLinks links_;
  CANXExport export_;
};

}  // namespace nimbrelprefs
