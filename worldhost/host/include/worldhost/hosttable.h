// What the world engine asks of the program that runs it. The engine never sees a window: the size
// of its view, finished frames, cursors, the pointer, message boxes, the timer, exit, helper
// programs, strings and the wallpaper all go through this one table. The desktop program, the
// presentation player and the screen saver fill it with their windows; tests and command-line tools
// fill it with the headless host (worldhost/headlesshost.h).
//
// Every operation gets the table's context first. Windows are the host's own handles, handed to the
// engine through the display record (worldhost/display.h) and handed back here untouched: the main
// window as an opaque pointer, the render window as the drawing layer's view.
#pragma once

#include <cstdint>

namespace platform::gl {
struct View;  // a host's window as the drawing layer knows it (HWND of the render drivers)
}

typedef platform::gl::View* RHView;

// Cursor numbers, as the display record's cursor call takes them. 0 (restore the saved cursor) is
// the record's own business and never reaches the host.
enum {
  RH_CURSOR_ARROW = 1,          // the system's arrow
  RH_CURSOR_DESIGN = 2,         // "DESIGN_CURSOR"
  RH_CURSOR_CROSS = 3,          // the system's cross
  RH_CURSOR_SELECT = 4,         // "DES_SELECT_CURSOR"
  RH_CURSOR_TRACKING = 5,       // "TRACKING_CURSOR"
  RH_CURSOR_DESTRACKING = 6,    // "DES_TRACKING_CURSOR"
  RH_CURSOR_LAUNCH = 7,         // "LAUNCH_CURSOR"
  RH_CURSOR_DESLAUNCH = 8,      // "DES_LAUNCH_CURSOR"
  RH_CURSOR_EXTRUDER = 9,       // "EXTRUDER_CURSOR"
  RH_CURSOR_COMPOSE = 10,       // "COMPOSE_CURSOR"
  RH_CURSOR_WAIT = 11,          // the system's hourglass
  RH_CURSOR_NONE = 12,          // no cursor at all: the pointer is hidden
  RH_CURSOR_ERROR2 = 13,        // "ERROR_2_CURSOR", also for every number without a cursor of its own
  RH_CURSOR_RECORDER = 14,      // "RECORDER_CURSOR"
  RH_CURSOR_LUMBRIX = 15,       // "LUMBRIX_CURSOR"
  RH_CURSOR_ERROR1 = 99,        // "ERROR_1_CURSOR"
};

// The resource name of a named cursor ("DESIGN_CURSOR"); null for the system cursors and for "none".
const char* RHCursorName(int cursor);

// Message boxes: one button set, optionally one icon, added together; the answer is the button.
enum {
  RH_BUTTONS_OK = 0,
  RH_BUTTONS_OKCANCEL = 1,
  RH_BUTTONS_YESNO = 2,
  RH_BUTTONS_YESNOCANCEL = 3,
  RH_BUTTONS_MASK = 0x0f,
  RH_ICON_ERROR = 0x10,
  RH_ICON_QUESTION = 0x20,
  RH_ICON_WARNING = 0x30,
  RH_ICON_INFORMATION = 0x40,
};
enum { RH_ANSWER_OK = 1, RH_ANSWER_CANCEL = 2, RH_ANSWER_YES = 6, RH_ANSWER_NO = 7 };

// A finished picture: 32-bit pixels (blue, green, red, unused), top row first, stride bytes a row.
// The pixels belong to the caller and last only for the call.
struct RHFrame {
  int width = 0, height = 0, stride = 0;
  const uint8_t* pixels = nullptr;
};

struct RHHostTable {
  void* context;  // the host's own object, handed to every operation

