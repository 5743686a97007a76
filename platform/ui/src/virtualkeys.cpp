/*
 * Translates Qt key codes to Windows virtual keys and back, and keeps which keys are held. Digits,
 * letters and function keys run in step on both sides and are worked out by offset; the rest is
 * looked up in kRows. KeyboardState turns each event into a virtual key with VirtualKeyOf and then
 * sets or clears that key's byte, so what IsDown answers rests on the same table.
 */
#include "platform/ui/virtualkeys.h"

#include <QKeyEvent>

namespace platform::ui {
namespace {

// One row per Qt key that has a virtual key. Rows marked keypad apply only to keys typed on the
// keypad; a keypad key without a row of its own takes its ordinary row (the keypad's arrows with
// Num Lock off are the arrow keys). Where two rows give one virtual key, the first is the one
// QtKeyOf answers.
struct KeyRow {
  int qtKey;
  int virtualKey;
  bool keypad;
};

// Row order matters on the way back: 0xBB answers Key_Equal because that row stands before
// Key_Plus, so the unshifted key has to come first. The shifted digits serve only VirtualKeyOf,
// since QtKeyOf works out '0' to '9' before it reads the table.
constexpr KeyRow kRows[] = {
    {Qt::Key_Backspace, VK_BACK, false},   {Qt::Key_Tab, VK_TAB, false},
    {Qt::Key_Backtab, VK_TAB, false},      {Qt::Key_Return, VK_RETURN, false},
    {Qt::Key_Enter, VK_RETURN, false},     {Qt::Key_Shift, VK_SHIFT, false},
    {Qt::Key_Control, VK_CONTROL, false},  {Qt::Key_Alt, VK_MENU, false},
    {Qt::Key_AltGr, VK_MENU, false},       {Qt::Key_Pause, 0x13, false},
    {Qt::Key_CapsLock, 0x14, false},       {Qt::Key_Escape, VK_ESCAPE, false},
    {Qt::Key_Space, VK_SPACE, false},      {Qt::Key_PageUp, VK_PRIOR, false},
    {Qt::Key_PageDown, VK_NEXT, false},    {Qt::Key_End, VK_END, false},
    {Qt::Key_Home, VK_HOME, false},        {Qt::Key_Left, VK_LEFT, false},
    {Qt::Key_Up, VK_UP, false},            {Qt::Key_Right, VK_RIGHT, false},
    {Qt::Key_Down, VK_DOWN, false},        {Qt::Key_Print, 0x2C, false},
    {Qt::Key_Insert, VK_INSERT, false},    {Qt::Key_Delete, VK_DELETE, false},
    {Qt::Key_Meta, 0x5B, false},           {Qt::Key_Super_L, 0x5B, false},
    {Qt::Key_Super_R, 0x5C, false},        {Qt::Key_Menu, 0x5D, false},
    {Qt::Key_NumLock, 0x90, false},        {Qt::Key_ScrollLock, 0x91, false},
    // The keypad.
    {Qt::Key_Asterisk, VK_MULTIPLY, true}, {Qt::Key_Plus, VK_ADD, true},
    {Qt::Key_Minus, VK_SUBTRACT, true},    {Qt::Key_Period, VK_DECIMAL, true},
    {Qt::Key_Comma, VK_DECIMAL, true},     {Qt::Key_Slash, VK_DIVIDE, true},
    // The main block's punctuation, as on a US keyboard, shifted or not.
    {Qt::Key_Semicolon, 0xBA, false},      {Qt::Key_Colon, 0xBA, false},
    {Qt::Key_Equal, 0xBB, false},          {Qt::Key_Plus, 0xBB, false},
    {Qt::Key_Comma, 0xBC, false},          {Qt::Key_Less, 0xBC, false},
    {Qt::Key_Minus, 0xBD, false},          {Qt::Key_Underscore, 0xBD, false},
    {Qt::Key_Period, 0xBE, false},         {Qt::Key_Greater, 0xBE, false},
    {Qt::Key_Slash, 0xBF, false},          {Qt::Key_Question, 0xBF, false},
    {Qt::Key_QuoteLeft, 0xC0, false},      {Qt::Key_AsciiTilde, 0xC0, false},
    {Qt::Key_BracketLeft, 0xDB, false},    {Qt::Key_BraceLeft, 0xDB, false},
    {Qt::Key_Backslash, 0xDC, false},      {Qt::Key_Bar, 0xDC, false},
    {Qt::Key_BracketRight, 0xDD, false},   {Qt::Key_BraceRight, 0xDD, false},
    {Qt::Key_Apostrophe, 0xDE, false},     {Qt::Key_QuoteDbl, 0xDE, false},
    // Shifted digits.
    {Qt::Key_ParenRight, '0', false},      {Qt::Key_Exclam, '1', false},
    {Qt::Key_At, '2', false},              {Qt::Key_NumberSign, '3', false},
    {Qt::Key_Dollar, '4', false},          {Qt::Key_Percent, '5', false},
    {Qt::Key_AsciiCircum, '6', false},     {Qt::Key_Ampersand, '7', false},
    {Qt::Key_Asterisk, '8', false},        {Qt::Key_ParenLeft, '9', false},
};

constexpr int kFunctionKeys = 24;  // F1 to F24

bool OnKeypad(int modifiers) { return (modifiers & Qt::KeypadModifier) != 0; }

}  // namespace

int VirtualKeyOf(int qtKey, int modifiers) {
  const bool keypad = OnKeypad(modifiers);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys) return VK_F1 + (qtKey - Qt::Key_F1);
  // Keypad rows go first: Key_Asterisk gives VK_MULTIPLY with the keypad modifier and '8' without
  // it. Key_Enter has no keypad row, so it falls through to VK_RETURN in the second loop.
  if (keypad)
    for (const KeyRow& row : kRows)
      if (row.keypad && row.qtKey == qtKey) return row.virtualKey;
  for (const KeyRow& row : kRows)
    if (!row.keypad && row.qtKey == qtKey) return row.virtualKey;
  return 0;
}

