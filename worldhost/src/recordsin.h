// How records enter the running world: the three callbacks of the world-file reader, adding or
// replacing an item (groups read from ".riq" files among them), the user's and the Sidekin's
// figures, the placement of new items and the program size recorded for the launch size check.
// Calls answer 1 for success and 2 for failure unless noted.
#pragma once

class CWorldProp;
class CRoomProp;
class CItemProp;
class CRSector;
struct D3DVECTOR;

int RAPWorldRecordRead(CWorldProp* record);
int RAPAddRoomFromRecord(CRoomProp* record);
int RAPAddItemCounted(CItemProp* record);  // adds and advances the splash
int RAPAddItemFromRecord(CItemProp* record);  // group-aware, for group files
int RAPPutItemFromRecord(CItemProp* record);  // replaces the item with the record's id, or adds
int RAPAddItemToRoom(CItemProp* record);
int RAPAddFigures();  // the user, the Sidekin, and the icons of the room's folder gathered
int RAPAddUser();
int RAPAddSidekin();
int RAPPlaceNewItem(CItemProp* record);  // in front of the user, facing the user
int RAPRefreshUserFootprint();
int RAPPointBeforeUser(float* x, float* y, float* z, float distance);
// The launch size check: [VRL] := the size of the program the item opens, while it is -1.
int RAPRecordProgramSize(CItemProp* record);
int RAPFileSize(const char* path, int* size);  // 1, or 0 when the file cannot be opened
int RAPProgramSizeMatches(const char* path, int size);