  // The render window's drawing area in pixels; 0 when the window is gone.
  int (*clientSize)(void* context, RHView view, int* width, int* height);
  // The screen's size and colour depth in bits per pixel (8, 16, 24 or 32); 0 when unknown.
  int (*screenMode)(void* context, int* width, int* height, int* bitsPerPixel);
  // Shows a finished frame of the render window; 0 when the host cannot show it.
  int (*presentFrame)(void* context, RHView view, const RHFrame& frame);
  // Shows a cursor by number (RH_CURSOR_...; RH_CURSOR_NONE hides the pointer); 0 when the host has
  // no such cursor, and then nothing changes.
  int (*showCursor)(void* context, int cursor);
  // Moves the pointer to (x, y) of the render window; may fail (0), for example without a display
  // that lets programs move the pointer.
  int (*warpPointer)(void* context, RHView view, int x, int y);
  // Whether the window point (x, y) lies inside the render window's visible area.
  int (*pointInView)(void* context, RHView view, int x, int y);
  // Gives the main window the keyboard focus; 0 when it cannot.
  int (*focusWindow)(void* context, void* mainWindow);
  // Turns a point of the render window into screen coordinates in place; 0 when it cannot.
  int (*windowToScreen)(void* context, RHView view, int* x, int* y);
  // A modal message box over owner (null: no owner) with the buttons and icon of style
  // (RH_BUTTONS_... + RH_ICON_...); a null caption is the host's own. Returns the button that closed
  // it (RH_ANSWER_...); a box closed without a button answers cancel, or OK when it had only OK.
  int (*messageBox)(void* context, void* owner, const char* text, const char* caption, int style);
  // Runs the host's tick timer every milliseconds (0: ticks in idle time); 0 when it cannot.
  int (*setTimerInterval)(void* context, unsigned int milliseconds);
  // Asks the host to end with this exit code once the current call has returned.
  void (*requestExit)(void* context, int code);
  // Keeps the main window below every other window: the host marks it once (keep-below, or a
  // desktop-type window) and never moves or resizes it for this; the engine may ask again and
  // again. 0 when it cannot.
  int (*sendToBack)(void* context, void* mainWindow);
  // Starts a program the user asked for (one of the menus' programs, the display settings) and does
  // not wait for it: argv[0] is the program's path, the list ends with null; folder is its working
  // folder (null: the host's). The program is the user's: it outlives the host. 0 when it could not
  // be started.
  int (*startProgram)(void* context, const char* const* argv, const char* folder);
  // The host's string with this id into out (size characters with the terminator); 0 when the host
  // has none or it does not fit (out untouched).
  int (*loadString)(void* context, int id, char* out, int size);
  // Makes a picture file the desktop's wallpaper; 0 when it cannot.
  int (*setWallpaper)(void* context, const char* path);

  // ---- helper programs that answer through the channel (wizrequests.cpp, pickup.cpp)
  // Starts a helper that answers the engine through the channel, as startProgram does (argv[0]
  // the program's path, argv[1] the request file's absolute path; folder its working folder), and
  // does not wait for it. Returns a handle above 0 for helperRunning; 0 when it was not started.
  int (*startHelper)(void* context, const char* const* argv, const char* folder);
  // 1 while the helper started with handle still runs; 0 once it has ended, and for a handle the
  // host does not know. After answering 0 for a handle the host may forget it. The engine asks on
  // its ticks, to free the channel slot of a helper that ended without answering.
  int (*helperRunning)(void* context, int handle);

  // ---- the engine's own windows (messages.cpp)
  // Starts a window of this session (a notice, the hints window) as startProgram does. The helpers
  // and these windows are the host's, to end when it ends. Without it the host's startProgram starts
  // them.
  int (*startSessionWindow)(void* context, const char* const* argv, const char* folder);
};

// Installs the host's table (copied); null removes it. Without a table every operation fails (0),
// message boxes answer cancel, and exit requests are dropped.
void RHSetHostTable(const RHHostTable* table);
const RHHostTable& RHGetHostTable();

// Hands every picture that is copied into the view (the render driver's finished frames) to the
// host's presentFrame. The engine calls it for its render window; 0 for a null view.
int RHPresentViewFrames(RHView view);