int VirtualKeyOf(const QKeyEvent& event) { return VirtualKeyOf(event.key(), static_cast<int>(event.modifiers())); }

// Answers 0 for a number without a Qt key. The modifiers pointer may be null; otherwise it is
// always written. The way there and back is not exact: Key_Exclam gives '1', and '1' gives Key_1.
int QtKeyOf(int virtualKey, int* modifiers) {
  if (modifiers) *modifiers = 0;
  if (virtualKey >= '0' && virtualKey <= '9') return Qt::Key_0 + (virtualKey - '0');
  if (virtualKey >= 'A' && virtualKey <= 'Z') return Qt::Key_A + (virtualKey - 'A');
  if (virtualKey >= VK_F1 && virtualKey < VK_F1 + kFunctionKeys) return Qt::Key_F1 + (virtualKey - VK_F1);
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9) {
    if (modifiers) *modifiers = Qt::KeypadModifier;
    return Qt::Key_0 + (virtualKey - VK_NUMPAD0);
  }
  for (const KeyRow& row : kRows) {
    if (row.virtualKey != virtualKey) continue;
    if (modifiers && row.keypad) *modifiers = Qt::KeypadModifier;
    return row.qtKey;
  }
  return 0;
}

// The answer tells whether the key has a virtual key, so a repeat returns true as well, though it
// changes nothing.
bool KeyboardState::Press(const QKeyEvent& event) {
  const int key = VirtualKeyOf(event);
  if (!key) return false;
  if (!event.isAutoRepeat()) Press(key);
  return true;
}

bool KeyboardState::Release(const QKeyEvent& event) {
  const int key = VirtualKeyOf(event);
  if (!key) return false;
  // Some platforms send a release and a press for each repeat of a held key; acting on them would
  // let the key seem up in between.
  if (!event.isAutoRepeat()) Release(key);
  return true;
}

namespace {
// The left-hand number that goes with a generic modifier, 0 for other keys.
int LeftHand(int virtualKey) {
  // Qt's Key_Shift and Key_Control do not say which side was pressed, so the left one stands for
  // both. VK_MENU gives 0 and sets its generic entry alone.
  return virtualKey == VK_SHIFT ? VK_LSHIFT : virtualKey == VK_CONTROL ? VK_LCONTROL : 0;
}
constexpr uint8_t kDown = 0x80;
}  // namespace

// The range check keeps 0, which stands for no key, and numbers above 0xFF out of keys. VK_SHIFT
// sets two bytes, its own and that of VK_LSHIFT; Release clears the same two.
void KeyboardState::Press(int virtualKey) {
  if (virtualKey <= 0 || virtualKey > 0xFF) return;
  keys[virtualKey] = kDown;
  if (const int left = LeftHand(virtualKey)) keys[left] = kDown;
}

void KeyboardState::Release(int virtualKey) {
  if (virtualKey <= 0 || virtualKey > 0xFF) return;
  keys[virtualKey] = 0;
  if (const int left = LeftHand(virtualKey)) keys[left] = 0;
}

// A release that goes to another window does not arrive here, so such a key counts as down until
// it is cleared or released again.
void KeyboardState::Clear() { keys.fill(0); }

bool KeyboardState::IsDown(int virtualKey) const {
  return virtualKey > 0 && virtualKey <= 0xFF && (keys[virtualKey] & kDown) != 0;
}

}  // namespace platform::ui
