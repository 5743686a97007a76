/*
 * Checks how the input map takes mouse and joystick bindings from the user's settings. A test
 * stores texts under the settings key, calls IMLoad and reads the map back. The fixture points the
 * settings at a new database before the map is initialised, so the order in SetUp matters, and
 * puts the old path back at the end.
 */
#include "worldhost/inputmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "corekit/registry.h"
#include "support/enginehome.h"

namespace {

// Each test reads its own, empty user settings; the process's settings come back afterwards.
class InputMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* was = std::getenv("TALVO_USER_SETTINGS");
    // Copied at once, because the pointer from getenv may not outlive the setenv below.
    previous = was ? was : "";
    const auto folder = whtest::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("TALVO_USER_SETTINGS", (folder / "user.db").c_str(), 1);
    map.IMInitialise();
  }
  void TearDown() override { setenv("TALVO_USER_SETTINGS", previous.c_str(), 1); }
  static void Store(const char* name, const char* text) {
    // ASSERT_EQ leaves only this function when it fails; the test itself goes on.
    ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, text), 1);
  }
  int Binding(int mode, int direction) {
    // -99 stands for a refused query, as -1 and 0 are values a binding can really have.
    int value = -99;
    return map.IMGetBinding(mode, direction, &value) ? value : -99;
  }
  int Mode(int mode) {
    int value = -99;
    return map.IMGetModeBinding(mode, &value) ? value : -99;
  }

  std::string previous;
  CRInputMap map;
};

TEST_F(InputMapTest, WithoutSettingsTheDefaultsStay) {
  ASSERT_EQ(map.IMLoad(), 1);
  EXPECT_EQ(Mode(IM_MODE_NORMAL), -1);
  EXPECT_EQ(Mode(IM_MODE_DRAG), -1);
  EXPECT_EQ(Mode(IM_MODE_JOYSTICK), 0);
  EXPECT_EQ(Mode(3), -99);
  for (int mode : {IM_MODE_NORMAL, IM_MODE_DRAG}) {
    EXPECT_EQ(Binding(mode, IM_FORWARD), 1);
    EXPECT_EQ(Binding(mode, IM_BACKWARD), 2);
    EXPECT_EQ(Binding(mode, IM_RIGHT), 4);
    EXPECT_EQ(Binding(mode, IM_LEFT), 3);
  }
  EXPECT_EQ(Binding(IM_MODE_JOYSTICK, 1), 0);
  EXPECT_EQ(map.IMIsCentreCursor(), 0);
  EXPECT_EQ(map.IMIsCrossHair(), 0);
}

TEST_F(InputMapTest, ReadsTheBindings) {
  Store("KeyMseNormal", "2");
  Store("KeyMseNormForward", "7");
  Store("KeyMseNormLeft", "left");  // no number: 0
  Store("KeyMseCenterCursor", "1");
  Store("KeyMseCrossHair", "1");
  Store("KeyMseDrag", "1");
  Store("KeyMseDragBackward", "9");
  Store("KeyJoyButtonOne", "50");
  Store("KeyJoyButtonFour", "43");
  ASSERT_EQ(map.IMLoad(), 1);
  EXPECT_EQ(Mode(IM_MODE_NORMAL), 2);
  EXPECT_EQ(Binding(IM_MODE_NORMAL, IM_FORWARD), 7);
  EXPECT_EQ(Binding(IM_MODE_NORMAL, IM_LEFT), 0);
  // Nothing was stored for this direction, so the default 2 stays beside the bindings that were
  // read.
  EXPECT_EQ(Binding(IM_MODE_NORMAL, IM_BACKWARD), 2);
  EXPECT_EQ(map.IMIsCentreCursor(), 1);
  EXPECT_EQ(map.IMIsCrossHair(), 1);
  EXPECT_EQ(Mode(IM_MODE_DRAG), 1);
  EXPECT_EQ(Binding(IM_MODE_DRAG, IM_BACKWARD), 9);
  EXPECT_EQ(Binding(IM_MODE_JOYSTICK, 1), 50);
  EXPECT_EQ(Binding(IM_MODE_JOYSTICK, 4), 43);

  // Directions that are none of the mode's.
  EXPECT_EQ(Binding(IM_MODE_NORMAL, 3), -99);
  EXPECT_EQ(Binding(IM_MODE_DRAG, 5), -99);
  // Joystick buttons count from 1 to 4, so 0 and 5 are the nearest numbers outside.
  EXPECT_EQ(Binding(IM_MODE_JOYSTICK, 0), -99);
  EXPECT_EQ(Binding(IM_MODE_JOYSTICK, 5), -99);
  EXPECT_EQ(Binding(7, IM_FORWARD), -99);
}

TEST_F(InputMapTest, WithoutANormalModeNoCentreCursorOrCrossHair) {
  Store("KeyMseCenterCursor", "1");
  Store("KeyMseCrossHair", "1");
  for (const char* normal : {"0", "-1"}) {
    SCOPED_TRACE(normal);
    // The first load turns both flags on, so the second has to clear them; starting with them off
    // would prove nothing.
    Store("KeyMseNormal", "3");
    map.IMLoad();
    ASSERT_EQ(map.IMIsCrossHair(), 1);
    Store("KeyMseNormal", normal);
    map.IMLoad();
    EXPECT_EQ(map.IMIsCentreCursor(), 0);
    EXPECT_EQ(map.IMIsCrossHair(), 0);
  }
}

TEST_F(InputMapTest, AReloadKeepsTheHomePointAndClearsMouseLook) {
  map.IMSetCursorHome(300, 200);
  map.IMSetMouseLook(1);
  map.IMSaveMouseLook();
  map.IMSetDragLook(1);
  map.IMSetMouseLook(0);
  // Mouse look was saved as 1 and then set to 0, so the 1 seen next can only come from the saved
  // copy.
  map.IMRestoreMouseLook();
  ASSERT_EQ(map.IMIsMouseLook(), 1);
  ASSERT_EQ(map.IMLoad(), 1);
  int x = 0, y = 0;
  map.IMGetCursorHome(&x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(map.IMIsMouseLook(), 0);
  EXPECT_EQ(map.IMIsDragLook(), 0);
  // Were the saved 1 still there after the load, this would turn mouse look on again.
  map.IMRestoreMouseLook();
  EXPECT_EQ(map.IMIsMouseLook(), 0) << "the saved copy is cleared too";

  map.IMInitialise();
  map.IMGetCursorHome(&x, &y);
  // Unlike a load, initialising moves the home point back, to 12, 12: 12 * 100 + 12 = 1212.
  EXPECT_EQ(x * 100 + y, 1212);
}

}  // namespace
