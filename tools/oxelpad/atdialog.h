// CRAtDetail (dialog 141): builds the time pattern of an AT row from lists, offers three presets
// and checks the pattern against the rules before it is taken.
//
//   CRAtDetail at(parent);
//   at.SetPattern(current);               // empty: the lists start at the local date and time
//   if (at.Run() == IDOK) use(at.Pattern());
#pragma once

#include <functional>
#include <string>

#include "atpattern.h"
#include "corekit/datetime.h"
#include "platform/ui/dialog.h"

namespace oxelpad {

class CRAtDetail : public platform::ui::Dialog {
 public:
  enum : int {
    kTemplate = 141,
    kPattern = 1041,
    kYear = 1043,
    kMonth = 1044,
    kDay = 1046,
    kMonthly = 1050,
    kWeekly = 1051,
    kDate = 1055,
    kHour = 1056,
    kClicks = 1059,
    kMinute = 1062,
    kMinuteSpin = 1064,
    kSecond = 1065,
    kSecondSpin = 1066,
    kPresetApril = 1067,
    kPresetMonday = 1068,
    kPresetMinute = 1069,
    kValidate = 1070,
  };

  explicit CRAtDetail(QWidget* parent = nullptr);

  void SetPattern(const std::string& pattern) { pattern_ = pattern; }
  // The pattern taken by OK (at most 64 characters).
  const std::string& Pattern() const { return pattern_; }

  // The local date and time (RUGetDateTime); 0 when it cannot be had.
  std::function<int(tagRDATETIME*)> clock = RUGetDateTime;
  // The owner's Help command.
  std::function<void()> help;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void Show();
  void ShowMode();
  void Compose();
  void Spin(bool minute, int delta);
  void Preset(AtPreset preset);
  bool Check(bool tellSuccess);

  AtState state_;
  std::string pattern_;
};

}  // namespace oxelpad
