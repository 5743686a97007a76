// The "Speed" tab: how often the desktop drives the world (the main timer in milliseconds, or flat
// out without a timer) and how far one step of keyboard, joystick or mouse motion goes.
#pragma once

#include "common/delayslider.h"
#include "platform/ui/sheet.h"

namespace controlprefs {

// The timer slider's position (1 to 100) for a timer, and the timer of a position.
inline int TimerPosition(int milliseconds) { return common::DelayPosition(milliseconds); }
inline int PositionTimer(int position) { return common::PositionDelay(position); }

class CRPerform : public platform::ui::PropertyPage {
 public:
  static constexpr int kTemplate = 144;
  enum : int { kTimerSlider = 1011, kTravelSlider = 1012, kSlowLabel = 1053, kTimerLabel = 1034, kFlatOut = 1051 };

  CRPerform();

 protected:
  void OnSetActive() override;
  bool OnApply() override;

 private:
  void ShowTimer();

  // What the user set here and is not stored yet; -1: nothing pending.
  int pendingTimer_ = -1;
  int pendingTravel_ = -1;
  int timer_ = 0;
  int travel_ = 0;
  int flatOut_ = 0;
};

}  // namespace controlprefs
