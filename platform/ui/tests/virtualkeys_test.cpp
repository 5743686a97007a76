/*
 * Checks Qt key codes against Windows virtual-key numbers in both directions, and the record of
 * held keys that key events build. The first two tests call the conversions alone; the last feeds
 * made-up events to a KeyboardState and reads it back by virtual key.
 */
#include "platform/ui/virtualkeys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

using namespace platform::ui;

// The keys of the default key bindings and their neighbours.
TEST(VirtualKeys, QtKeysGiveTheStoredKeyNumbers) {
  // The modifiers decide between keys that share a Qt code: Key_7 gives '7' alone but 0x67 with
  // the keypad modifier. A shifted symbol gives the key that types it, so Key_Exclam gives '1',
  // and an unknown key gives 0.
  const struct {
    int qtKey;
    int modifiers;
    int virtualKey;
  } cases[] = {
      {Qt::Key_Up, 0, 38},         {Qt::Key_Down, 0, 40},       {Qt::Key_Left, 0, 37},
      {Qt::Key_Right, 0, 39},      {Qt::Key_PageDown, 0, 34},   {Qt::Key_PageUp, 0, 33},
      {Qt::Key_End, 0, 35},        {Qt::Key_Return, 0, 13},     {Qt::Key_Enter, Qt::KeypadModifier, 13},
      {Qt::Key_Tab, 0, 9},         {Qt::Key_Backtab, 0, 9},     {Qt::Key_F10, 0, 121},
      {Qt::Key_A, 0, 'A'},         {Qt::Key_Z, 0, 'Z'},         {Qt::Key_7, 0, '7'},
      {Qt::Key_7, Qt::KeypadModifier, 0x67},                    {Qt::Key_Plus, Qt::KeypadModifier, 107},
      {Qt::Key_Minus, Qt::KeypadModifier, 109},                 {Qt::Key_Minus, 0, 0xBD},
      {Qt::Key_Plus, 0, 0xBB},     {Qt::Key_Exclam, 0, '1'},    {Qt::Key_ParenRight, 0, '0'},
      {Qt::Key_Up, Qt::KeypadModifier, 38},  // the keypad's arrows with Num Lock off
      {Qt::Key_Shift, 0, 0x10},    {Qt::Key_Control, 0, 0x11},  {Qt::Key_unknown, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qtKey);
    EXPECT_EQ(VirtualKeyOf(c.qtKey, c.modifiers), c.virtualKey);
  }
}

TEST(VirtualKeys, EveryKeyNumberTurnsBackIntoTheSameKey) {
  for (int key = 1; key < 256; ++key) {
    int modifiers = 0;
    const int qtKey = QtKeyOf(key, &modifiers);
    // Numbers without a Qt key give 0 and are skipped. The modifiers must go back in too: 107 and
    // 0xBB are both Key_Plus, and only the keypad modifier tells them apart.
    if (qtKey) EXPECT_EQ(VirtualKeyOf(qtKey, modifiers), key) << key;
  }
  EXPECT_EQ(QtKeyOf(107), Qt::Key_Plus);
}

TEST(KeyboardState, KeepsWhatIsDownAndIgnoresRepeats) {
  KeyboardState keys;
  keys.Press(QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
  keys.Press(QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
  EXPECT_TRUE(keys.IsDown(VK_UP));
  EXPECT_EQ(keys.Bytes()[VK_SHIFT], 0x80);
  // One Shift press marks both the general and the left key, so Clear is checked on both below.
  EXPECT_EQ(keys.Bytes()[VK_LSHIFT], 0x80);
  // A repeat after the release changes nothing; the release of a shifted symbol frees its key.
  keys.Release(QKeyEvent(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier));
  // The last argument marks the event as an auto-repeat.
  keys.Press(QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true));
  EXPECT_FALSE(keys.IsDown(VK_UP));
  keys.Press(QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier));
  // With Shift held at the release, Qt names the symbol and not the digit pressed; both must come
  // to '1', or the key would stay down.
  keys.Release(QKeyEvent(QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier));
  EXPECT_FALSE(keys.IsDown('1'));
  keys.Clear();
  EXPECT_FALSE(keys.IsDown(VK_SHIFT));
  EXPECT_FALSE(keys.IsDown(VK_LSHIFT));
}
