// What comes into the running world through a door (a helper's item, room or settings, a paste or
// an undo, a dropped file, a group file, gathered icons, a new room), and what the user's commands
// add to it (a wall split, a marker), leaves a world whose file its save can write and its next
// load read: no more bytes, as the bound weighs them (CRWorld::WOBoundBytes), than a load reads.
// Past that the door or command refuses with message 1040 and the cause ("the world's file would be
// larger than 16 MiB") and the world stays as it was. The rooms and items a door brings are held to
// the load's count as they come in (CRWorld::WOMayHold); their bytes are weighed once the door has
// made them, where they are exact: the world keeps its bytes as things change, so a door weighs only
// what changed since the last.
#pragma once

#include <cstdint>
#include <vector>

class CRItem;
class CRWorld;

// Whether the world's file, as the bound weighs it now, stays within what a load reads, the blocks
// of `leaving` (items about to go) left out; otherwise false, with message 1040 and the cause.
bool WHWorldFitsItsFile(const std::vector<CRItem*>& leaving = {});

// While it stands, what changes the world is weighed whole afterwards by its maker, not change by
// change (CRWorld::WODoorOpens).
class WHWeighedWhole {
 public:
  WHWeighedWhole();
  ~WHWeighedWhole();
  WHWeighedWhole(const WHWeighedWhole&) = delete;
  WHWeighedWhole& operator=(const WHWeighedWhole&) = delete;

 private:
  CRWorld* world_;
};

// A door into the running world: while it is open, the items made count as what came in through
// it. A door within a door (the item answer a paste gives) leaves the weighing to the outermost.
class WHDoor {
 public:
  WHDoor();
  ~WHDoor();
  WHDoor(const WHDoor&) = delete;
  WHDoor& operator=(const WHDoor&) = delete;
  // Whether what came in may stay: always within an outer door; otherwise the world is weighed,
  // and past the bound what the door made goes again (false, with message 1040).
  bool Passed();

 private:
  std::uint64_t since_;
  WHDoor* outer_;
  WHWeighedWhole whole_;
};
