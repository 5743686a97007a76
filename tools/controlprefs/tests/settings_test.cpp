// The joystick, mouse and speed tabs: what the store holds shows in the controls, and what the
// user chooses goes back, only on Apply or OK.
#include <sys/stat.h>

#include <map>

#include "calibrate.h"
#include "fixture.h"
#include "scopedenv.h"

using namespace platform::ui;

namespace controlprefs::test {
namespace {

using Values = std::map<std::string, std::string>;

class SettingsTabs : public ControlsTest {
 protected:
  void StoreAll(const Values& values) {
    for (const auto& [name, text] : values) Store(name.c_str(), text);
  }
  std::string Shown(int list) { return driver->ItemText(list, driver->CurSel(list)); }
};

// ---- joystick

TEST_F(SettingsTabs, JoystickFromTheStoreAndBack) {
  const struct {
    Values stored;
    std::vector<std::string> directions;  // Ahead, Back, Left, Right
    std::string firstButton;
    bool active;
    Values after;  // after OK without a change
  } cases[] = {
      {{},
       {"Move ahead", "Move back", "Turn left", "Turn right"},
       "Unused",
       false,
       {{"JoyAhead", "0"}, {"JoyRight", "3"}, {"KeyJoyButtonOne", "0"}, {"JoystickActive", "0"}}},
      // An action no list offers, a command no list offers: no choice or "Unused", kept.
      {{{"JoyAhead", "11"}, {"KeyJoyButtonOne", "77"}, {"JoystickActive", "1"}},
       {"", "Move back", "Turn left", "Turn right"},
       "Unused",
       true,
       {{"JoyAhead", "11"}, {"KeyJoyButtonOne", "77"}, {"JoystickActive", "1"}}},
      {{{"JoyLeft", "9"}, {"KeyJoyButtonOne", "20"}, {"JoystickActive", "2"}},
       {"Move ahead", "Move back", "Strafe right", "Turn right"},
       "Select",
       false,
       {{"JoyLeft", "9"}, {"KeyJoyButtonOne", "20"}, {"JoystickActive", "0"}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    setenv("TALVO_USER_SETTINGS", (folder / ("case" + std::to_string(++n) + ".db")).c_str(), 1);
    StoreAll(c.stored);
    Driver& d = Open(kJoystickTab);
    for (int row = 0; row < RS_JOY_ROWS; ++row)
      EXPECT_EQ(Shown(CRJoystick::kDirectionLists[row]), c.directions[row]) << row;
    EXPECT_EQ(Shown(CRJoystick::kButtonLists[0]), c.firstButton);
    EXPECT_EQ(Shown(CRJoystick::kButtonLists[3]), "Unused");
    EXPECT_EQ(d.Checked(CRJoystick::kActive), c.active);
    ASSERT_TRUE(d.Click(IDOK));
    for (const auto& [name, text] : c.after) EXPECT_EQ(Stored(name.c_str()), text) << name;
  }
}

TEST_F(SettingsTabs, JoystickChoicesAndReset) {
  Driver& d = Open(kJoystickTab);
  const int first = CRJoystick::kButtonLists[0], second = CRJoystick::kButtonLists[1];
  ASSERT_TRUE(d.Select(first, PageAt<CRJoystick>(kJoystickTab).FindExact(first, "Select")));
  ASSERT_TRUE(d.Select(second, PageAt<CRJoystick>(kJoystickTab).FindExact(second, "Paste")));
  const int ahead = CRJoystick::kDirectionLists[0];
  ASSERT_TRUE(d.Select(ahead, PageAt<CRJoystick>(kJoystickTab).FindExact(ahead, "Zoom out")));
  EXPECT_EQ(d.Count(ahead), 14);
  EXPECT_EQ(d.Count(first), 16);  // every command but "Print"
  ASSERT_TRUE(d.Click(ID_APPLY_NOW));
  EXPECT_EQ(Stored("KeyJoyButtonOne"), "20");
  EXPECT_EQ(Stored("KeyJoyButtonTwo"), "90");
  EXPECT_EQ(Stored("JoyAhead"), "13");
  ASSERT_TRUE(d.Select(first, PageAt<CRJoystick>(kJoystickTab).FindExact(first, "Unused")));
  ASSERT_TRUE(d.Click(CRJoystick::kReset));
  EXPECT_TRUE(d.Checked(CRJoystick::kActive));
  EXPECT_EQ(Shown(ahead), "Move ahead");
  EXPECT_EQ(Shown(second), "Unused");
  EXPECT_EQ(Stored("KeyJoyButtonTwo"), "90");  // nothing stored before the sheet applies
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(Stored("KeyJoyButtonOne"), "0");
  EXPECT_EQ(Stored("KeyJoyButtonTwo"), "0");
  EXPECT_EQ(Stored("JoyAhead"), "0");
  EXPECT_EQ(Stored("JoystickActive"), "1");
}

// ---- mouse

TEST_F(SettingsTabs, MouseWithNothingStored) {
  Driver& d = Open(kMouseTab);
  EXPECT_TRUE(d.Checked(CRMouse::kSimpleRadios));
  EXPECT_TRUE(d.Checked(CRMouse::kDragRadios));
  for (int box : {CRMouse::kCrossHair, CRMouse::kCentre}) {
    EXPECT_FALSE(d.Checked(box));
    EXPECT_FALSE(d.Enabled(box));
  }
  const char* defaults[] = {"Move ahead", "Move back", "Turn right", "Turn left"};
  for (int n = 0; n < 4; ++n)
    for (int list : {CRMouse::kSimpleLists[n], CRMouse::kDragLists[n]}) {
      EXPECT_EQ(Shown(list), defaults[n]) << list;
      EXPECT_FALSE(d.Enabled(list)) << list;
    }
}

TEST_F(SettingsTabs, MouseModesAndCustomBindings) {
  Driver& d = Open(kMouseTab);
  ASSERT_TRUE(d.Click(CRMouse::kSimpleRadios + 3));  // custom, from "Ignore": the hint once
  ASSERT_TRUE(d.Click(CRMouse::kSimpleRadios + 2));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Simple mouse motion: Click TALVO background once to go between\n"
                                              "   TALVO and desktop mouse usage"});
  EXPECT_TRUE(d.Enabled(CRMouse::kCentre));
  EXPECT_FALSE(d.Enabled(CRMouse::kSimpleLists[0]));
  ASSERT_TRUE(d.Click(CRMouse::kSimpleRadios + 3));
  EXPECT_EQ(Boxes().size(), 1u);
  const int ahead = CRMouse::kSimpleLists[0];
  ASSERT_TRUE(d.Select(ahead, PageAt<CRMouse>(kMouseTab).FindExact(ahead, "Zoom in")));
  ASSERT_TRUE(d.Click(CRMouse::kCrossHair));
  ASSERT_TRUE(d.Click(CRMouse::kDragRadios + 1));
  Store("KeyMseDragForward", "44");
  ASSERT_TRUE(d.Click(IDOK));
  const Values expected{{"KeyMseNormal", "3"},     {"KeyMseNormForward", "40"}, {"KeyMseNormBackward", "2"},
                        {"KeyMseNormRight", "4"},  {"KeyMseNormLeft", "3"},     {"KeyMseCrossHair", "1"},
                        {"KeyMseCenterCursor", "0"}, {"KeyMseDrag", "1"},       {"KeyMseDragForward", "44"},
                        {"KeyMseDragBackward", "missing"}};
  for (const auto& [name, text] : expected) EXPECT_EQ(Stored(name.c_str()), text) << name;

  Open(kMouseTab);
  EXPECT_EQ(Shown(ahead), "Zoom in");
  EXPECT_TRUE(driver->Checked(CRMouse::kSimpleRadios + 3));
  EXPECT_TRUE(driver->Checked(CRMouse::kDragRadios + 1));
  EXPECT_TRUE(driver->Checked(CRMouse::kCrossHair));
  EXPECT_EQ(Shown(CRMouse::kDragLists[0]), "Roll right");  // 44
}

TEST_F(SettingsTabs, MouseResetStoresModesOnly) {
  StoreAll({{"KeyMseNormal", "3"}, {"KeyMseDrag", "7"}, {"KeyMseNormForward", "58"}, {"KeyMseCenterCursor", "1"}});
  Driver& d = Open(kMouseTab);
  EXPECT_EQ(Shown(CRMouse::kSimpleLists[0]), "Zoom out");
  EXPECT_TRUE(d.Checked(CRMouse::kDragRadios));  // an unknown mode shows as "Ignore"
  ASSERT_TRUE(d.Click(CRMouse::kReset));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Shown(CRMouse::kSimpleLists[0]), "Move ahead");
  EXPECT_TRUE(d.Checked(CRMouse::kCentre));  // the boxes keep their state
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(Stored("KeyMseNormal"), "0");
  EXPECT_EQ(Stored("KeyMseDrag"), "0");
  EXPECT_EQ(Stored("KeyMseNormForward"), "58");
  EXPECT_EQ(Stored("KeyMseNormBackward"), "missing");
}

// ---- speed

TEST(SpeedSlider, TimersAndPositions) {
  const struct {
    int timer, position;
  } cases[] = {{0, 100}, {50, 90}, {450, 10}, {600, 10}, {1000, 9}, {9000, 1}, {12000, 1}};
  for (const auto& c : cases) EXPECT_EQ(TimerPosition(c.timer), c.position) << c.timer;
  for (int position = 1; position <= 100; ++position)
    EXPECT_EQ(TimerPosition(PositionTimer(position)), position) << position;
}

TEST_F(SettingsTabs, SpeedFromTheStore) {
  const struct {
    const char* timer;
    int position;
    const char* label;
    bool flatOut;
  } cases[] = {
      {"0", 100, "fast [0 ms]", true},       {"50", 90, "fast [50 ms]", false},
      {"450", 10, "fast [450 ms]", false},   {"600", 10, "fast [600 ms]", false},
      {"1000", 9, "fast [1000 ms]", false},  {"9000", 1, "fast [9000 ms]", false},
      {"12000", 1, "fast [12000 ms]", false},
  };
  for (const auto& c : cases) {
    Store("MainTimer", c.timer);
    Store("TravelDistance", "25");
    Driver& d = Open(kSpeedTab);
    EXPECT_EQ(PageAt<CRPerform>(kSpeedTab).Pos(CRPerform::kTimerSlider), c.position) << c.timer;
    EXPECT_EQ(d.Text(CRPerform::kTimerLabel), c.label);
    EXPECT_EQ(d.Checked(CRPerform::kFlatOut), c.flatOut) << c.timer;
    EXPECT_EQ(d.Enabled(CRPerform::kTimerSlider), !c.flatOut) << c.timer;
    EXPECT_EQ(PageAt<CRPerform>(kSpeedTab).Pos(CRPerform::kTravelSlider), 25);
    // Moving the travel slider leaves the timer as stored.
    ASSERT_TRUE(d.Slide(CRPerform::kTravelSlider, 30));
    ASSERT_TRUE(d.Click(IDOK));
    EXPECT_EQ(Stored("MainTimer"), c.timer);
    EXPECT_EQ(Stored("TravelDistance"), "30");
  }
}

TEST_F(SettingsTabs, SpeedWithNothingStoredWritesNothingUntilMoved) {
  Driver& d = Open(kSpeedTab);
  EXPECT_TRUE(d.Checked(CRPerform::kFlatOut));
  for (int id : {CRPerform::kTimerSlider, CRPerform::kSlowLabel, CRPerform::kTimerLabel}) EXPECT_FALSE(d.Enabled(id));
  EXPECT_EQ(PageAt<CRPerform>(kSpeedTab).Pos(CRPerform::kTravelSlider), 100);
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(Stored("MainTimer"), "missing");
  EXPECT_EQ(Stored("TravelDistance"), "missing");
}

TEST_F(SettingsTabs, SpeedChangesStayPendingAcrossTabs) {
  Store("MainTimer", "50");
  Driver& d = Open(kSpeedTab);
  ASSERT_TRUE(d.Slide(CRPerform::kTimerSlider, 1));
  EXPECT_EQ(d.Text(CRPerform::kTimerLabel), "fast [9000 ms]");
  ASSERT_TRUE(d.Slide(CRPerform::kTimerSlider, 100));
  EXPECT_EQ(d.Text(CRPerform::kTimerLabel), "fast [0 ms]");
  EXPECT_FALSE(d.Checked(CRPerform::kFlatOut));  // the box stays as it was ...
  ASSERT_TRUE(d.SelectPage(kMouseTab));
  ASSERT_TRUE(d.SelectPage(kSpeedTab));
  EXPECT_TRUE(d.Checked(CRPerform::kFlatOut));  // ... until the tab is shown again
  ASSERT_TRUE(d.Click(CRPerform::kFlatOut));
  EXPECT_EQ(d.Text(CRPerform::kTimerLabel), "fast [50 ms]");
  EXPECT_EQ(PageAt<CRPerform>(kSpeedTab).Pos(CRPerform::kTimerSlider), 90);
  EXPECT_TRUE(d.Enabled(CRPerform::kTimerSlider));
  ASSERT_TRUE(d.Slide(CRPerform::kTimerSlider, 10));
  ASSERT_TRUE(d.SelectPage(kKeyboardTab));
  ASSERT_TRUE(d.SelectPage(kSpeedTab));
  EXPECT_EQ(d.Text(CRPerform::kTimerLabel), "fast [450 ms]");
  EXPECT_EQ(Stored("MainTimer"), "50");
  ASSERT_TRUE(d.Click(CRPerform::kFlatOut));
  EXPECT_EQ(d.Text(CRPerform::kTimerLabel), "fast [0 ms]");
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(Stored("MainTimer"), "0");
}

// The tab writes only what the user moved since it showed or last applied: a speed the set-up
// program stored meanwhile stands through Apply and OK.
TEST_F(SettingsTabs, SpeedWritesOnlyWhatWasMovedSinceShownOrApplied) {
  Store("MainTimer", "50");
  Store("TravelDistance", "25");
  Driver& d = Open(kSpeedTab);
  Store("MainTimer", "120");
  ASSERT_TRUE(d.Slide(CRPerform::kTravelSlider, 30));
  ASSERT_TRUE(d.Click(ID_APPLY_NOW));
  EXPECT_EQ(Stored("MainTimer"), "120");
  EXPECT_EQ(Stored("TravelDistance"), "30");
  Store("TravelDistance", "70");
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(Stored("MainTimer"), "120");
  EXPECT_EQ(Stored("TravelDistance"), "70");
}

// ---- calibrate

TEST_F(SettingsTabs, CalibrateStartsTheCommandOfTheTable) {
  const std::string bin = folder / "bin";
  testsupport::WriteAll(bin + "/joycal", "#!/bin/sh\n");
  chmod((bin + "/joycal").c_str(), 0755);
  testsupport::ScopedEnv env;
  env.Set("PATH", bin);
  Store("1", "joycal --device \"js 0\"", kJoystickSettingsKey);
  Store("1", "no-such-mouse-tool", kMouseSettingsKey);
  Driver& d = Open(kJoystickTab);
  ASSERT_TRUE(d.Click(CRJoystick::kCalibrate));
  ASSERT_EQ(seams.launcher.started.size(), 1u);
  EXPECT_EQ(seams.launcher.started[0].program, bin + "/joycal");
  EXPECT_EQ(seams.launcher.started[0].args, (std::vector<std::string>{"--device", "js 0"}));
  EXPECT_TRUE(Boxes().empty());

  ASSERT_TRUE(d.SelectPage(kMouseTab));
  ASSERT_TRUE(d.Click(CRMouse::kCalibrate));
  EXPECT_EQ(seams.launcher.started.size(), 1u);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("Calibrate: No program to set up the mouse is installed.", 0), 0u) << Boxes()[0];

  seams.launcher.succeed = false;
  ASSERT_TRUE(d.SelectPage(kJoystickTab));
  ASSERT_TRUE(d.Click(CRJoystick::kCalibrate));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1], "Calibrate: The joystick settings program could not be started:\n" + bin + "/joycal");
}

}  // namespace
}  // namespace controlprefs::test
