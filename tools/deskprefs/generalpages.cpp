/*
 * Fills two pages of the settings sheet and turns clicks and slider moves into entries of the
 * shared settings record. Each time a page becomes active, OnSetActive takes a value from the
 * record if the user has already chosen one, and otherwise from the store or a fallback. The
 * handlers go the other way and write only the setting that was touched. Showing the Options page
 * can also rewrite the start-up link, the one change made here without a click.
 */
#include "generalpages.h"

#include <algorithm>
#include <optional>
#include <string>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "desktopcontrol.h"
#include "envkit/installdirs.h"
#include "envkit/saversettings.h"
#include "envkit/shortcuts.h"
#include "platform/sys/desktop.h"
#include "platform/ui/seams.h"
#include "programs.h"
#include "record.h"

namespace deskprefs {

using namespace platform::ui;

namespace {

constexpr int kSliderMin = 1, kSliderMax = 100, kSliderTick = 10;
constexpr int kSecond = 1000;
constexpr int kFlatOutOff = 50;
constexpr int kNoTravelStored = 100;

// A flag as read: 1 when it reads as 1 (or as anything but 0, onUnlessZero); fallback when it
// could not be read.
int FlagRead(bool readable, unsigned value, int fallback, bool onUnlessZero) {
  // With onUnlessZero a stored 2 reads as on; without it only 1 does, so the same 2 reads as off.
  if (!readable) return fallback;
  return onUnlessZero ? value != 0 : value == 1;
}

// A stored flag.
int StoredFlag(int (*get)(unsigned*), int fallback, bool onUnlessZero) {
  unsigned value = 0;
  const bool readable = get(&value) != 0;
  return FlagRead(readable, value, fallback, onUnlessZero);
}

// A flag the running desktop follows (name: its value's): what the desktop keeps to over the
// store where it holds a change the store could not take, else the stored flag.
int FollowedFlag(const char* name, int (*get)(unsigned*), int fallback, bool onUnlessZero) {
  unsigned value = 0;
  const bool readable = get(&value) != 0;
  // The desktop is told what the store holds, with -1 for unreadable, because its answer depends
  // on that. A held value wins even when the store could not be read, and any held number but 0
  // counts as on.
  if (const std::optional<int> held = HeldByDesktop(name, readable ? static_cast<int>(value) : -1)) return *held != 0;
  return FlagRead(readable, value, fallback, onUnlessZero);
}

// The record's entry for a check box, by reference so that handlers can set it. An empty entry
// means the user has not chosen, which differs from a stored false. Any id without a case lands on
// ignoreDisplayChange, so a new box needs its own case.
std::optional<bool>& Setting(int id) {
  SettingsRecord& r = Record();
  switch (id) {
    case CRSGen::kHints: return r.hints;
    case CRSGen::kStartAutomatically: return r.startAutomatically;
    case CRSGen::kAutosave: return r.autosave;
    case CRSGen::kWallpaper: return r.wallpaper;
    case CRSGen::kBackground: return r.background;
    case CRSGen::kScreensaver: return r.screensaver;
    default: return r.ignoreDisplayChange;
  }
}

}  // namespace

// Two scales share the slider: 5 ms a step below one second, one second a step from there on. 50
// ms gives p = 10 and position 90; 2000 ms gives p = 92 and position 8. The clamp keeps long
// intervals on the slider: 10000 ms would be position 0 and becomes 1.
int SliderOfInterval(int milliseconds) {
  const int p = milliseconds < kSecond ? milliseconds / 5 : milliseconds / kSecond + 90;
  return std::clamp(kSliderMax - p, kSliderMin, kSliderMax);
}

// Positions 1 to 9 stand for 9000 down to 1000 ms, positions 10 to 100 for 450 down to 0 ms.
// Position 90 gives 50 ms and position 8 gives 2000 ms, matching SliderOfInterval; in-between
// values are rounded, so 7 ms shows at 99, which reads back as 5 ms.
int IntervalOfSlider(int position) {
  return position < kSliderTick ? 10000 - kSecond * position : 500 - 5 * position;
}

// Options

CRSGen::CRSGen()
    : SetupPage(kTemplate, "Options",
                {{Kind::Check, kHints, "  Show &hints and tips when Talvo starts?"},
                 {Kind::Check, kStartAutomatically, "  Do you want Talvo to start auto&matically?"},
                 {Kind::Check, kAutosave, "  Auto&save desktop on Talvo shutdown?"},
                 {Kind::Check, kWallpaper, "  Autosave desktop view as static &wallpaper?"},
                 {Kind::Check, kBackground, "  Keep Talvo &running in the background?"},
                 {Kind::Check, kScreensaver, "  Make Nimbrel screensaver available?"},
                 {Kind::Check, kIgnoreDisplayChange, "  Do you want Talvo to ignore display changes?"},
                 TakenAsAWorldOpens("the choice on display changes"),
                 {Kind::Button, kControls, "Controls..."},
                 {Kind::Button, kConfigure, "Configure...", SameLine}}),
      boxes_{{kHints, 0}, {kStartAutomatically, 0}, {kAutosave, 0}, {kWallpaper, 0},
             {kBackground, 0}, {kScreensaver, 0}, {kIgnoreDisplayChange, 0}} {
  // The handler captures the id by value, since box is gone once the loop ends. UpdateData(true)
  // has to come before Value(id) is read, as it brings the clicked state into the bound value.
  for (Box& box : boxes_) {
    BindCheck(box.id, box.value);
    OnCommand(box.id, [this, id = box.id] {
      SetModified();
      UpdateData(true);
      Setting(id) = Value(id) != 0;
      if (id == kWallpaper && Value(id)) TellWhereTheWallpaperGoes();
    });
  }
  OnCommand(kControls, [this] { StartFromBin(this, "controlprefs", "Starting Keyboard Setup"); });
  OnCommand(kConfigure, [this] { StartFromBin(this, "nimbrelprefs", "Starting screensaver setup"); });
}

void CRSGen::TellWhereTheWallpaperGoes() {
  if (platform::sys::RunningDesktop() != platform::sys::DesktopKind::Other) return;
  char file[RU_MAX_PATH + 1] = "";
  if (!RSGetUserWallPaperFileName(file)) return;
  MessageBox(this,
             std::string("Talvo cannot set the wallpaper of this desktop by itself.  The view is saved at every "
                         "shutdown as\n") +
                 file + "\nChoose that picture in the desktop's own settings to see it as the wallpaper.",
             "Wallpaper", MB_OK | MB_ICONINFORMATION);
}

// An id that is not in boxes_ yields the first box's value, so callers must pass one of the seven
// ids.
int& CRSGen::Value(int id) {
  for (Box& box : boxes_)
    if (box.id == id) return box.value;
  return boxes_[0].value;
}

void CRSGen::OnSetActive() {
  // The user's choice in this run comes first; stored is called only without one, so the store and
  // the desktop are not asked for a setting already chosen.
  auto shown = [](int id, auto stored) -> int {
    const std::optional<bool>& set = Setting(id);
    return set ? *set : stored();
  };
  Value(kHints) = shown(kHints, [] { return StoredFlag(RUGetRegHintNumber, 1, true); });
  // Once the user has ticked or cleared this box, the link is neither looked up nor rewritten
  // here.
  Value(kStartAutomatically) = shown(kStartAutomatically, [] {
    const int there = RSIsShortcutInStartUp(nullptr);
    // Points the link at this install's program, written over the old one.
    if (there) RSAddShortcutToStartUp(nullptr);
    return there;
  });
  // Autosave and Background go through FollowedFlag because the running desktop may keep to
  // another value than the store's. The last two arguments are the fallback and the reading rule:
  // Background is on when unreadable, Autosave off.
  Value(kAutosave) = shown(kAutosave, [] { return FollowedFlag("Autosave", RUGetRegAutosave, 0, false); });
  Value(kWallpaper) = shown(kWallpaper, [] { return StoredFlag(RUGetRegAutoWallPaper, 0, false); });
  Value(kBackground) =
      shown(kBackground, [] { return FollowedFlag("Background", RUGetRegBackgroundRunning, 1, true); });
  Value(kScreensaver) = shown(kScreensaver, [] { return RSIsScreensaverInstalled(); });
  Value(kIgnoreDisplayChange) =
      shown(kIgnoreDisplayChange, [] { return StoredFlag(RUGetRegDisableDisplayChange, 0, false); });
  UpdateData(false);
}

// Speed

CRSPerform::CRSPerform()
    : SetupPage(kTemplate, "Speed",
                {{Kind::Check, kFlatOut, "Do you want Talvo to work flat out?"},
                 {Kind::Group, IDC_STATIC, "Timer"},
                 {Kind::Label, kSlowText, "slow"},
                 {Kind::Slider, kTimerSlider, "", SameLine},
                 {Kind::Label, kTimerText, "", SameLine},
                 {Kind::Group, IDC_STATIC, "Travel distance"},
                 {Kind::Slider, kTravelSlider, ""}}) {
  BindCheck(kFlatOut, flatOut_);
  OnChange(kTimerSlider, [this] {
    interval_ = IntervalOfSlider(Pos(kTimerSlider));
    Record().mainTimer = interval_;
    ShowInterval();
    SetModified();
  });
  OnChange(kTravelSlider, [this] {
    // Keeps the distance at 1 or more, whatever position the slider reports.
    travel_ = std::max(Pos(kTravelSlider), kSliderMin);
    Record().travelDistance = travel_;
    SetModified();
  });
  // flatOut_ still holds the state before the click, so it picks the new interval first and is
  // flipped afterwards. Turning flat out off sets 50 ms, slider position 90, and not the interval
  // used before; turning it on sets 0, position 100.
  OnCommand(kFlatOut, [this] {
    interval_ = flatOut_ ? kFlatOutOff : 0;
    flatOut_ = !flatOut_;
    Record().mainTimer = interval_;
    SetPos(kTimerSlider, SliderOfInterval(interval_));
    ShowInterval();
    SetModified();
  });
}

void CRSPerform::OnSetActive() {
  SetRange(kTimerSlider, kSliderMin, kSliderMax);
  SetRange(kTravelSlider, kSliderMin, kSliderMax);
  // What is stored is shown, not taken into the record: a value set meanwhile elsewhere (the
  // controls program has a speed page) survives OK here.
  unsigned stored = 0;
  // This asks whether an interval was chosen, not whether it is nonzero: a recorded 0 is a real
  // choice and means flat out. An interval that cannot be read also becomes 0 and shows as flat
  // out.
  if (Record().mainTimer)
    interval_ = *Record().mainTimer;
  else
    interval_ = RUGetRegMainTimer(&stored) ? static_cast<int>(stored) : 0;
  flatOut_ = interval_ == 0;
  SetPos(kTimerSlider, SliderOfInterval(interval_));
  if (Record().travelDistance)
    travel_ = *Record().travelDistance;
  else
    travel_ = RUGetRegTravelDistance(&stored) ? static_cast<int>(stored) : kNoTravelStored;
  SetPos(kTravelSlider, travel_);
  ShowInterval();
}

// The slider and its labels are disabled while flat out is on, and UpdateData(false) puts flatOut_
// back into the check box.
void CRSPerform::ShowInterval() {
  SetText(kTimerText, "fast [" + std::to_string(interval_) + " ms]");
  for (int id : {kTimerSlider, kSlowText, kTimerText}) Enable(id, !flatOut_);
  UpdateData(false);
}

}  // namespace deskprefs
