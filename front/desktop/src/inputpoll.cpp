// Keys and joystick into the engine: a plain tick with the keyboard focus sends at most one bound
// key, and the joystick's directions, as the engine's input codes.
#include "corekit/registry.h"
#include "mainframe.h"
#include "talvoapp.h"
#include "worldhost/tick.h"

namespace {

constexpr int kContextMenuCode = 55;
constexpr int kShiftBit = 1, kControlBit = 2;
// The stick's dead band around its centre (32768).
constexpr int kPulledBack = 40960, kPushedForward = 24576;
constexpr int kRight = 40960, kLeft = 24576;
enum { kJoyForward = 0, kJoyBack = 1, kJoyLeft = 2, kJoyRight = 3 };
constexpr int kJoystickNumber = 1;

}  // namespace

void CTalvoApp::FocusStart() {
  unsigned int active = 0;
  joystickActive = RUGetRegJoystickActive(&active) && active != 0;
  platform::media::JoystickPosition position;
  if (joystickActive && !platform::media::ReadJoystick(kJoystickNumber, &position)) joystickActive = false;
  if (joystickActive) {
    // Captured: its button presses reach the main frame.
    joystickButtons = position.buttons;
    joystickCapture.start();
  }
  RSLoadKeyBuf(keyBindings);
  RSLoadJoyBuf(joyBindings);
}

void CTalvoApp::FocusEnd() {
  if (joystickActive) joystickCapture.stop();
}

void CTalvoApp::PollJoystickButtons() {
  platform::media::JoystickPosition position;
  if (!platform::media::ReadJoystick(kJoystickNumber, &position)) return;
  const uint32_t pressed = position.buttons & ~joystickButtons;
  joystickButtons = position.buttons;
  if (pressed && frame) frame->OnJoystickButtons(pressed);
}

void CTalvoApp::SendInput(int code, int modifiers) {
  if (RAPUserInput(code, modifiers) != 1 && code == kContextMenuCode) ContextMenuAtCursor();
}

void CTalvoApp::PollKeysAndJoystick() {
  bool nothing = true;
  const int modifiers = (keyboard.IsDown(platform::ui::VK_SHIFT) ? kShiftBit : 0) |
                        (keyboard.IsDown(platform::ui::VK_CONTROL) ? kControlBit : 0);
  for (const auto& binding : keyBindings) {
    if (!keyboard.IsDown(binding[0])) continue;
    SendInput(binding[1], modifiers);  // one key a tick: the first in the table
    nothing = false;
    break;
  }
  if (joystickActive && PollJoystick()) nothing = false;
  if (nothing) RAPUserInput(0, 0);
}

bool CTalvoApp::PollJoystick() {
  platform::media::JoystickPosition position;
  if (!platform::media::ReadJoystick(kJoystickNumber, &position)) return false;
  // A direction sends the input code of the key binding its pair names.
  auto send = [this](int pair) {
    const int row = joyBindings[pair][0];
    if (row >= 0 && row < RS_KEY_ROWS) SendInput(keyBindings[row][1], 0);
  };
  bool sent = false;
  if (position.y > kPulledBack) {
    send(kJoyBack);
    sent = true;
  } else if (position.y < kPushedForward) {
    send(kJoyForward);
    sent = true;
  }
  if (position.x > kRight) {
    send(kJoyRight);
    return true;
  }
  if (position.x < kLeft) {
    send(kJoyLeft);
    return true;
  }
  return sent;
}
