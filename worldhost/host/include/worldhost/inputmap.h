// The user's mouse and joystick bindings, read from the user's settings, with the state of mouse
// look: whether it is on, a saved copy, whether drag look is on, and the point the cursor returns
// to. The world owns one; the pointer actions ask it how mouse movements and buttons map to motion
// codes.
//
// Methods return 1 for success or "yes" and 0 otherwise.
#pragma once

#include <cstdint>

// Binding modes and the directions of the mouse modes.
enum { IM_MODE_NORMAL = 0, IM_MODE_DRAG = 1, IM_MODE_JOYSTICK = 2 };
enum { IM_FORWARD = 0, IM_BACKWARD = 1, IM_RIGHT = 2, IM_LEFT = 4 };

class CRInputMap {
 public:
  CRInputMap() { IMInitialise(); }
  ~CRInputMap() {}

  int IMInitialise();  // the defaults: modes off (-1), forward 1, backward 2, right 4, left 3
  // Reads every binding from the user's settings ("KeyMseNormal", ...); a missing setting keeps
  // the field, one that is no number gives 0. Without a normal mode (0 or -1) centring the cursor
  // and the cross hair are off, whatever is stored. Mouse look, its saved copy and drag look are
  // cleared; the cursor's home point stays.
  int IMLoad();

  // The mode's binding: IM_MODE_NORMAL, IM_MODE_DRAG or IM_MODE_JOYSTICK; a value of 0 or -1 means
  // the mode is off. 0 for another mode.
  int IMGetModeBinding(int mode, int* out);
  // A mouse mode's direction (IM_FORWARD, IM_BACKWARD, IM_RIGHT, IM_LEFT), or a joystick button
  // (1 to 4). 0 for any other mode or direction.
  int IMGetBinding(int mode, int direction, int* out);

  int IMSetMouseLook(int flag);
  int IMIsMouseLook();
  int IMSaveMouseLook();     // saved := mouse look
  int IMRestoreMouseLook();  // mouse look := saved
  int IMSetDragLook(int flag);
  int IMIsDragLook();
  int IMSetCursorHome(int x, int y);
  int IMGetCursorHome(int* x, int* y);
  int IMIsCentreCursor();
  int IMIsCrossHair();

 private:
  struct MouseMode {
    int32_t mode, forward, backward, right, left;
  };
  static void LoadMode(const char* const (&names)[5], MouseMode& m);

  MouseMode normal;
  int32_t centreCursor;
  int32_t crossHair;
  MouseMode drag;
  int32_t joystickMode;
  int32_t joystickButtons[4];
  int32_t dragLook;
  int32_t mouseLook;
  int32_t savedMouseLook;
  int32_t cursorHomeX;
  int32_t cursorHomeY;
};
