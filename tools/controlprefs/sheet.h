// The "Setup TALVO Controls" sheet: five tabs (Keyboard, Joystick, Mouse, Speed, GoTo Markers).
// Each settings tab loads its values the first time it is shown and stores them when the sheet is
// applied (Apply or OK); a tab never shown stores nothing.
#pragma once

#include <memory>

#include "gotomarkers.h"
#include "joystick.h"
#include "keyboard.h"
#include "mouse.h"
#include "platform/ui/sheet.h"
#include "speed.h"

class CWorldProp;

namespace controlprefs {

extern const char* const kCaption;

class CRWizConfig : public platform::ui::PropertySheet {
 public:
  // world: the record whose go-to markers the last tab edits; nullptr without a running world.
  explicit CRWizConfig(CWorldProp* world);
  ~CRWizConfig() override;

 private:
  CRKeyBoard keyboard_;
  CRJoystick joystick_;
  CRMouse mouse_;
  CRPerform speed_;
  CRGoTo markers_;
};

// Runs the sheet; true when it ended with OK.
bool RunSheet(CWorldProp* world);

}  // namespace controlprefs
