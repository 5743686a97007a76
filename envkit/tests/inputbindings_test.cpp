/*
 * Exercises the loading and saving of key, joystick, mouse and optional-command settings against a
 * scratch settings store. Tests plant raw text with Store, call the library, then compare the
 * caller's int tables, or save a table and read the raw text back with Stored. The tables are rows
 * of two ints, and which column reaches the store differs: the first for keys and joystick
 * directions, the second for joystick buttons. The menu base is state shared by the whole process
 * and decides which registry key the library uses.
 */
#include "envkit/inputbindings.h"

#include <sys/stat.h>

#include <string>

#include "envkit/optionalcommand.h"

#include "../../corekit/tests/scratch.h"
#include "corekit/registry.h"

namespace {

class BindingsTest : public ScratchTest {
 protected:
  void TearDown() override {
    // Runs even when an assertion ended the test early, so a menu base set there cannot redirect
    // the next test's settings.
    RMUSetMenuBase("");
    ScratchTest::TearDown();
  }
  // A failed ASSERT here returns only from this helper; the calling test runs on.
  static void Store(const char* name, const char* text, const char* key = RU_REG_USER_KEY) {
    ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, key, name, text), 1);
  }
  // Reads the user's key whatever the menu base is.
  static std::string Stored(const char* name) {
    char text[261];
    return RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, text) ? text : "missing";
  }
};

// The defaults as the controls program documents them: (virtual key, command) by row.
const int kDefaultKeys[RS_KEY_ROWS][2] = {
    {38, 1},  {40, 2},  {37, 3},  {39, 4},   {107, 5}, {109, 6}, {34, 8},  {33, 7},
    {35, 11}, {77, 13}, {78, 12}, {82, 52},  {90, 40}, {65, 58}, {121, 55}, {84, 56},
    {13, 50}, {9, 49},  {81, 51}, {85, 57},  {57, 43}, {48, 44}, {55, 53}, {56, 54},
};

TEST_F(BindingsTest, KeysLoadOverTheirDefaults) {
  int keys[RS_KEY_ROWS][2] = {};
  ASSERT_EQ(RSLoadKeyBuf(keys), 1);  // nothing stored: the defaults
  for (int row = 0; row < RS_KEY_ROWS; ++row) {
    EXPECT_EQ(keys[row][0], kDefaultKeys[row][0]) << row;
    EXPECT_EQ(keys[row][1], kDefaultKeys[row][1]) << row;
  }

  Store("KeyZoomIn", "88");
  Store("KeyForward", "W");      // no number: the default stays
  Store("keyreverse", "+83");    // names compare without case; a sign is a number
  Store("KeyTurnLeft", "");
  ASSERT_EQ(RSLoadKeyBuf(keys), 1);
  for (int row = 0; row < RS_KEY_ROWS; ++row) {
    // Row 12 goes from 90 to 88 and row 1 from 40 to 83; the row given "W" keeps its default.
    int key = row == 12 ? 88 : row == 1 ? 83 : kDefaultKeys[row][0];
    EXPECT_EQ(keys[row][0], key) << row;
    EXPECT_EQ(keys[row][1], kDefaultKeys[row][1]) << row;  // commands are fixed
  }
}

TEST_F(BindingsTest, KeysRoundTripThroughTheStore) {
  int keys[RS_KEY_ROWS][2];
  ASSERT_EQ(RSInitKeyBuf(keys), 1);
  keys[16][0] = 32;
  keys[16][1] = 999;  // not stored
  ASSERT_EQ(RSSaveKeyBuf(keys), 1);
  EXPECT_EQ(Stored("KeyOpenRun"), "32");
  EXPECT_EQ(Stored("KeyMapOff"), "56");
  // Left uninitialised, so the 32 and the fixed command 50 below can come only from the load.
  int loaded[RS_KEY_ROWS][2];
  RSLoadKeyBuf(loaded);
  EXPECT_EQ(loaded[16][0], 32);
  EXPECT_EQ(loaded[16][1], 50);
}

TEST_F(BindingsTest, JoystickDirectionsStoreTheirKeyRow) {
  int dirs[RS_JOY_ROWS][2];
  ASSERT_EQ(RSInitJoyBuf(dirs), 1);
  ASSERT_EQ(RSSaveJoyBuf(dirs), 1);
  // The stored number is a row of the key table, not a virtual key: 0 stands for the row holding
  // key 38.
  EXPECT_EQ(Stored("JoyAhead"), "0");
  EXPECT_EQ(Stored("JoyBack"), "1");
  EXPECT_EQ(Stored("JoyLeft"), "2");
  EXPECT_EQ(Stored("JoyRight"), "3");

  Store("JoyAhead", "12");
  Store("JoyBack", "24");  // no row of the key table: would index past it
  Store("JoyLeft", "-1");
  ASSERT_EQ(RSLoadJoyBuf(dirs), 1);
  // 12 is a valid row and is taken; 24 and -1 fall outside 0 to 23, so those directions return to
  // their default rows 1 and 2.
  const int expected[RS_JOY_ROWS][2] = {{12, 1}, {1, 2}, {2, 3}, {3, 4}};
  for (int row = 0; row < RS_JOY_ROWS; ++row) {
    EXPECT_EQ(dirs[row][0], expected[row][0]) << row;
    EXPECT_EQ(dirs[row][1], expected[row][1]) << row;
  }
}

