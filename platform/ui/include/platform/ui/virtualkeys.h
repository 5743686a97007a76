// Keys as the system stores and compares them: Windows virtual-key numbers, whatever the window
// system's own key codes are. One table turns Qt's keys into them (and back, for showing a stored
// key), and a keyboard state keeps which numbers are held down, as a 256-byte table whose high bit
// marks a key that is down.
#pragma once

#include <array>
#include <cstdint>

class QKeyEvent;

namespace platform::ui {

// Virtual keys the programs name.
enum : int {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
  VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
  VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F10 = 0x79, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1,
  VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3,
};

// The virtual key of a Qt key (Qt::Key) typed with these modifiers (Qt::KeyboardModifiers as an
// int; only the keypad bit matters: keypad digits and operators have keys of their own). Shifted
// symbols give the key they are typed on ("!" is the "1" key). 0 for a key without a number.
int VirtualKeyOf(int qtKey, int modifiers = 0);
int VirtualKeyOf(const QKeyEvent& event);
// The Qt key that types a virtual key (the keypad bit goes into *modifiers when given); 0 for none.
int QtKeyOf(int virtualKey, int* modifiers = nullptr);

// Which keys are down. Shift and Control count under their own numbers and the left-hand ones.
class KeyboardState {
 public:
  // A key event (auto-repeats change nothing); false when the key has no virtual key.
  bool Press(const QKeyEvent& event);
  bool Release(const QKeyEvent& event);
  void Press(int virtualKey);
  void Release(int virtualKey);
  void Clear();  // everything up, as after the window lost the keyboard
  bool IsDown(int virtualKey) const;
  // 256 bytes, 0x80 set for a key that is down.
  const std::array<uint8_t, 256>& Bytes() const { return keys; }

 private:
  std::array<uint8_t, 256> keys{};
};

}  // namespace platform::ui
