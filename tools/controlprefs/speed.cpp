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
  SetRange(kTimerSlider, kLeft, kRight);
  if (pendingTimer_ < 0) {
    unsigned stored = 0;
    if (RUGetRegMainTimer(&stored)) pendingTimer_ = static_cast<int>(stored);
  }
  timer_ = std::max(pendingTimer_, 0);
  flatOut_ = timer_ == 0;
  SetPos(kTimerSlider, TimerPosition(timer_));
  ShowTimer();
  if (pendingTravel_ < 0) {
    unsigned stored = 0;
    if (RUGetRegTravelDistance(&stored)) pendingTravel_ = static_cast<int>(stored);
  }
  travel_ = pendingTravel_ >= 0 ? pendingTravel_ : kDefaultTravel;
  SetRange(kTravelSlider, kLeft, kRight);
  SetPos(kTravelSlider, travel_);
}

void CRPerform::ShowTimer() {
  SetText(kTimerLabel, "fast [" + std::to_string(timer_) + " ms]");
  for (int id : {kTimerSlider, kSlowLabel, kTimerLabel}) Enable(id, !flatOut_);
  UpdateData(false);
}

bool CRPerform::OnApply() {
  const bool stored = (pendingTravel_ < 0 || RUSetRegTravelDistance(static_cast<unsigned>(pendingTravel_))) &&
                      (pendingTimer_ < 0 || RUSetRegMainTimer(static_cast<unsigned>(pendingTimer_)));
  if (!stored)
    common::TellSettingsNotStored(this, "The speed settings could not be stored in your settings.",
                                  "Apply Speed Changes");
  return true;
}

}  // namespace controlprefs