TEST_F(BindingsTest, JoystickButtonsStoreTheirCommand) {
  // Filled with 5s to show that the load overwrites both columns, giving 0 to buttons with nothing
  // stored.
  int buttons[RS_JOY_BUTTONS][2] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
  Store("KeyJoyButtonThree", "50");
  ASSERT_EQ(RSLoadJoyTrigger(buttons), 1);
  const int expected[RS_JOY_BUTTONS][2] = {{0, 0}, {0, 0}, {0, 50}, {0, 0}};
  for (int row = 0; row < RS_JOY_BUTTONS; ++row) {
    EXPECT_EQ(buttons[row][0], expected[row][0]) << row;
    EXPECT_EQ(buttons[row][1], expected[row][1]) << row;
  }
  buttons[0][1] = 49;
  ASSERT_EQ(RSSaveJoyTrigger(buttons), 1);
  EXPECT_EQ(Stored("KeyJoyButtonOne"), "49");
  EXPECT_EQ(Stored("KeyJoyButtonFour"), "0");
}

TEST_F(BindingsTest, MouseValues) {
  int value = 7;
  EXPECT_EQ(RSGetMouseConfigCmd("KeyMseDrag", &value), 0);  // missing: left alone
  EXPECT_EQ(value, 7);
  ASSERT_EQ(RSSetMouseConfigCmd("KeyMseDrag", -1), 1);
  EXPECT_EQ(Stored("KeyMseDrag"), "-1");
  EXPECT_EQ(RSGetMouseConfigCmd("KeyMseDrag", &value), 1);
  EXPECT_EQ(value, -1);
  // The result is 0 as for a missing value, but the caller's variable is overwritten, so a preset
  // default survives only when the name is absent.
  Store("KeyMseNormal", "on");
  EXPECT_EQ(RSGetMouseConfigCmd("KeyMseNormal", &value), 0);  // present but no number: 0
  EXPECT_EQ(value, 0);
}

TEST_F(BindingsTest, WithAMenuBaseThePresentationPlayersKeyIsUsed) {
  Store("KeyZoomIn", "88");
  ASSERT_EQ(RMUSetMenuBase("/media/cdrom/"), 1);
  // The same name now holds 88 under the user's key and 70 under the menu key, so the value loaded
  // tells which was read.
  Store("KeyZoomIn", "70", RU_REG_MENU_KEY);
  int keys[RS_KEY_ROWS][2];
  RSLoadKeyBuf(keys);
  EXPECT_EQ(keys[12][0], 70);
  ASSERT_EQ(RSSetMouseConfigCmd("KeyMseDrag", 2), 1);
  RMUSetMenuBase("");
  EXPECT_EQ(Stored("KeyMseDrag"), "missing");
}

// A store that cannot be written (its folder is a file): every saver says so.
TEST_F(BindingsTest, SaversAnswerZeroWhenTheStoreRefuses) {
  Write("plain", "not a folder");
  // A path that runs through a plain file fails for root too, which a permission bit would not
  // ensure.
  setenv("TALVO_USER_SETTINGS", Path("plain/user.db").c_str(), 1);
  int keys[RS_KEY_ROWS][2], dirs[RS_JOY_ROWS][2], buttons[RS_JOY_BUTTONS][2];
  RSInitKeyBuf(keys);
  RSInitJoyBuf(dirs);
  RSInitJoyTrigger(buttons);
  EXPECT_EQ(RSSaveKeyBuf(keys), 0);
  EXPECT_EQ(RSSaveJoyBuf(dirs), 0);
  EXPECT_EQ(RSSaveJoyTrigger(buttons), 0);
  EXPECT_EQ(RSSetMouseConfigCmd("KeyMseDrag", 1), 0);
}

TEST_F(BindingsTest, OptionalCommandsComeFromTheirTableOrTheStockOne) {
  constexpr const char* kKey = "Software\\talvo3d\\Talvo\\JoystickSettings";
  const std::string bin = Write("bin/joycal", "#!/bin/sh\n");
  chmod(bin.c_str(), 0755);
  // Copied into a string, as the setenv below may invalidate the pointer getenv returned.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // With only the scratch folder on the path, programs installed on the machine cannot affect the
  // search.
  setenv("PATH", Path("bin").c_str(), 1);
  const char* const stock[] = {"missing-tool", "joycal --stock"};
  // The first entry is not found and is passed over; the second gives the full path, then its
  // arguments.
  EXPECT_EQ(RSFindOptionalCommand(kKey, stock), (std::vector<std::string>{bin, "--stock"}));
  // A table of the user's own replaces the stock table.
  Store("1", "missing-tool", kKey);
  EXPECT_TRUE(RSFindOptionalCommand(kKey, stock).empty());
  // Quotes keep "a b" as one argument, and $HOME stays literal because no shell expands it.
  Store("2", "joycal \"a b\" $HOME", kKey);
  EXPECT_EQ(RSFindOptionalCommand(kKey, stock), (std::vector<std::string>{bin, "a b", "$HOME"}));
  setenv("PATH", path.c_str(), 1);
}

}  // namespace
