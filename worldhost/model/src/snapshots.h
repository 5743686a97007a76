// The engine's four property snapshots, alive for the whole process: the running world, the
// current room, the item last picked and the clipboard item. Helper requests are written from
// them.
#pragma once

#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/worldprop.h"

struct WHSnapshots {
  CWorldProp world;
  CRoomProp room;
  CItemProp selected;
  CItemProp clipboard;
};

WHSnapshots& WHSnap();
int WHInitialiseSnapshots();
int WHTerminateSnapshots();
// The world and the current room copied into their snapshots; nothing without a current room.
int WHRefreshSnapshots();
