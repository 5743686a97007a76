// The bridge between the screen saver program and the world engine: idlebridge.dll, an ELF shared
// object in the install folder's bin that the saver loads by its absolute path. It exports one C
// function, RSSGetOperationTable, that returns its three operations in ordinal order; a table
// whose count is below RSS_OPERATION_COUNT or with a null entry is no bridge.
//
// The saver hands the bridge its window as a host table (worldhost/hosttable.h): everything the
// engine asks of a window (its size, the finished frames, message boxes ...) goes through it. The
// table and its context must live until RSSTerminate has returned.
#pragma once

#include "worldhost/hosttable.h"

#define RSS_OPERATION_COUNT 3
#define RSS_TABLE_FUNCTION "RSSGetOperationTable"
#define RSS_BRIDGE_FILE "idlebridge.dll"
#define RSS_EXPORT __attribute__((visibility("default")))

// Modes of RSSInitialise.
enum { RSS_MODE_PICTURE = 0, RSS_MODE_RUN = 1 };

extern "C" {

// 1: the window, the mode and the saver's name (a buffer of at least 8 bytes, whose empty name
// becomes the default one); 1 when the world runs (mode 1) or its picture is shown (mode 0).
typedef int (*RSSInitialiseProc)(const RHHostTable* window, int mode, char* saverName);
// 2: ends the world or the picture and lets go of the window; 1.
typedef int (*RSSTerminateProc)(void);
// 3: one step of the world (mode 1) or the picture shown again (mode 0); 1 when a step ran and
// nothing further is needed, 0 otherwise (the next call tries again).
typedef int (*RSSRunWorldProc)(void);

struct RSSOperationTable {
  int count;  // RSS_OPERATION_COUNT
  RSSInitialiseProc RSSInitialise;
  RSSTerminateProc RSSTerminate;
  RSSRunWorldProc RSSRunWorld;
};

typedef const RSSOperationTable* (*RSSGetOperationTableProc)(void);

}  // extern "C"
