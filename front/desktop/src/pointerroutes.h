// The engine calls the desktop's windows route their events to: pointer calls of the view, the
// joystick buttons, dropped and opened files, the go-to markers, helper answers and the wallpaper
// and undo files at the end. Each route answers as its engine call does (1 done, 2 refused).
#pragma once

#include <QPoint>
#include <string>

int DKLaunchAt(int flags, QPoint at);
int DKSelectAt(int flags, QPoint at);
int DKAfterSelectAt(int flags, QPoint at);
int DKCursorMovedTo(int flags, QPoint at);
// The context-menu kind (0 to 9) of what lies under the point; false when nothing was hit.
bool DKPropertyAt(int flags, QPoint at, int* kind);
int DKAfterPropertyAt(int flags, QPoint at);
int DKSelectUnderCursor();
int DKAfterSelectUnderCursor();
// Joystick button 1 to 4 through the user's bindings into the engine; its input code in *code.
int DKJoystickTrigger(int button, int* code);

// A file as a new item of the current room.
int DKNewItem(const std::string& path);

// The go-to markers in the engine's order: the first name, then each next one; false at the end.
bool DKFirstMarkerName(std::string* name);
bool DKNextMarkerName(std::string* name);
int DKGoToMarker(const std::string& name);

// Picks up a finished helper program's answer; non-zero when one was taken.
int DKProcessPickup();
// Reloads the scene after a change of display mode; non-zero when it did.
int DKReloadForDisplayChange();
// The undo files of the session deleted.
int DKTerminateUndoFiles();
// The wallpaper made from the running world, when the user's setting asks for it.
int DKAutoWallPaper();
// The world paints its window again: 1 done, 0 nothing to paint, 2 a fatal failure.
int DKReDraw();
