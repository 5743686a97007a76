#include "speed.h"

#include <algorithm>
#include <string>

#include "common/settingsnotstored.h"
#include "corekit/registry.h"
#include "platform/ui/seams.h"

namespace controlprefs {

using namespace platform::ui;

namespace {

constexpr int kLeft = common::kDelaySliderLeft, kRight = common::kDelaySliderRight;
constexpr int kDefaultTravel = 100;
constexpr int kFlatOutOffTimer = 50;

}  // namespace

CRPerform::CRPerform()
    : PropertyPage(kTemplate, "Speed",
                   {{Kind::Group, IDC_STATIC, "Timer"},
                    {Kind::Label, kSlowLabel, "slow"},
                    {Kind::Slider, kTimerSlider, "", SameLine},
                    {Kind::Label, kTimerLabel, "", SameLine},
                    {Kind::Check, kFlatOut, "Do you want TALVO to work flat out?"},
                    {Kind::Group, IDC_STATIC, "Speed for mouse, joystick and keyboard motion"},
                    {Kind::Slider, kTravelSlider, ""}}) {
  BindCheck(kFlatOut, flatOut_);
  // Each slider sets only its own value: moving the travel slider leaves a timer that the timer
  // slider cannot show exactly as it was.
  OnChange(kTimerSlider, [this] {
    timer_ = pendingTimer_ = PositionTimer(Pos(kTimerSlider));
    ShowTimer();
    SetModified();
  });
  OnChange(kTravelSlider, [this] {
    travel_ = pendingTravel_ = std::max(Pos(kTravelSlider), kLeft);
    SetModified();
  });
  OnCommand(kFlatOut, [this] {
    timer_ = flatOut_ ? kFlatOutOffTimer : 0;
    flatOut_ = timer_ == 0;
    pendingTimer_ = timer_;
    SetRange(kTimerSlider, kLeft, kRight);
    SetPos(kTimerSlider, TimerPosition(timer_));
    ShowTimer();
    SetModified();
  });
}

void CRPerform::OnSetActive() {
  // Shown as stored unless moved here: only a move is pending, so that a speed another program set
  // since this one opened stands.
  const auto shown = [](int pending, int (*get)(unsigned*), int fallback) {
    unsigned stored = 0;
    return pending >= 0 ? pending : get(&stored) ? static_cast<int>(stored) : fallback;
  };
  SetRange(kTimerSlider, kLeft, kRight);
  timer_ = shown(pendingTimer_, RUGetRegMainTimer, 0);
  flatOut_ = timer_ == 0;
  SetPos(kTimerSlider, TimerPosition(timer_));
  ShowTimer();
  travel_ = shown(pendingTravel_, RUGetRegTravelDistance, kDefaultTravel);
  SetRange(kTravelSlider, kLeft, kRight);
  SetPos(kTravelSlider, travel_);
}

void CRPerform::ShowTimer() {
  SetText(kTimerLabel, "fast [" + std::to_string(timer_) + " ms]");
  for (int id : {kTimerSlider, kSlowLabel, kTimerLabel}) Enable(id, !flatOut_);
  UpdateData(false);
}

bool CRPerform::OnApply() {
  // Each value leaves the pending ones once stored; one not stored stays to be tried again.
  const auto store = [](int& pending, int (*set)(unsigned)) {
    if (pending >= 0 && !set(static_cast<unsigned>(pending))) return false;
    pending = -1;
    return true;
  };
  if (!store(pendingTravel_, RUSetRegTravelDistance) || !store(pendingTimer_, RUSetRegMainTimer))
    common::TellSettingsNotStored(this, "The speed settings could not be stored in your settings.",
                                  "Apply Speed Changes");
  return true;
}

}  // namespace controlprefs
