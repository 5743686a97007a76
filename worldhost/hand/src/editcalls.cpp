// The host's edit and arrange calls, handed on to the world and the current room.
#include "worldhost/editcalls.h"

#include "commands.h"
#include "engine.h"
#include "worldhost/display.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

enum { kEditSource = 2 };

// The room counts only while a world is running, so a non-null answer also vouches for the world.
// Callers use the world after this one check.
CRSector* RunningRoom() { return WHState().world ? WHState().currentRoom : nullptr; }

int Action(bool ok) { return ok ? 1 : 2; }

}  // namespace

// Cut, copy and delete return the answer of WOInput unchanged, while paste and undo turn the
// world's yes or no into 1 or 2. An unknown type is a failure, 2.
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

int RAPIsRunTimeEditAvailable(int type) {
  // A negative type would turn into a huge number in the cast below, -1 into 4294967295. Other
  // unknown types are left to the world to judge.
  if (!RunningRoom() || type < 0) return 0;
  return WHState().world->WOIsEditAvailable(static_cast<unsigned>(type));
}

int RAPArrangeStepped() {
  CRSector* room = RunningRoom();
  // Without a room the test stops before the call and the answer is 2.
  return Action(room && room->SEArrangeItems());
}

int RAPArrangeRecover(int kind) {
  CRSector* room = RunningRoom();
  return Action(room && room->SERecover(kind));
}

int RAPAreThereEscapees(int kind) {
  CRSector* room = RunningRoom();
  return room ? room->SEFindEscapee(kind) : 0;
}

// ------------------------------------------------------------------------------------ composing

namespace {

// What a click refers to. Only the item tells whether there is something to work on; the room has
// a meaning only together with it.
struct Clicked {
  CRWorld* world = nullptr;
  CRSector* room = nullptr;
  CRItem* item = nullptr;
};

// The world and the item at the clicked location; item null when either is missing.
Clicked AtClick() {
  Clicked at{WHState().world};
  int x = 0, y = 0;
  const CRDisplay* display = WHState().display;
  // The steps run in order and each needs the one before: a world, a display, a stored click that
  // fills x and y, then the pick. When the pick fails the item is cleared, so nothing it may have
  // written is used.
  if (at.world && display && display->RDRetrieveClickedCursorLoc(&x, &y) && !at.world->WOPickAt(&at.room, x, y, &at.item))
    at.item = nullptr;
  return at;
}

// Runs op only with an item and passes its answer on as it is. An item comes only from the world's
// pick, so op may use the world unchecked. The pick is made anew on every call; a question and a
// later action can meet different items if the scene has changed in between.
template <typename Op>
int Question(Op op) {
  const Clicked at = AtClick();
  return at.item ? op(at) : 0;
}

// The same for actions: op's result becomes 1 or 2, and a missing item is a failure like any
// other.
template <typename Op>
int Act(Op op) {
  const Clicked at = AtClick();
  return Action(at.item && op(at));
}

}  // namespace

int RAPIsItemConvertibleToChild() {
  return Question([](const Clicked& at) { return at.world->WOIsConvertibleToChild(at.room, at.item); });
}
int RAPIsItemConvertibleToParent() {
  return Question([](const Clicked& at) { return at.world->WOIsConvertibleToGroup(at.item); });
}
int RAPIsItemChild() { return Question([](const Clicked& at) { return at.world->WOIsChildAt(at.item); }); }
int RAPIsItemParent() { return Question([](const Clicked& at) { return at.world->WOIsGroupAt(at.item); }); }
// Joining or leaving a group is handed the room as well as the item; the plain group questions
// need the item alone.
int RAPConvertToChild() { return Act([](const Clicked& at) { return at.world->WOConvertToChild(at.room, at.item); }); }
int RAPConvertToParent() { return Act([](const Clicked& at) { return at.world->WOConvertToGroup(at.room, at.item); }); }
int RAPDropAsChild() { return Act([](const Clicked& at) { return at.world->WODropChild(at.room, at.item); }); }
int RAPDropAsParent() { return Act([](const Clicked& at) { return at.world->WODropGroup(at.room, at.item); }); }
int RAPIsParentDroppable() {
  return Question([](const Clicked& at) { return at.world->WOIsGroupDroppable(at.item); });
}
int RAPIsChildDroppable() {
  return Question([](const Clicked& at) { return at.world->WOIsChildDroppable(at.item); });
}
int RAPIsGroupSelectable() {
  return Question([](const Clicked& at) { return at.world->WOIsGroupSelectable(at.item); });
}
int RAPSelectThisGroup() { return Act([](const Clicked& at) { return at.world->WOSelectGroupAt(at.item); }); }
int RAPStoreThisPosition() {
  return Act([](const Clicked& at) { return at.world->WOStorePositionAt(at.room, at.item); });
}
int RAPHasShapeFile() { return Question([](const Clicked& at) { return at.world->WOHasShapeAt(at.item); }); }
int RAPHasOXEL() { return Question([](const Clicked& at) { return at.world->WOHasStatementsAt(at.room, at.item); }); }

// Works on the world's current group, so it goes past AtClick and succeeds or fails regardless of
// any stored click.
int RAPDeselectCurrentGroup() {
  CRWorld* world = WHState().world;
  return Action(world && world->WODeselectGroup());
}

// Without a world no group can be current, so the answer is 0.
int RAPIsAnyGroupCurrent() {
  CRWorld* world = WHState().world;
  return world ? world->WOIsAnyGroupCurrent() : 0;
}

// ------------------------------------------------------------------------------ splitting walls

int RAPSplitCurrentWall(int columns, int rows) {
  // The column and row counts go to the world unchecked; it decides whether the split is possible.
  CRWorld* world = WHState().world;
  return Action(world && world->WOSplitSelectedWall(columns, rows));
}
