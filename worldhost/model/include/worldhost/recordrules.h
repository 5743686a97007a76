// What a world file may hold, one rule per kind of record. The load refuses a record its rule
// refuses, and every other way a record comes into the running world (helper answers, wizards,
// group files, pastes, the save's check of what it wrote) is judged by the same rule, so that the
// world never holds what its next load would refuse. Numbers are judged as a file holds them.
#pragma once

#include <cstddef>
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
// Why the load would refuse the item record, or "": a title, a size above 0, and a kind ([SPT]) an
// item is made as: an icon, a wall panel, a floor, a ceiling or a shape (a record naming a shape
// file is a shape, whatever kind it says). The kinds of the user's and the Sidekin's figures are
// theirs alone, and a figure's record is made the figure whatever kind it says.
std::string WHItemRecordFault(const CItemProp& record);
// How a refusal names the record's kind: "kind 7 ([SPT])".
std::string WHItemKindNamed(const CItemProp& record);
// Why a text a reader found longer than its field (the tag's, holding at most `most` characters)
// makes a record other than the one written: "its name ([RNA]) is longer than 64 characters".
std::string WHLongTextFault(const char* tag, std::size_t most);

// How messages name a record: "the room \"Hall\"", "the item \"Lamp\"" (or "a room without a
// name", "an item without a title").
std::string WHRoomNamed(const CRoomProp& record);
std::string WHItemNamed(const CItemProp& record);
