/*
 * Starts an outside settings program for the joystick or the mouse and tells the user when that
 * fails. Calibrate picks the settings key and the stock table by device, lets
 * RSFindOptionalCommand settle on a command, and splits the result into program and arguments.
 * Both ways to fail show a box and return false.
 */
#include "calibrate.h"

#include <string>
#include <vector>

#include "envkit/optionalcommand.h"
#include "platform/ui/seams.h"

namespace controlprefs {

const char* const kJoystickSettingsKey = "Software\\talvo3d\\Talvo\\JoystickSettings";
const char* const kMouseSettingsKey = "Software\\talvo3d\\Talvo\\MouseSettings";

namespace {

constexpr const char* kStockJoystick[] = {"jstest-gtk"};
constexpr const char* kStockMouse[] = {"gnome-control-center mouse", "systemsettings kcm_mouse",
                                       "xfce4-mouse-settings", "lxqt-config-input", "mate-mouse-properties"};

}  // namespace

bool Calibrate(Device device, QWidget* parent) {
  const bool joystick = device == Device::Joystick;
  std::vector<std::string> args =
      joystick ? RSFindOptionalCommand(kJoystickSettingsKey, kStockJoystick)
               : RSFindOptionalCommand(kMouseSettingsKey, kStockMouse);
  const std::string what = joystick ? "joystick" : "mouse";
  const std::string key = joystick ? kJoystickSettingsKey : kMouseSettingsKey;
  // An empty vector means that no command was found; front() below relies on this branch
  // returning.
  if (args.empty()) {
    platform::ui::MessageBox(parent,
                             "No program to set up the " + what + " is installed.\n"
                             "Name one under HKEY_CURRENT_USER\\" + key + " (values \"1\", \"2\", ...).",
                             "Calibrate", platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
    return false;
  }
  // Copied out before the erase, which moves the arguments down over the first place and leaves
  // args with the arguments alone.
  const std::string program = args.front();
  args.erase(args.begin());
  if (platform::ui::StartProgram(program, args)) return true;
  platform::ui::MessageBox(parent, "The " + what + " settings program could not be started:\n" + program,
                           "Calibrate", platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
  return false;
}

}  // namespace controlprefs
