// The tick: one call of RAPRunWorld is one step of every running item and one rendered frame. The
// host calls, from its timer: RAPReloadForDisplayChange, else RAPProcessPickup;
// else, when RAPIsWorldActive and RAPRunWorld both answer non-zero, RAPRunControlTasks; when no
// control task ran and its view has the focus, its keys through RAPUserInput, then
// RAPCheckForInputPlayback. After every tick it reads the catalogue: info type 8 is fatal.
#pragma once

// Whether the screen's colour depth or size changed since the last look (the screen saver's window
// in screensaver mode); when it did and the prompt is on, asks the user and on OK reloads the
// world in a fresh engine for the new display. 1 when it reloaded; 0 otherwise, also when the
// world could not be saved for the reload (message 86: the world runs on as it was).
int RAPReloadForDisplayChange();
// 1 when a frame was rendered. Without a world (message 84) or a current room (83): fatal, 0.
// A render failure before any frame is fatal (1022); the first after good frames makes the display
// inactive (1021 at once) until the window has the focus again.
int RAPRunWorld();
// 1 on the first call, then 1 while the render window has the focus, else whether the world runs
// in the background: "Background" as stored, looked at once a second at most (platform::sys's
// TickCount) and as the desktop's menu last set it in between.
int RAPIsWorldActive();
// Keeps the control task that runs after the tick: code 0 loads the world path (a statement's
// LOAD of a world). 1.
int RAPSetControlTask(int code, const char* path);
// Runs the pending control task: 1 when a world was loaded and ticked once; 0 for none or any
// other code. The task is cleared either way.
int RAPRunControlTasks();
// One input from the host (code 0 is only recorded); the world's answer, 0 without a world.
int RAPUserInput(int code, int flags);
// Feeds the next recorded input while a recording plays; 0 when it has just ended (on the tick
// that fed its last entry, or found none), else 1.
int RAPCheckForInputPlayback();
int RAPIsUserMoving();  // the user moved in the last step
