/*
 * Holds one shared set of four property records, created on first use, that are initialised and
 * terminated together. A refresh fills only the world's and the room's from the live objects.
 */
#include "snapshots.h"

#include "engine.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

WHSnapshots& WHSnap() {
  static WHSnapshots snapshots;
  return snapshots;
}

int WHInitialiseSnapshots() {
  WHSnapshots& s = WHSnap();
  s.world.WPTerminate();
  s.room.RPTerminate();
  s.selected.IPTerminate();
  s.clipboard.IPTerminate();
  return s.world.WPInitialise() && s.room.RPInitialise() && s.selected.IPInitialise() &&
                 s.clipboard.IPInitialise()
             ? 1
             : 0;
}

int WHTerminateSnapshots() {
  WHSnapshots& s = WHSnap();
  s.world.WPTerminate();
  s.room.RPTerminate();
  s.selected.IPTerminate();
  s.clipboard.IPTerminate();
  return 1;
}

int WHRefreshSnapshots() {
  WHEngineState& state = WHState();
  if (!state.currentRoom || !state.world) return 0;
  WHSnapshots& s = WHSnap();
  state.world->WOFillRecord(&s.world);
  // Reset first, because SEFillRecord leaves footprintType alone for a room without a footprint.
  s.room.RPTerminate();
  s.room.RPInitialise();
  return state.currentRoom->SEFillRecord(&s.room);
}
