// The rules of what a world file may hold, with their causes in words.
#include "worldhost/recordrules.h"

#include <charconv>
#include <cstring>

#include "corekit/tagfields.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "worldhost/item.h"

namespace {

// A number as a file holds it: six decimals, whatever the process locale.
std::string Written(float value) {
  // Fixed notation can be long: even the largest double takes 309 digits, a sign, the point and
  // six decimals, 317 characters in all.
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, corekit::FloatAsWritten(value), std::chars_format::fixed, 6);
  return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("?");
}

// The cast drops any fraction, so a message states a limit correctly only while that limit is a
// whole number.
std::string Bound(float value) { return std::to_string(static_cast<int>(value)); }

// Whether an item is made as the record's kind: every kind of item but the figures', whose records
// are made the figures whatever kind they say.
bool IsItemKind(const CItemProp& record) {
  // A shape file is enough by itself, whatever number shapeType holds.
  if (record.IPIsThisTheUser() || record.IPIsThisSidekin() || record.shapeFile[0]) return true;
  switch (record.shapeType) {
    case IT_KIND_ICON: case IT_KIND_WALL: case IT_KIND_FLOOR: case IT_KIND_CEILING: case IT_KIND_SHAPE:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Answers with the first fault found, or an empty string when there is none. The particular checks
// come before RPIsObjectViable, which can only give a general cause.
std::string WHRoomRecordFault(const CRoomProp& record, bool joinAsked) {
  if (!record.name[0]) return "it has no name ([RNA])";
  if (record.walls < kRoomFewestWalls || record.walls > kRoomMostWalls)
    return "it has " + std::to_string(record.walls) + " walls ([NSI]), where a room has " +
           std::to_string(kRoomFewestWalls) + " to " + std::to_string(kRoomMostWalls);
  // The length is weighed as the file will hold it, not as it is in memory. The negated test also
  // refuses a NaN, which fails every comparison.
  const float length = corekit::FloatAsWritten(record.wallLength);
  if (!(length >= kRoomShortestWall && length <= kRoomLongestWall))
    return "its walls are " + Written(record.wallLength) + " long ([LSI]), where a room's are " +
           Bound(kRoomShortestWall) + " to " + Bound(kRoomLongestWall);
  // Only the upper limit is tested here.
  if (!(corekit::FloatAsWritten(record.wallHeight) <= kRoomHighestWall))
    return "its walls are " + Written(record.wallHeight) + " high ([HSI]), where a room's are at most " +
           Bound(kRoomHighestWall);
  if (!record.ceilingTexture[0]) return "it has no ceiling picture ([CTX])";
  if (!record.floorTexture[0]) return "it has no floor picture ([FTX])";
  if (!record.wallTexture[0]) return "it has no wall picture ([WTX])";
  if (record.joinMode == kRoomJoinAsked && !joinAsked)
    return "it asks to be joined to a wall ([JEN] " + std::to_string(kRoomJoinAsked) +
           "), as only the new-room wizard's answer does";
  return record.RPIsObjectViable() ? "" : "it is no room a world file holds";
}

// Works as WHRoomRecordFault does: the first cause in words, or an empty string.
std::string WHItemRecordFault(const CItemProp& record) {
  if (!record.title[0]) return "it has no title ([INA])";
  // A size of 0.0000004 is above 0 in memory but 0.000000 with six decimals, so it is refused here
  // rather than read back as nothing.
  if (!(corekit::FloatAsWritten(record.scale) > 0.0f))
    return "its size ([DSF]) is " + Written(record.scale) + " as a file holds it, where an item's is above 0";
  if (!IsItemKind(record)) return "it is of " + WHItemKindNamed(record) + ", which no item of a world is";
  return record.IPIsObjectViable() ? "" : "it is no item a world file holds";
}

// Gives the bare number, so that a kind outside the known ones can be named too.
std::string WHItemKindNamed(const CItemProp& record) {
  return "kind " + std::to_string(record.shapeType) + " ([SPT])";
}

// The tag is compared with its brackets on: "[RNA]" with 40 gives "its name ([RNA]) is longer than
// 40 characters", while a tag outside the table stands for itself, as in "its [CTX] is longer than
// 40 characters".
std::string WHLongTextFault(const char* tag, std::size_t most) {
  // The texts that name a record are said as such.
  constexpr struct {
    const char* tag;
    const char* word;
  } kNames[] = {{"[RNA]", "name"}, {"[INA]", "title"}, {"[NAM]", "name"}};
  std::string what = tag;
  for (const auto& name : kNames)
    if (std::strcmp(tag, name.tag) == 0) what = std::string(name.word) + " (" + tag + ")";
  return "its " + what + " is longer than " + std::to_string(most) + " characters";
}

// A record refused for its missing name still has to be spoken of, hence the wording for an empty
// one.
std::string WHRoomNamed(const CRoomProp& record) {
  return record.name[0] ? "the room \"" + std::string(record.name) + "\"" : "a room without a name";
}

std::string WHItemNamed(const CItemProp& record) {
  return record.title[0] ? "the item \"" + std::string(record.title) + "\"" : "an item without a title";
}
