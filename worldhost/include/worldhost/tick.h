// The tick: one call of RAPRunWorld is one step of every running item and one rendered frame. The
// host calls these from its timer.
#pragma once

// Keeps the control task that runs after the tick: code 0 loads the world path (a statement's
// LOAD of a world). 1.
int RAPSetControlTask(int code, const char* path);
