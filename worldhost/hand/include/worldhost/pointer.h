// The pointer calls of the procedural API: the host's view hands its mouse clicks and moves here
// in client coordinates of the render window, with its mouse-key flags (1 left, 2 right, 4 shift,
// 8 control). Each needs a running world with a current room; without one an action answers 2.
// The clicked and current positions are the display record's (worldhost/display.h).
#pragma once

// A double click: launches the item under the point. 1.
int RAPLaunchAtLocation(int flags, int x, int y);
// Prints the item at the clicked position; 2 while none is stored.
int RAPPrintAtLocation();
// RAPLaunchAtLocation at the clicked position; 2 while none is stored.
int RAPOpenRunLocation();
// The button press: selects the item under the point and starts dragging it, or toggles mouse
// look. 1.
int RAPSelectAtLocation(int flags, int x, int y);
int RAPSelectUnderCursor();  // at the current position; 2 while none is stored
// The button release. 1.
int RAPAfterSelectAtLocation(int flags, int x, int y);
int RAPAfterSelectUnderCursor();  // 2 while no current position is stored
// A mouse move: drags the item in hand, or looks around. 1.
int RAPOnChangeCursorLocation(int flags, int x, int y);
// The right click: menu receives the context-menu kind (WO_MENU_... of worldhost/world.h). 1.
int RAPPropertyAtLocation(int flags, int x, int y, int* menu);
int RAPAfterPropertyAtLocation(int flags, int x, int y);
// The name of the item under the point into buffer (length bytes) while the display is active;
// otherwise, and where there is no item, the buffer is emptied. 1.
int RAPGetTextForScreen(int x, int y, char* buffer, int length);

// Repaints the render window: 1 when repainted; 0 without a world or while the display is
// inactive; a failed repaint counts as a failed render of the tick (worldhost/tick.h): 2 when
// that is fatal, else 0.
int RAPReDraw();
