/*
 * Holds the tables of action, command and key names and looks entries up in them. Positions in
 * kActionNames and kButtonCommands serve as numbers, while the lists show the names sorted, so a
 * choice is traced back by its text and not by its place in the list. The same text must therefore
 * be used wherever an action or command is named.
 */
#include "actions.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/ui/virtualkeys.h"

namespace controlprefs {

// The position carries meaning: ActionIndex returns the row and ActionCommand reads the same row
// of the key table, so a name may not move on its own.
const std::array<const char*, RS_KEY_ROWS> kActionNames = {
    "Move ahead",   "Move back",    "Turn left",      "Turn right", "Move up",     "Move down",
    "Look down",    "Look up",      "Level view",     "Strafe right", "Strafe left", "Sidekin on/off",
    "Zoom in",      "Zoom out",     "Launch menu",    "Icon moves", "Open/Run",    "Select next",
    "Select prev",  "User moves",   "Roll left",      "Roll right", "Map on",      "Map off",
};

const std::array<const char*, 14> kMovementActions = {
    "Move ahead", "Move back", "Strafe left", "Strafe right", "Move up",   "Move down", "Turn left",
    "Turn right", "Roll left", "Roll right",  "Look up",      "Look down", "Zoom in",   "Zoom out",
};

// Entry 0 must stay "Unused", since ButtonCommandOfCode falls back to 0. Position and code differ:
// code 48 is found at position 2, "Copy".
const std::array<ButtonCommand, 17> kButtonCommands = {{
    {"Unused", 0},       {"Open/Run", 50},    {"Copy", 48},        {"Cut", 46},         {"Delete", 45},
    {"Select", 20},      {"Print", 59},       {"Zoom in", 40},     {"Zoom out", 58},    {"Level view", 11},
    {"Map on", 53},      {"Map off", 54},     {"Launch menu", 55}, {"Select prev", 51}, {"Select next", 49},
    {"Undo", 91},        {"Paste", 90},
}};

const char* const kCannotUse = "<Cannot Use>";

std::string SortedLines(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string lines;
  for (const std::string& name : names) lines += (lines.empty() ? "" : "\n") + name;
  return lines;
}

std::string MovementLines() { return SortedLines({kMovementActions.begin(), kMovementActions.end()}); }

std::optional<int> ActionIndex(std::string_view name) {
  for (int row = 0; row < RS_KEY_ROWS; ++row)
    if (name == kActionNames[row]) return row;
  return std::nullopt;
}

// The command is the second column of a key table freshly filled by RSInitKeyBuf; a row outside
// the table gives 0.
int ActionCommand(int row) {
  int keys[RS_KEY_ROWS][2];
  RSInitKeyBuf(keys);
  return row >= 0 && row < RS_KEY_ROWS ? keys[row][1] : 0;
}

int ButtonCommandOfCode(int code) {
  for (size_t n = 0; n < kButtonCommands.size(); ++n)
    if (kButtonCommands[n].code == code) return static_cast<int>(n);
  return 0;
}

// Unlike the search by code, unknown text gives nothing, so a caller can tell it from a chosen
// "Unused".
std::optional<int> ButtonCommandOfName(std::string_view name) {
  for (size_t n = 0; n < kButtonCommands.size(); ++n)
    if (name == kButtonCommands[n].name) return static_cast<int>(n);
  return std::nullopt;
}

namespace {

struct NamedKey {
  int key;
  const char* name;
};
// The names printed on the keys, where the key's code has a name of its own.
constexpr NamedKey kNamedKeys[] = {
    {3, "Cancel"},    {4, "Mouse button"}, {8, "Backspace"}, {9, "Tab"},       {12, "Clear"},
    {13, "Return"},   {16, "Shift"},       {17, "Control"}, {18, "Alt"},       {19, "Pause"},
    {20, "Caps Lock"}, {27, "Escape"},     {32, "Space"},   {33, "Page Up"},   {34, "Page Down"},
    {35, "End"},      {36, "Home"},        {37, "Left"},    {38, "Up"},        {39, "Right"},
    {40, "Down"},     {41, "Select"},      {42, "Print"},   {43, "Execute"},   {44, "Print Screen"},
    {45, "Insert"},   {46, "Delete"},      {47, "Help"},    {106, "Keypad *"}, {107, "Keypad +"},
    {108, "Keypad ,"}, {109, "Keypad -"},  {110, "Keypad ."}, {111, "Keypad /"},
};
constexpr int kKeypad0 = 96, kKeypad9 = 105, kF1 = 112, kF11 = 122, kF12 = 123;
constexpr int kLowestKey = 1, kHighestKey = 254;

}  // namespace

std::string KeyName(int key) {
  if (key < kLowestKey || key > kHighestKey) return kCannotUse;
  for (const NamedKey& named : kNamedKeys)
    if (named.key == key) return named.name;
  // Keypad digits and function keys are worked out from their offset: 100 gives "Keypad 4" and 121
  // gives "F10".
  if (key >= kKeypad0 && key <= kKeypad9) return "Keypad " + std::to_string(key - kKeypad0);
  if (key >= kF1 && key <= kF11) return "F" + std::to_string(key - kF1 + 1);
  if (key == kF12) return "F12";
  // The character the key types without Shift: Qt's key for it is the character itself (upper
  // case for letters).
  const int qtKey = platform::ui::QtKeyOf(key);
  // Only printable ASCII past the space becomes text; Qt's codes for special keys lie far above it
  // and end as "<Cannot Use>". A letter such as 'A' is shown as "a".
  if (qtKey > ' ' && qtKey < 0x7F) return std::string(1, static_cast<char>(std::tolower(qtKey)));
  return kCannotUse;
}

}  // namespace controlprefs
