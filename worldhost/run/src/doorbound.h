// What comes into the running world through a door (a helper's item, a paste or an undo, a dropped
// file, a group file, gathered icons, a new room) leaves a world whose file its save can write and
// its next load read: no more bytes, as the save writes them, than a load reads. Past that the door
// refuses with message 1040 and the cause ("the world's file would be larger than 16 MiB") and adds
// nothing. The rooms and items a door brings are held to the load's count as they come in
// (CRWorld::WOMayHold); their bytes are weighed once the door has made them, where they are exact.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class CRItem;
class CRSector;

// A stream that keeps nothing and counts the bytes written to it, unbuffered (ftell tells the count).
class WHByteCounter {
 public:
  WHByteCounter();
  ~WHByteCounter();
  WHByteCounter(const WHByteCounter&) = delete;
  WHByteCounter& operator=(const WHByteCounter&) = delete;
  FILE* File() const { return file_; }  // null when it could not be made
  std::uint64_t Bytes() const { return bytes_; }

 private:
  FILE* file_ = nullptr;
  std::uint64_t bytes_ = 0;
};

// The bytes of the item's block as a save writes it.
std::uint64_t WHWrittenItemBytes(CRItem& item);

// Whether the world's file, as a save would write it now, stays within what a load reads, the
// `leaving` bytes of blocks about to go left out; otherwise false, with message 1040 and the cause.
// Weighs the whole world.
bool WHWorldFitsItsFile(std::uint64_t leaving = 0);

// While one lives (a tick of the world, whose statements may open doors item after item), the
// world's weight found by its first door is kept up by the doors' own additions, and the doors that
// follow weigh only what they bring: each would otherwise weigh the whole world again. What else
// changes the world's file within the tick (the items' motion, statement files replaced) is weighed
// by the next tick's first door; the save weighs the world whole as ever.
class WHWeighingKept {
 public:
  WHWeighingKept();
  ~WHWeighingKept();
  WHWeighingKept(const WHWeighingKept&) = delete;
  WHWeighingKept& operator=(const WHWeighingKept&) = delete;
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
  // An item made in the room while the door is open (RAPAddItemToRoom tells each one): the door
  // weighs what it made without walking the world for it.
  static void NoteMade(const CRSector& room, CRItem& item);

 private:
  struct Made {
    int roomId;
    CRItem* item;  // looked up in its room before it is followed: it may have gone since
    std::uint64_t serial;
  };
  std::uint64_t ComingBytes() const;

  std::uint64_t since_;
  WHDoor* outer_;
  std::vector<Made> made_;
};
