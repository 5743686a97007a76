// The names the pages show: the 24 keyboard actions (in the key table's order), the commands a
// joystick button can give, and the names of keys. Keys are Windows virtual-key numbers, as the
// settings store keeps them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envkit/inputbindings.h"

namespace controlprefs {

// The keyboard actions by key-table row ("Move ahead", "Move back", ...).
extern const std::array<const char*, RS_KEY_ROWS> kActionNames;
// The row of an action's name (exact comparison); nothing for any other text.
std::optional<int> ActionIndex(std::string_view name);
// The world engine's input command of a key-table row (the same codes the mouse stores).
int ActionCommand(int row);

// The 14 actions that a joystick direction or a mouse direction can drive.
extern const std::array<const char*, 14> kMovementActions;

// Names as the lines of a list that is sorted alphabetically.
std::string SortedLines(std::vector<std::string> names);
// The movement actions' lines.
std::string MovementLines();

// What a joystick button can give: a name and the engine's input command, 0 "Unused" first.
struct ButtonCommand {
  const char* name;
  int code;
};
extern const std::array<ButtonCommand, 17> kButtonCommands;
// The number of the button command with this code, or of this name; 0 ("Unused") for none.
int ButtonCommandOfCode(int code);
std::optional<int> ButtonCommandOfName(std::string_view name);

// What the keyboard page shows for a key: its name from the table of named keys ("Return",
// "Keypad 4", "F10", "F12" ...), else the character its key types unshifted (letters in lower
// case), else "<Cannot Use>" (also for a number outside 1 to 254).
std::string KeyName(int key);
extern const char* const kCannotUse;

}  // namespace controlprefs
