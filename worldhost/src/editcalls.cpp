// The host's edit and arrange calls, handed on to the world and the current room.
#include "worldhost/editcalls.h"

#include "commands.h"
#include "engine.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

enum { kEditSource = 2 };

// Null without a world too, so a caller that gets a room may use the world unchecked.
CRSector* RunningRoom() { return WHState().world ? WHState().currentRoom : nullptr; }

int Action(bool ok) { return ok ? 1 : 2; }

}  // namespace

// Cut, copy and delete travel as commands and hand back WOInput's own answer; 3 and 5 go straight
// to the world, whose yes or no becomes 1 or 2.
int RAPRunTimeEdit(int type) {
  CRWorld* world = WHState().world;
  if (!RunningRoom()) return 2;
  switch (type) {
    case 1: return world->WOInput(kEditSource, CMD_CUT, 0, -1.0f, "");
    case 2: return world->WOInput(kEditSource, CMD_COPY, 0, -1.0f, "");
    case 4: return world->WOInput(kEditSource, CMD_DELETE, 0, -1.0f, "");
    case 3: case 5: return Action(world->WORunTimeEdit(static_cast<unsigned>(type), nullptr, nullptr));
    default: return 2;
  }
}

// Negative types stop here, because the cast to unsigned would turn -1 into a huge number.
int RAPIsRunTimeEditAvailable(int type) {
  if (!RunningRoom() || type < 0) return 0;
  return WHState().world->WOIsEditAvailable(static_cast<unsigned>(type));
}

int RAPArrangeStepped() {
  CRSector* room = RunningRoom();
  return Action(room && room->SEArrangeItems());
}

int RAPArrangeRecover(int kind) {
  CRSector* room = RunningRoom();
  return Action(room && room->SERecover(kind));
}

// Without a room the answer is 0, not the 2 used above.
int RAPAreThereEscapees(int kind) {
  CRSector* room = RunningRoom();
  return room ? room->SEFindEscapee(kind) : 0;
}
