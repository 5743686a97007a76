// The "Joystick" tab: the action each direction of the stick drives, the command each of its four
// buttons gives, and whether the desktop answers the joystick at all.
#pragma once

#include "envkit/inputbindings.h"
#include "platform/ui/sheet.h"

namespace controlprefs {

class CRJoystick : public platform::ui::PropertyPage {
 public:
  static constexpr int kTemplate = 104;
  enum : int { kReset = 1000, kCalibrate = 1012, kActive = 1046 };
  // Ahead, Back, Left, Right, as the direction table's rows.
  static constexpr int kDirectionLists[RS_JOY_ROWS] = {1019, 1020, 1022, 1021};
  static constexpr int kButtonLists[RS_JOY_BUTTONS] = {1023, 1024, 1025, 1026};

  CRJoystick();

 protected:
  void OnInitPage() override;
  bool OnApply() override;

 private:
  void ShowTables();

  int directions_[RS_JOY_ROWS][2] = {};
  int buttons_[RS_JOY_BUTTONS][2] = {};
  int active_ = 0;
};

}  // namespace controlprefs
