// The blocks of the world's file as a save writes them: the world's and a room's record as the save
// fills them (an item's is ITFillRecord's), and the bytes each block takes, which the held counts
// keep (worldhost/heldcount.h). One rule for the save and for every weighing of the world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CItemProp;
class CRItem;
class CRSector;
class CRWorld;
class CWorldProp;
class CRoomProp;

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

// The world's record as a save writes it (record initialised by the caller): filled from the world,
// with the build a save states, and [RWN] the world's file name for a named world whose name the
// field holds whole, else nothing (a name cut short would name another file).
void WHWorldRecordAsSaved(CRWorld& world, CWorldProp* record);
// A room's record as a save writes it (record initialised by the caller, who frees the floor's
// corners it may take with it): seeded as a folder world's room, filled from the room, and with
// the room's own floor outline, in world coordinates, when it has one.
void WHRoomRecordAsSaved(CRWorld& world, CRSector& room, CRoomProp* record);

// What the running world changes in its file at any tick, with no door and no command: the user's
// pose, zooms and room as the user goes about; the fog's and lights' numbers that statements give;
// the world's view and zone; and the item count and the file's name, which doors and saves change.
// The bound weighs each at the longest it can be written, so that no tick, nor a save under another
// name, takes the world's file past it (a block's bytes never fall as its numbers grow longer).
void WHWorldRecordAtItsLongest(CWorldProp* record);
void WHUserRecordAtItsLongest(CItemProp* record);

// The floats of an item's pose (its position, front and up), of its footprint's clearances and of
// its zooms (the one in use, the walking and the map zoom), as its block writes them.
inline constexpr int kPoseFloats = 9, kClearanceFloats = 2, kZoomFloats = 3;

// The most bytes a block can grow by when `count` of its whole numbers or floats change, whatever
// they change to: each segment from its shortest to its longest, and the line breaks that can add.
std::uint64_t WHMostGrowthOfWholes(int count);
std::uint64_t WHMostGrowthOfFloats(int count);
// The most bytes a block can grow by when a text of `from` characters becomes one of `to`.
std::uint64_t WHMostGrowthOfText(std::size_t from, std::size_t to);

// The weighers of the world's, a room's and an item's own block (CRHeldCount::Weigher): the bytes
// a save would write for it now, what a tick changes at its longest (above).
std::uint64_t WHWeighWorldBlock(void* world);
std::uint64_t WHWeighRoomBlock(void* room);
std::uint64_t WHWeighItemBlock(void* item);
