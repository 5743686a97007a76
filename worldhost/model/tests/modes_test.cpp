/*
 * Drives the functions that switch and query the program's modes, then looks at the cursor the
 * host shows, the stored settings and the driver's calls. The functions take no object: they find
 * the world, the display, the sound and the plug-in list through shared engine state, which the
 * fixture fills and some tests empty again. Most switches answer 1 when done and 2 when refused or
 * when their object is absent, while questions then answer 0. Several options are also stored as
 * settings, and a change made there from outside has to be noticed.
 */
#include "worldhost/modes.h"

#include <gtest/gtest.h>

#include "corekit/registry.h"
#include "corekit/sound.h"
#include "corekit/streamplugin.h"
#include "engine.h"
#include "support/enginescope.h"
#include "support/mockdriver.h"
#include "worldhost/hostobjects.h"
#include "worldhost/inputmap.h"
#include "worldhost/world.h"

namespace {

class Modes : public ::testing::Test {
 protected:
  void SetUp() override {
    world.WOInitialise();
    WHState().world = &world;
  }
  // Reads the cursor back from the host, so a test sees what was really shown and not what was
  // asked for.
  int Cursor() { return scope.Host().ShownCursor(); }

  // Declared ahead of the world, so it is set up first and outlives it.
  whtest::EngineScope scope;
  CRWorld world;
};

TEST_F(Modes, CursorKindsByDesignAndPresentationMode) {
  struct Case {
    // One row gives the cursor number for the same kind in three modes. Kind 8, for example, shows
    // 12 normally, 3 in design mode and 12 again in presentation mode.
    int kind, plain, design, presentation;
  } cases[] = {
      {1, 1, 2, 15}, {5, 1, 2, 15}, {2, 5, 6, 5},   {3, 9, 9, 9},    {4, 10, 10, 10}, {6, 3, 4, 3},
      {7, 7, 8, 7},  {8, 12, 3, 12}, {9, 3, 3, 3}, {10, 14, 14, 14}, {11, 14, 14, 14}, {12, 99, 99, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::pair<int, int> modes[] = {{0, 0}, {1, 0}, {0, 1}};  // design, presentation
    const int expected[] = {c.plain, c.design, c.presentation};
    for (int m = 0; m < 3; ++m) {
      // Both switches are set in each round, so design mode from the second round does not remain
      // on in the third.
      scope.Display().RDSetDesignMode(modes[m].first);
      scope.Display().RDSetLumbrixMode(modes[m].second);
      RAPUpdateCursor(c.kind);
      EXPECT_EQ(Cursor(), expected[m]) << "design " << modes[m].first << " presentation " << modes[m].second;
    }
  }
}

TEST_F(Modes, TheCursorFollowsTheModes) {
  struct Case {
    int target, action, cursor;
  } cases[] = {{0, 2, 1}, {1, 2, 5}, {1, 3, 9}, {0, 4, 10}, {1, 5, 14}, {0, 8, 14}, {7, 2, 1}, {7, 6, 1}};
  for (const Case& c : cases) {
    world.WOSetInputTarget(c.target);
    world.WOSetActionMode(c.action);
    // Kind 0 asks for no particular cursor and lets the input target and the action mode choose.
    // With action 2 the target decides: 0 gives cursor 1 and target 1 gives 5. Action 3 gives 9.
    RAPUpdateCursor(0);
    EXPECT_EQ(Cursor(), c.cursor) << c.target << " " << c.action;
  }
}

TEST_F(Modes, ActionModesAndTheirRefusals) {
  // The extruder and compose only in design mode; the cursor is updated even when refused.
  scope.Display().RDSetCursor(RH_CURSOR_WAIT);
  EXPECT_EQ(RAPSetActionMode(3), 2);
  EXPECT_EQ(RAPSetActionMode(4), 2);
  EXPECT_EQ(Cursor(), RH_CURSOR_ARROW);
  // A refusal leaves the earlier mode in force; 2 is the one the world starts with.
  EXPECT_EQ(RAPIsActionMode(2), 1);

  scope.Display().RDSetDesignMode(1);
  // Mode 1 is kept as the input target, beside the action mode and not in place of it. That is why
  // 1 and 2 can both be reported as active further down.
  EXPECT_EQ(RAPSetActionMode(1), 1);
  EXPECT_EQ(RAPSetActionMode(3), 1);
  EXPECT_EQ(Cursor(), RH_CURSOR_EXTRUDER);
  world.WOSetInputTarget(0);  // the extruder drives the item its own way
  EXPECT_EQ(RAPSetActionMode(2), 1);
  EXPECT_EQ(RAPIsActionMode(1), 1);  // the target from before the extruder is back
  EXPECT_EQ(RAPIsActionMode(2), 1);

  for (int mode : {5, 8}) {
    EXPECT_EQ(RAPSetActionMode(mode), 1);
    EXPECT_EQ(RAPIsActionMode(mode), 1);
  }
  // Numbers outside the known modes are refused on either side, and asking about one answers 0.
  EXPECT_EQ(RAPSetActionMode(9), 2);
  EXPECT_EQ(RAPSetActionMode(-1), 2);
  EXPECT_EQ(RAPIsActionMode(9), 0);

  // 6 and 7 go to the driver and are never a mode of the world.
  EXPECT_EQ(RAPSetActionMode(6), 2);  // no driver
  {
    // The session lives for this block alone. Mode 6 sends "1" through driver call 39 and mode 7
    // sends "0", so the pair works as on and off for one driver option.
    whtest::MockDriverSession driver;
    ASSERT_TRUE(driver.Loaded());
    EXPECT_EQ(RAPSetActionMode(6), 1);
    EXPECT_EQ(RAPSetActionMode(7), 1);
    EXPECT_EQ(driver.CallsOf(39), (std::vector<std::string>{"1", "0"}));
  }
  EXPECT_EQ(RAPIsActionMode(6), 0);
  EXPECT_EQ(RAPIsActionMode(7), 0);

  WHState().world = nullptr;
  EXPECT_EQ(RAPSetActionMode(2), 2);
  EXPECT_EQ(RAPIsActionMode(2), 0);
}

TEST_F(Modes, BackgroundRunningFollowsTheSettingAndIsWrittenOnChange) {
  // 9 is a value the setting does not take here, so a read that writes nothing cannot be mistaken
  // for 0 or 1.
  unsigned int stored = 9;
  RUSetRegBackgroundRunning(1);
  EXPECT_EQ(RAPIsBackgroundRunning(), 1);
  EXPECT_EQ(RAPToggleBackgroundRunning(), 1);
  EXPECT_EQ(RAPIsBackgroundRunning(), 0);
  ASSERT_TRUE(RUGetRegBackgroundRunning(&stored));
  EXPECT_EQ(stored, 0u);
  RAPToggleBackgroundRunning();
  ASSERT_TRUE(RUGetRegBackgroundRunning(&stored));
  EXPECT_EQ(stored, 1u);
  // This goes past the toggle and straight to the setting. The next question must answer 0
  // although the last toggle left 1.
  RUSetRegBackgroundRunning(0);  // another program (the set-up program) turns it off
  EXPECT_EQ(RAPIsBackgroundRunning(), 0);

  // Without a setting the first question writes 0.
  whtest::ClearUserSettings();
  // The remembered flag is reset along with the settings; otherwise the answer might still come
  // from the value known before.
  WHState().backgroundRunning = WHFollowedFlag{-1};
  EXPECT_EQ(RAPIsBackgroundRunning(), 0);
  ASSERT_TRUE(RUGetRegBackgroundRunning(&stored));
  EXPECT_EQ(stored, 0u);
}

TEST_F(Modes, ResolutionsComeFromPresetsThenSettingsElseStay) {
  int values[4] = {11, 12, 13, 14};
  // With neither a preset nor a setting the caller's own numbers stay, so the arguments have to be
  // filled before the call.
  RAPGetModeratedResolution(&values[0], &values[1], &values[2], &values[3]);
  EXPECT_EQ(values[0], 11);
  EXPECT_EQ(values[3], 14);

  RUSetRegResolution(256);
  RUSetRegRenderHeight(480);
  // -1 means that no preset is given for that value. The result mixes all three sources: 256 and
  // 480 from the settings, 128 from the preset, and 13 left as the caller had it.
  RAPSetResolution(-1, 128, -1, -1);
  RAPGetModeratedResolution(&values[0], &values[1], &values[2], &values[3]);
  EXPECT_EQ(values[0], 256);
  EXPECT_EQ(values[1], 128);
  EXPECT_EQ(values[2], 13);
  EXPECT_EQ(values[3], 480);

  char library[RU_MAX_PATH + 1] = "unchanged";
  unsigned int hardware = 5;
  RAPGetPresetGLibrary(library, &hardware);
  EXPECT_STREQ(library, "unchanged");
  EXPECT_EQ(hardware, 5u);
  // A hardware value of 0 is a real preset and replaces the 5; it is not taken for a missing one.
  RAPSetGLibrary("OpenGL", 0);
  RAPGetPresetGLibrary(library, &hardware);
  EXPECT_STREQ(library, "OpenGL");
  EXPECT_EQ(hardware, 0u);
}

TEST_F(Modes, OptionsWithoutTheirObjectAndWithIt) {
  WHState().world = nullptr;
  // Without a world or a sound object the toggles answer 2, but RAPSetShimmer answers 0.
  EXPECT_EQ(RAPToggleAutosave(), 2);
  EXPECT_EQ(RAPIsAutosaveActive(), 0);
  EXPECT_EQ(RAPIsMapView(), 0);
  EXPECT_EQ(RAPSetShimmer(0), 0);
  EXPECT_EQ(RAPToggleSound(), 2);
  EXPECT_EQ(RAPIsSoundEnabled(), 0);

  WHState().world = &world;
  // 7 is neither on nor off, yet the first toggle ends at exactly 1 and the second stores 0.
  WHState().autosave = WHFollowedFlag{7};
  EXPECT_EQ(RAPToggleAutosave(), 1);
  EXPECT_EQ(RAPIsAutosaveActive(), 1);
  RAPToggleAutosave();
  unsigned int stored = 9;
  ASSERT_TRUE(RUGetRegAutosave(&stored));
  EXPECT_EQ(stored, 0u);
  RUSetRegAutosave(1);  // another program (the set-up program) turns it on
  EXPECT_EQ(RAPIsAutosaveActive(), 1);
  // Toggling starts from the 1 written from outside and therefore ends at 0. Starting from the 0
  // of the previous toggle would have stored 1.
  RAPToggleAutosave();
  ASSERT_TRUE(RUGetRegAutosave(&stored));
  EXPECT_EQ(stored, 0u);

  EXPECT_EQ(RAPSetShimmer(0), 1);
  EXPECT_EQ(RAPIsShimmer(), 0);
  int shimmer = 9;
  ASSERT_TRUE(RUGetRegShimmer(&shimmer));
  EXPECT_EQ(shimmer, 0);

  CRSound sound;
  sound.SOInitialise();
  RAPAttachSoundObject(&sound);
  const int was = RAPIsSoundEnabled();
  EXPECT_EQ(RAPToggleSound(), 1);
  EXPECT_NE(RAPIsSoundEnabled(), was);
  // The sound object is local to this test, so it is detached before it goes out of scope and the
  // shared state would point at nothing.
  RAPDetachSoundObject();
}

TEST_F(Modes, SendToBackAsksTheHostExceptForTheScreenSaver) {
  EXPECT_EQ(RAPSendToBack(), 1);
  EXPECT_EQ(scope.Host().SendToBackRequests(), 1);
  EXPECT_EQ(RAPSetScreenSaverMode(1, "saver.rwq"), 1);
  // In screen saver mode the call still answers 1 but sends no request, and regaining the focus
  // sends none either: the host's count stays at 1.
  EXPECT_EQ(RAPSendToBack(), 1);
  EXPECT_EQ(RAPOnSetFocus(), 1);
  EXPECT_EQ(scope.Host().SendToBackRequests(), 1);
  char file[RD_TEXT];
  ASSERT_TRUE(scope.Display().RDGetRWQFile(file, sizeof file));
  EXPECT_STREQ(file, "saver.rwq");

  RAPDetachDisplayObject();
  // Without a display the mode cannot be changed and the call answers 0. The earlier mode remains
  // because it is held in the engine state, apart from the display.
  EXPECT_EQ(RAPSetScreenSaverMode(0, nullptr), 0);
  EXPECT_EQ(RAPSendToBack(), 1);  // still in screensaver mode
  WHState().screensaverMode = 0;
  // Outside screen saver mode the display is needed, and its absence now gives 2.
  EXPECT_EQ(RAPSendToBack(), 2);
}

TEST_F(Modes, FocusEventsReloadBindingsAndTravelDistanceAndDropMouseLook) {
  CRInputMap& map = *world.WOGetInputMap();
  map.IMSetMouseLook(1);
  EXPECT_EQ(RAPOnKillFocus(), 1);
  EXPECT_EQ(WHState().focusLost, 1);
  EXPECT_EQ(map.IMIsMouseLook(), 0);

  // Both settings change between losing and regaining the focus, so the new values can be seen
  // only if RAPOnSetFocus reads them again.
  RUSetRegNumber(HKEY_CURRENT_USER, RU_REG_USER_KEY, "KeyMseNormal", 2);
  RUSetRegTravelDistance(40);
  WHState().displayActive = 0;
  EXPECT_EQ(RAPOnSetFocus(), 1);
  EXPECT_EQ(WHState().focusLost, 0);
  EXPECT_EQ(WHState().displayActive, 1);
  int binding = 0;
  ASSERT_TRUE(map.IMGetModeBinding(IM_MODE_NORMAL, &binding));
  EXPECT_EQ(binding, 2);
  float distance = 0;
  ASSERT_TRUE(world.WOGetTravelDistance(&distance));
  // The setting is in hundredths: 40 becomes 0.4.
  EXPECT_FLOAT_EQ(distance, 0.4f);
}

TEST_F(Modes, PluginSwitchesWriteTheSettingOnly) {
  // The command number selects the action: -10 stores plug-ins as disabled and -11 stores them as
  // enabled again. Until a plug-in list is in the engine state, the command answers 0.
  EXPECT_EQ(RAPPluginCommand("x_rsi.dll", 0, -10), 0);  // no list taken yet
  CRPluginList* list = nullptr;
  ASSERT_TRUE(RUGetPluginList(&list));
  WHState().plugins = list;
  unsigned int disabled = 9;
  EXPECT_EQ(RAPPluginCommand("x_rsi.dll", 0, -10), 1);
  ASSERT_TRUE(RUGetRegDisablePlugins(&disabled));
  EXPECT_EQ(disabled, 1u);
  // The list already loaded keeps working as before; the command changes the stored setting and
  // leaves the list alone.
  EXPECT_EQ(list->PLIsDisabled(), 0);  // only the next start
  EXPECT_EQ(RAPPluginCommand("x_rsi.dll", 0, -11), 1);
  ASSERT_TRUE(RUGetRegDisablePlugins(&disabled));
  EXPECT_EQ(disabled, 0u);
  // A plug-in that is not in the install folder answers 0.
  EXPECT_EQ(RAPPluginCommand("/elsewhere/none_rsi.dll", 0, 3), 0);
  RUDropPluginList();
}

}  // namespace
