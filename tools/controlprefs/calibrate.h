// "Calibrate...": the desktop's own settings program for the joystick or the mouse, taken from
// the user's table of such commands (or a stock table) and started with an argument vector. When
// none is installed or it does not start, a box says so.
#pragma once

class QWidget;

namespace controlprefs {

enum class Device { Joystick, Mouse };

// The settings keys of the two tables (values "1", "2", ...).
extern const char* const kJoystickSettingsKey;
extern const char* const kMouseSettingsKey;

// True when a program was started.
bool Calibrate(Device device, QWidget* parent);

}  // namespace controlprefs
