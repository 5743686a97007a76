// Game controllers through SDL2, read as the programs expect a joystick: two axes from 0 to 65535
// with 32768 at rest, and buttons as bits (button 1 is bit 0). Joysticks are numbered from 1; one
// is opened when it is first read and stays open until CloseJoysticks. Without a device (or without
// a joystick subsystem, as in tests) every read fails.
#pragma once

#include <cstdint>

namespace platform::media {

struct JoystickPosition {
  int x = 32768, y = 32768;
  uint32_t buttons = 0;
};

// The joystick's position now; false when it is not there.
bool ReadJoystick(int number, JoystickPosition* out);
void CloseJoysticks();

}  // namespace platform::media
