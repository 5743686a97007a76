/*
 * Reads joysticks by number, counted from 1, opening each on its first successful lookup and
 * keeping the handle for later reads until it is found detached or CloseJoysticks runs.
 */
#include "platform/media/joystick.h"

#include <SDL.h>

#include <map>

namespace platform::media {
namespace {

// Shifts a signed axis reading to start at zero: -32768 becomes 0, 0 becomes 32768 and 32767
// becomes 65535.
constexpr int kAxisCentre = 32768;
// Shifting 1u by 32 or more is undefined, so further buttons are ignored.
constexpr int kMaxButtons = 32;

std::map<int, SDL_Joystick*>& Open() {
  static std::map<int, SDL_Joystick*> open;
  return open;
}

// The first attempt's result is kept: a failed start is not tried again.
bool Subsystem() {
  static const bool ready = [] {
    // A desktop reads its joystick whichever window has the keyboard.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  }();
  return ready;
}

SDL_Joystick* Joystick(int number) {
  if (number < 1 || !Subsystem()) return nullptr;
  auto& open = Open();
  auto it = open.find(number);
  if (it != open.end()) {
    if (SDL_JoystickGetAttached(it->second)) return it->second;
    SDL_JoystickClose(it->second);  // unplugged: look for it again below
    open.erase(it);
  }
  SDL_JoystickUpdate();
  if (number > SDL_NumJoysticks()) return nullptr;
  // SDL counts devices from 0, so number 1 opens index 0.
  SDL_Joystick* stick = SDL_JoystickOpen(number - 1);
  if (stick) open[number] = stick;
  return stick;
}

}  // namespace

bool ReadJoystick(int number, JoystickPosition* out) {
  SDL_Joystick* stick = Joystick(number);
  if (!stick || !out) return false;
  SDL_JoystickUpdate();
  JoystickPosition position;
  // SDL's axes run from -32768 to 32767.
  if (SDL_JoystickNumAxes(stick) >= 2) {
    position.x = SDL_JoystickGetAxis(stick, 0) + kAxisCentre;
    position.y = SDL_JoystickGetAxis(stick, 1) + kAxisCentre;
  }
  const int buttons = SDL_JoystickNumButtons(stick);
  for (int b = 0; b < buttons && b < kMaxButtons; ++b)
    if (SDL_JoystickGetButton(stick, b)) position.buttons |= 1u << b;
  *out = position;
  return true;
}

void CloseJoysticks() {
  // The map holds bare pointers, so each is closed before clearing; a later read opens its stick
  // anew.
  for (auto& [number, stick] : Open()) SDL_JoystickClose(stick);
  Open().clear();
}

}  // namespace platform::media
