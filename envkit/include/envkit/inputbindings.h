// Key, joystick and mouse bindings of the user, kept as decimal texts in the per-user settings
// (the presentation player's key while a menu base is set). Keys are Windows virtual-key numbers,
// whatever the front end's own key codes are; commands are the world engine's input commands.
//
// Tables are int arrays of rows of two ints:
//  - key table, RS_KEY_ROWS rows (key, command); only the key is stored, the command of each row
//    is fixed;
//  - joystick direction table, RS_JOY_ROWS rows (key-table row, spare) for the stick pushed
//    forward, pulled back, to the left and to the right; only the first int is stored;
//  - joystick button table, RS_JOY_BUTTONS rows (0, command) for buttons 1 to 4, 0 for none; only
//    the command is stored.
// A stored value that is missing or does not begin with a digit or a sign leaves the default.
// The savers write every row and answer 0 when the store refused any of them.
#pragma once

enum { RS_KEY_ROWS = 24, RS_JOY_ROWS = 4, RS_JOY_BUTTONS = 4 };

int RSInitKeyBuf(int (*keys)[2]);
int RSLoadKeyBuf(int (*keys)[2]);
int RSSaveKeyBuf(int (*keys)[2]);
int RSInitJoyBuf(int (*directions)[2]);
int RSLoadJoyBuf(int (*directions)[2]);
int RSSaveJoyBuf(int (*directions)[2]);
int RSInitJoyTrigger(int (*buttons)[2]);
int RSLoadJoyTrigger(int (*buttons)[2]);
int RSSaveJoyTrigger(int (*buttons)[2]);

// One numeric per-user value by name ("KeyMseNormal", "KeyMseDragForward", ...). The getter gives
// 1 for a present, numeric value; a present value that is no number sets *value to 0 and gives 0;
// a missing one leaves *value alone. The setter answers 0 when the store refused the value.
int RSSetMouseConfigCmd(const char* name, int value);
int RSGetMouseConfigCmd(const char* name, int* value);
