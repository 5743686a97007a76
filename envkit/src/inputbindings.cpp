#include "envkit/inputbindings.h"


#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"

namespace {

const struct {
  const char* name;
  int key;  // Windows virtual-key number
  int command;
} kKeys[RS_KEY_ROWS] = {
    {"KeyForward", 38, 1},      // Up arrow: forward
    {"KeyReverse", 40, 2},      // Down arrow: reverse
    {"KeyTurnLeft", 37, 3},     // Left arrow
    {"KeyTurnRight", 39, 4},    // Right arrow
    {"KeyUp", 107, 5},          // numeric pad +
    {"KeyDown", 109, 6},        // numeric pad -
    {"KeyLookDown", 34, 8},     // Page Down
    {"KeyLookUp", 33, 7},       // Page Up
    {"KeyAutoLevel", 35, 11},   // End
    {"KeyShiftRight", 77, 13},  // M
    {"KeyShiftLeft", 78, 12},   // N
    {"KeySidekin", 82, 52},     // R: the companion figure
    {"KeyZoomIn", 90, 40},      // Z
    {"KeyZoomOut", 65, 58},     // A
    {"KeyShortcut", 121, 55},   // F10
    {"KeyTracking", 84, 56},    // T
    {"KeyOpenRun", 13, 50},     // Enter: open or run the selected item
    {"KeySelectNext", 9, 49},   // Tab
    {"KeySelectPrev", 81, 51},  // Q
    {"KeyUserAction", 85, 57},  // U
    {"KeyRollLeft", 57, 43},    // 9
    {"KeyRollRight", 48, 44},   // 0
    {"KeyMapOn", 55, 53},       // 7
    {"KeyMapOff", 56, 54},      // 8
};

const char* const kDirections[RS_JOY_ROWS] = {"JoyAhead", "JoyBack", "JoyLeft", "JoyRight"};
const char* const kButtons[RS_JOY_BUTTONS] = {"KeyJoyButtonOne", "KeyJoyButtonTwo", "KeyJoyButtonThree",
                                              "KeyJoyButtonFour"};

// The stored number of name into *value; false, with *value untouched, when it is missing or no
// number.
bool Load(const char* name, int* value) { return RUGetRegNumber(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, value); }

int Save(const char* name, int value) { return RUSetRegNumber(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, value); }

}  // namespace

int RSInitKeyBuf(int (*keys)[2]) {
  if (!keys) return 0;
  for (int row = 0; row < RS_KEY_ROWS; ++row) {
    keys[row][0] = kKeys[row].key;
    keys[row][1] = kKeys[row].command;
  }
  return 1;
}

int RSLoadKeyBuf(int (*keys)[2]) {
  if (!RSInitKeyBuf(keys)) return 0;
  for (int row = 0; row < RS_KEY_ROWS; ++row) Load(kKeys[row].name, &keys[row][0]);
  return 1;
}

int RSSaveKeyBuf(int (*keys)[2]) {
  if (!keys) return 0;
  bool stored = true;
  for (int row = 0; row < RS_KEY_ROWS; ++row) stored = Save(kKeys[row].name, keys[row][0]) && stored;
  return stored ? 1 : 0;
}

int RSInitJoyBuf(int (*directions)[2]) {
  if (!directions) return 0;
  for (int row = 0; row < RS_JOY_ROWS; ++row) {
    directions[row][0] = row;  // forward, back, left and right drive the first four key rows
    directions[row][1] = row + 1;
  }
  return 1;
}

int RSLoadJoyBuf(int (*directions)[2]) {
  if (!RSInitJoyBuf(directions)) return 0;
  for (int row = 0; row < RS_JOY_ROWS; ++row) {
    // The value indexes the key table: one outside it keeps the default.
    int keyRow = 0;
    if (Load(kDirections[row], &keyRow) && keyRow >= 0 && keyRow < RS_KEY_ROWS) directions[row][0] = keyRow;
  }
  return 1;
}

int RSSaveJoyBuf(int (*directions)[2]) {
  if (!directions) return 0;
  bool stored = true;
  for (int row = 0; row < RS_JOY_ROWS; ++row) stored = Save(kDirections[row], directions[row][0]) && stored;
  return stored ? 1 : 0;
}

int RSInitJoyTrigger(int (*buttons)[2]) {
  if (!buttons) return 0;
  for (int row = 0; row < RS_JOY_BUTTONS; ++row) buttons[row][0] = buttons[row][1] = 0;
  return 1;
}

int RSLoadJoyTrigger(int (*buttons)[2]) {
  if (!RSInitJoyTrigger(buttons)) return 0;
  for (int row = 0; row < RS_JOY_BUTTONS; ++row) Load(kButtons[row], &buttons[row][1]);
  return 1;
}

int RSSaveJoyTrigger(int (*buttons)[2]) {
  if (!buttons) return 0;
  bool stored = true;
  for (int row = 0; row < RS_JOY_BUTTONS; ++row) stored = Save(kButtons[row], buttons[row][1]) && stored;
  return stored ? 1 : 0;
}

int RSSetMouseConfigCmd(const char* name, int value) { return name && Save(name, value) ? 1 : 0; }

int RSGetMouseConfigCmd(const char* name, int* value) {
  char text[RU_MAX_PATH + 1];
  if (!name || !value || !RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, text)) return 0;
  return RUSafeATOI(text, value);  // a value that is no number gives 0
}
