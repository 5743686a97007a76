// How records enter the running world: the three callbacks of the world-file reader, adding or
// replacing an item (groups read from ".riq" files among them), the user's and the Sidekin's
// figures, the placement of new items and the program size recorded for the launch size check.
// Calls answer 1 for success and 2 for failure unless noted.
#pragma once

#include <cstdint>

class CWorldProp;
class CRoomProp;
class CItemProp;
class CRItem;
class CRSector;
struct D3DVECTOR;

// [IGP] of a member in a group file: a member of the group item read just before it.
inline constexpr int kMemberOfGroupRead = 2;

int RAPWorldRecordRead(CWorldProp* record);
int RAPAddRoomFromRecord(CRoomProp* record);
int RAPAddItemCounted(CItemProp* record);  // adds and advances the splash
// Group-aware, for group files. A record that stands for a group file (".riq") reads it: the group
// comes in whole or not at all, then takes the place of the item the record names, and the
// record's ids become the group item's.
int RAPAddItemFromRecord(CItemProp* record);
int RAPPutItemFromRecord(CItemProp* record);  // replaces the item with the record's id, or adds
// Refuses (message 76) a record of the user or the Sidekin while that figure already stands in a
// room: one figure is one item, linked into one room once.
int RAPAddItemToRoom(CItemProp* record);
// Deletes the items of every room made since the serial (CRItem::ITNextSerial), figures aside:
// what a read that failed had added. 0 without a world.
int WHDeleteItemsMadeSince(uint64_t serial);
// 1 when the record is the user's or the Sidekin's and that figure already stands in a room.
int WHIsSecondFigure(const CItemProp* record);
int RAPAddFigures();  // the user, the Sidekin, and the icons of the room's folder gathered
int RAPAddUser();
int RAPAddSidekin();
// A new item's place: the first file of a drop in front of the user, facing the user, and within
// the walls of its room as a paste is (moved in by the least amount); a further file of the same
// drop on the next free slot of the current room's arrangement walk, which goes on from there.
int RAPPlaceNewItem(CItemProp* record);
int RAPRefreshUserFootprint();
int RAPPointBeforeUser(float* x, float* y, float* z, float distance);

// ---- the arrangement walk as placement (placement.cpp)
// Starts the room's walk: mode 1 answers its first slot, any other mode makes the given place
// its current slot. 2 without a world or room.
int RAPFindPlace(CRSector* room, float size, D3DVECTOR* position, D3DVECTOR* front, D3DVECTOR* up, int mode);
int RAPFindPlaceNear(float size, D3DVECTOR* position, D3DVECTOR* front, D3DVECTOR* up);  // current room, mode 0
// The walk's next slot that no item takes; 2 when the walk ends first.
int RAPFindNextPlace(CRSector* room, float size, D3DVECTOR* position, D3DVECTOR* front, D3DVECTOR* up);
int RAPFindNextPlaceHere(float size, D3DVECTOR* position, D3DVECTOR* front, D3DVECTOR* up);
// A new or pasted item, a group with each of its members, that would stand outside the walls of the
// room that holds it stands just inside them (CRSector::SEKeepWithinWalls).
void WHKeepWithinWalls(CRSector* room, CRItem* item);
// The group item added last while a group was read (the engine's group ids) moves with its members
// to the record's place and takes its launch fields.
int RAPPlaceGroup(CItemProp* record);
// The launch size check: [VRL] := the size of the program the item opens, while it is -1.
int RAPRecordProgramSize(CItemProp* record);
int RAPFileSize(const char* path, int* size);  // 1, or 0 when the file cannot be opened
int RAPProgramSizeMatches(const char* path, int size);
