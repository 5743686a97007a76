#include "atdialog.h"

#include "platform/ui/seams.h"
#include "spinbuttons.h"
#include "stringtable.h"

namespace oxelpad {

using namespace platform::ui;

namespace {

Row SpinRow(int id) {
  return {Kind::Custom, id, "", SameLine, [](QWidget* parent) { return new SpinButtons(parent); }};
}

void Fill(ControlSet& set, int id, const std::vector<std::string>& entries, int selected) {
  set.ResetContent(id);
  for (const std::string& entry : entries) set.AddString(id, entry);
  set.SetCurSel(id, selected);
}

}  // namespace

CRAtDetail::CRAtDetail(QWidget* parent)
    : Dialog(kTemplate, "Enter \"AT\" Event Details",
             {{Kind::Label, IDC_STATIC, "Pattern"},
              {Kind::Edit, kPattern, "", SameLine | ReadOnly},
              {Kind::Radio, kMonthly, "Monthly (month and date)"},
              {Kind::Radio, kWeekly, "Weekly (day of the week)", SameLine},
              {Kind::Label, IDC_STATIC, "Year"},
              {Kind::DropList, kYear, "", SameLine},
              {Kind::Label, IDC_STATIC, "Month", SameLine},
              {Kind::DropList, kMonth, "", SameLine},
              {Kind::Label, IDC_STATIC, "Date", SameLine},
              {Kind::DropList, kDate, "", SameLine},
              {Kind::Label, IDC_STATIC, "Day", SameLine},
              {Kind::DropList, kDay, "", SameLine},
              {Kind::Label, IDC_STATIC, "Hour"},
              {Kind::DropList, kHour, "", SameLine},
              {Kind::Label, IDC_STATIC, "Minute", SameLine},
              {Kind::Edit, kMinute, "", SameLine | ReadOnly},
              SpinRow(kMinuteSpin),
              {Kind::Label, IDC_STATIC, "Second", SameLine},
              {Kind::Edit, kSecond, "", SameLine | ReadOnly},
              SpinRow(kSecondSpin),
              {Kind::Label, IDC_STATIC, "Clicks", SameLine},
              {Kind::DropList, kClicks, "", SameLine},
              {Kind::Button, kPresetApril, "Trigger once on April 1 2000"},
              {Kind::Button, kPresetMonday, "Trigger every Monday at 9 AM", SameLine},
              {Kind::Button, kPresetMinute, "Trigger once a minute", SameLine},
              {Kind::Button, kValidate, "Validate"},
              {Kind::Button, IDOK, "OK", SameLine | Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help", SameLine}},
             parent) {
  const struct {
    int id;
    int AtState::*index;
  } lists[] = {{kYear, &AtState::year}, {kMonth, &AtState::month}, {kDate, &AtState::date},
               {kDay, &AtState::day},   {kHour, &AtState::hour},   {kClicks, &AtState::clicks}};
  for (const auto& list : lists)
    OnChange(list.id, [this, list] {
      state_.*list.index = CurSel(list.id);
      Compose();
    });
  OnCommand(kMonthly, [this] {
    state_.weekly = false;
    ShowMode();
    Compose();
  });
  OnCommand(kWeekly, [this] {
    state_.weekly = true;
    ShowMode();
    Compose();
  });
  static_cast<SpinButtons*>(Control(kMinuteSpin))->onStep = [this](int delta) { Spin(true, delta); };
  static_cast<SpinButtons*>(Control(kSecondSpin))->onStep = [this](int delta) { Spin(false, delta); };
  OnCommand(kPresetApril, [this] { Preset(AtPreset::OnceOnApril1st2000); });
  OnCommand(kPresetMonday, [this] { Preset(AtPreset::EveryMondayAt9); });
  OnCommand(kPresetMinute, [this] { Preset(AtPreset::OnceAMinute); });
  OnCommand(kValidate, [this] { Check(true); });
  OnCommand(ID_HELP, [this] {
    if (help) help();
  });
}

void CRAtDetail::OnInitDialog() {
  tagRDATETIME now{};
  const bool haveClock = clock && clock(&now);
  state_ = AllAtState((haveClock ? now.year : kYearWithoutClock) + kYearsAhead);
  const bool fromClock = pattern_.empty();
  if (!fromClock) ParsePattern(pattern_, state_);
  else if (haveClock) SetFromClock(now, state_);
  Show();
  if (fromClock) Compose();
  else SetText(kPattern, pattern_);  // as stored, until something changes
}

void CRAtDetail::Show() {
  Fill(*this, kYear, state_.years, state_.year);
  Fill(*this, kMonth, MonthEntries(), state_.month);
  Fill(*this, kDate, DateEntries(), state_.date);
  Fill(*this, kDay, DayEntries(), state_.day);
  Fill(*this, kHour, HourEntries(), state_.hour);
  Fill(*this, kClicks, ClickEntries(), state_.clicks);
  SetText(kMinute, state_.minute);
  SetText(kSecond, state_.second);
  ShowMode();
}

void CRAtDetail::ShowMode() {
  SetChecked(kMonthly, !state_.weekly);
  SetChecked(kWeekly, state_.weekly);
  Enable(kMonth, !state_.weekly);
  Enable(kDate, !state_.weekly);
  Enable(kDay, state_.weekly);
}

void CRAtDetail::Compose() {
  pattern_ = ComposePattern(state_);
  SetText(kPattern, pattern_);
}

void CRAtDetail::Spin(bool minute, int delta) {
  std::string& value = minute ? state_.minute : state_.second;
  value = SpinStep(value, delta);
  SetText(minute ? kMinute : kSecond, value);
  Compose();
}

void CRAtDetail::Preset(AtPreset preset) {
  ApplyPreset(preset, state_);
  Show();
  Compose();
}

bool CRAtDetail::Check(bool tellSuccess) {
  Compose();
  pattern_ = pattern_.substr(0, kMaxAtPattern);
  const int refusal = CheckPattern(pattern_);
  if (refusal) {
    MessageBox(this, String(refusal), String(kStrAtValidateTitle));
    return false;
  }
  if (tellSuccess) MessageBox(this, String(kStrAtOk), String(kStrAtValidateTitle));
  return true;
}

void CRAtDetail::OnOK() {
  if (Check(false)) EndDialog(IDOK);
}

}  // namespace oxelpad
