// What a world file may hold, one rule per kind of record. The load refuses a record its rule
// refuses, and every other way a record comes into the running world (helper answers, wizards,
// group files, pastes, the save's check of what it wrote) is judged by the same rule, so that the
// world never holds what its next load would refuse. Numbers are judged as a file holds them.
#pragma once

#include <string>

class CItemProp;
class CRoomProp;

// [JEN] of a new room's answer: the room is to be joined to a wall of the list the engine wrote.
inline constexpr int kRoomJoinAsked = 2;

// Why the load would refuse the room record, or "": a name, 3 to 64 walls, wall length 1 to 256 and
// height at most 256, and the ceiling's, floor's and walls' pictures. A record asking for a join
// ([JEN] 2) is a new room's answer: taken only where one is read (joinAsked true), refused anywhere
// else, where the load would take it for one.
std::string WHRoomRecordFault(const CRoomProp& record, bool joinAsked = false);
// Why the load would refuse the item record, or "": a title, and a size above 0.
std::string WHItemRecordFault(const CItemProp& record);

// How messages name a record: "the room \"Hall\"", "the item \"Lamp\"" (or "a room without a
// name", "an item without a title").
std::string WHRoomNamed(const CRoomProp& record);
std::string WHItemNamed(const CItemProp& record);
