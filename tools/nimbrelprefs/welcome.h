// The "Welcome" page, the "Things to try" page and the about box of a branded setup: pages that
// greet, help and tell, and edit nothing.
#pragma once

#include "platform/ui/dialog.h"
#include "setuppage.h"

namespace nimbrelprefs {

// The about box of a setup that brings its own about text ([WAB]).
class CAboutText : public platform::ui::Dialog {
 public:
  static constexpr int kTemplate = 141;
  enum : int { kText = 1037 };
  CAboutText(const std::string& text, QWidget* parent);
  std::string text;
};

class CANXWelcome : public SetupPage {
 public:
  static constexpr int kTemplate = 144;
  enum : int { kAbout = 1000, kFoot = 1031 };
  explicit CANXWelcome(SaverSetup& setup);
  void Fill() override;

  std::string foot;  // [LIC]
};

class CANXThings : public SetupPage {
 public:
  static constexpr int kTemplate = 135;
  enum : int { kMore = 1008 };
  explicit CANXThings(SaverSetup& setup);
};

}  // namespace nimbrelprefs
