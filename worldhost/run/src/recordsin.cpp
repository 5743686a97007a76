#include "recordsin.h"

#include <strings.h>

#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corekit/errorids.h"
#include "corekit/filetypes.h"
#include "corekit/sound.h"
#include "corekit/splash.h"
#include "corekit/statementtable.h"
#include "corekit/talvoinfo.h"
#include "doorbound.h"
#include "engine.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/worldprop.h"
#include "report.h"
#include "snapshots.h"
#include "texts.h"
#include "trustcover.h"
#include "wizrequests.h"
#include "worldread.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/messages.h"
#include "worldhost/recordrules.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

using namespace corekit::enginemsg;

namespace {

enum { kTypeQuiet = 3 };
constexpr int kDefaultBuild = 384;      // a world file whose [UBS] is no number
constexpr int kFurtherFileOfDrop = 1;  // the display's drop phase
constexpr int kFirstSlot = 1;          // RAPFindPlace's mode
constexpr const char* kNoGroupInFile = ": it holds no group item";
constexpr const char* kSecondFigure = "The user and the Sidekin stand in the world once each.";

// What the launcher counts as a program: a ".exe" or ".com" name, an ELF binary or a "#!" script.
bool IsProgram(const char* path) {
  if (RUFileHasEnding(path, ".exe") || RUFileHasEnding(path, ".com")) return true;
  std::unique_ptr<FILE, int (*)(FILE*)> file(platform::sys::OpenRegularFile(path, platform::sys::kAnySize), &std::fclose);
  unsigned char head[4] = {};
  if (!file || std::fread(head, 1, sizeof head, file.get()) < 2) return false;
  return (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') || (head[0] == '#' && head[1] == '!');
}

CRSector* RoomOf(int roomId) {
  CRSector* room = nullptr;
  if (roomId != -1 && WHState().world) WHState().world->WOFindRoom(roomId, &room);
  return room;
}

bool StandsInARoom(const CRItem* figure) {
  for (CRSector* room = WHState().world ? WHState().world->WOFirstRoom() : nullptr; room; room = room->next)
    for (const CRItem* item = room->items; item; item = item->next)
      if (item == figure) return true;
  return false;
}

// A record refused: the message with the file being read (none for a record from elsewhere), the
// record and the cause; 2.
int Refuse(unsigned int message, const std::string& record, const std::string& cause) {
  const char* file = WHFileBeingRead();
  WHSetInfoMessage(message, ((file ? std::string(file) + ": " : "") + record + ": " + cause).c_str());
  return 2;
}

}  // namespace

int RAPWorldRecordRead(CWorldProp* record) {
  CRWorld* world = WHState().world;
  if (!world || !record) return 2;
  int build = kDefaultBuild;
  if (std::sscanf(record->build, "%d", &build) != 1) build = kDefaultBuild;
  world->WOSetReadBuild(build);
  world->WOSetFromRecord(record);
  if (CRSplash* splash = WHState().splash) splash->SPSetMax(record->itemCount);
  world->WOFillRecord(&WHSnap().world);
  RAPLoadFileTypes();
  return 1;
}

int RAPAddRoomFromRecord(CRoomProp* record) {
  WHSetInfoMessage(kMsgNone, "");  // what a failure here reports is its own cause, or none
  CRWorld* world = WHState().world;
  if (!world) return 2;
  if (!record) return WHSetInfoMessage(kMsgBadRoom), 2;
  const bool joining = record->joinMode == kRoomJoinAsked;
  if (const std::string fault = WHRoomRecordFault(*record, joining); !fault.empty())
    return Refuse(kMsgBadRoom, WHRoomNamed(*record), fault);
  if (joining) {
    // The room wizard joins the new room to a wall from the list the engine wrote for it; a
    // record naming any other file is not joined, and that file is neither read nor deleted.
    if (!world->WOIsOwnWallList(record->joinFile))
      return Refuse(kMsgFileUnreadable, WHRoomNamed(*record),
                    "it asks to be joined to a wall of a list the engine did not write ([JWL] \"" +
                        std::string(record->joinFile) + "\")");
    if (!world->WOJoinRoom(record)) return 2;
    world->WODeleteWallList(record->joinFile);
    return 1;
  }
  if (world->WOAddRoom(record)) return 1;
  // A step that failed without a report of its own: the room is named, never an earlier cause.
  if (WHGetInfoMessage() == kMsgNone)
    Refuse(kMsgBadRoom, WHRoomNamed(*record), "it could not be built");
  return 2;
}

int RAPAddItemCounted(CItemProp* record) {
  if (RAPAddItemToRoom(record) != 1) return 2;
  RAPIncrementSplash();
  return 1;
}

int WHIsSecondFigure(const CItemProp* record) {
  if (!record) return 0;
  const CRItem* figure =
      record->IPIsThisTheUser() ? WHState().user : record->IPIsThisSidekin() ? WHState().sidekin : nullptr;
  return figure && StandsInARoom(figure) ? 1 : 0;
}

int RAPAddItemToRoom(CItemProp* record) {
  WHSetInfoType(kTypeQuiet);
  WHSetInfoMessage(kMsgNone);
  WHEngineState& state = WHState();
  CRWorld* world = state.world;
  if (!world) return WHSetInfoMessage(kMsgNoWorldForRecord), 2;
  if (WHIsSecondFigure(record)) {
    return WHSetInfoMessage(kMsgBadItem, kSecondFigure), 2;
  }
  if (!state.currentRoom && record && record->roomIndex == -1) return WHSetInfoMessage(kMsgNoCurrentRoomForRecord), 2;
  if (!record) return WHSetInfoMessage(kMsgBadItem), 2;
  if (const std::string fault = WHItemRecordFault(*record); !fault.empty())
    return Refuse(kMsgBadItem, WHItemNamed(*record), fault);
  CRSector* room = RoomOf(record->roomIndex);
  if (!room) room = state.currentRoom;
  if (!room) return WHSetInfoMessage(kMsgNoCurrentRoomForRecord), 2;
  record->roomIndex = room->id;

  if (record->IPIsThisTheUser()) {
    if (!state.user) return WHSetInfoMessage(kMsgNoFigure), 2;
    if (!world->WOPlaceUserInRoom(room, record)) return 2;
    state.currentRoom = room;
    if (state.sound && room->backgroundSounds[0])
      state.sound->SOLoadBackgroundList(room->backgroundSounds, room->soundChance);
    WHSetInfoType(0);
    return 1;
  }
  if (record->IPIsThisSidekin()) {
    if (!state.sidekin) return WHSetInfoMessage(kMsgNoFigure), 2;
    if (!world->WOPlaceSidekinInRoom(room, record)) return 2;
    WHSetInfoType(0);
    return 1;
  }
  if (record->centreOfGravity) world->WOSetFocusPoint(&record->position);
  if (!world->WOAddItem(room, record)) return 2;
  WHSetInfoType(0);
  return 1;
}

int RAPPutItemFromRecord(CItemProp* record) {
  WHSetInfoMessage(kMsgNone);
  if (!record) return 2;
  CRSector* room = RoomOf(record->roomIndex);
  if (!room) room = WHState().currentRoom;
  if (!room) return WHSetInfoMessage(kMsgNoRoomForItem), 2;
  CRWorld* world = WHState().world;
  CRItem* existing = nullptr;
  if (record->itemIndex != -1 && room->SEFindItem(record->itemIndex, &existing) && existing) {
    const bool rebuild = record->forceReload ||
                         strncasecmp(existing->statementFile, record->statementFile, std::strlen(existing->statementFile)) != 0;
    world->WORunListRemove(existing);
    const bool figure = existing->ITIsTheUser() || existing->ITIsSidekin();
    const bool handsOver = !rebuild && !figure && existing->statements;
    if (rebuild) {
      existing->ITFillRecordPose(record);
      if (record->runtimeFlag == 1) room->SEResetGroupChildren(existing);
    } else {
      // The statements go on running in the replacement, from the old item's file whatever the
      // record names: they keep the trust that file had. A figure is the same item coming back:
      // it keeps its own, and none are left in the slot for the next item added.
      if (!figure)
        world->pasteStatements = {std::move(existing->statements), existing->statementsFrom,
                                  existing->statementsSha256};
      record->position = existing->pose.position;
      record->forward = existing->pose.front;
      record->up = existing->pose.up;
    }
    int added = 2;
    if (figure) {
      // The figures are the engine's own: the same item goes out and comes back in.
      if (!room->SEDeleteItem(existing)) return WHSetInfoMessage(kMsgNotRemoved), 2;
      added = RAPAddItemToRoom(record);
      // A figure that did not come back in goes back where it was: the room never loses it.
      if (added != 1 && !room->SEHoldsItem(existing)) room->SEAppendItem(existing);
    } else {
      // The old item leaves the list but lives until its replacement is in, so that a failed add
      // loses nothing: it goes back where it was, with its statements and its run-list entry.
      CRItem* const following = existing->next;
      if (!room->SEDetachItem(existing)) return WHSetInfoMessage(kMsgNotRemoved), 2;
      added = RAPAddItemToRoom(record);
      CRItem* replacement = nullptr;
      bool replaced = room->SEFindItem(record->itemIndex, &replacement) && replacement;
      // Statements that run on from where they left the old item leave its place in the world's
      // file as it was: the replacement stands committed where the old item did.
      if (replaced && !rebuild) replacement->ITKeepPlaceOf(*existing, room->floorFootprint.get());
      // The replacement stays only where the world's file can take it in the old item's place.
      if (replaced && !WHWorldFitsItsFile()) {
        if (handsOver) world->pasteStatements.statements = std::move(replacement->statements);
        room->SEDeleteItem(replacement);
        replaced = false;
      }
      room->SEInsertItemBefore(existing, following);  // at the end when `following` is gone
      if (!replaced) {
        if (!rebuild) existing->statements = std::exchange(world->pasteStatements, {}).statements;
        room->SEUpdateRunList(existing);
        return 2;
      }
      // An old item without statements hands none over, and the replacement loads its own from
      // the record's file; they are judged by the old item's origin all the same.
      if (!rebuild && !handsOver && replacement->statements) {
        replacement->statementsFrom = existing->statementsFrom;
        replacement->statementsSha256 = existing->statementsSha256;
        WHCheckLoadedStatements(replacement);
      }
      // Its members, which the old group item held while the replacement came in, are the
      // replacement's where it is their group still, and in none where it is not.
      std::vector<CRItem*> members;
      CRItem* member = nullptr;
      for (int more = existing->ITFirstChild(&member); more; more = existing->ITNextChild(&member)) members.push_back(member);
      if (!room->SEDeleteItem(existing)) return WHSetInfoMessage(kMsgNotRemoved), 2;
      world->WORegisterGroupItem(room, record, replacement);
      for (CRItem* left : members)
        if (!left->groupParent) world->WOLeaveGroup(left);
    }
    if (added != 1) return 2;
    WHSetInfoMessage(kMsgReplaced);
    return 1;
  }
  if (record->groupIndex == -1 && !record->isg && record->spare[0] != 1 && record->spare[0] != 4 &&
      RAPPlaceNewItem(record) != 1)
    return WHSetInfoMessage(kMsgNoPlace), 2;
  RAPRecordProgramSize(record);
  if (RAPAddItemToRoom(record) != 1) return 2;
  CRItem* added = nullptr;
  if (room->SEFindItem(record->itemIndex, &added) && added) {
    added->ITCommitPose();
    added->ITSaveHomePose();
  }
  WHSetInfoMessage(kMsgAdded);
  return 1;
}

int WHDeleteItemsMadeSince(uint64_t serial) {
  CRWorld* world = WHState().world;
  if (!world) return 0;
  for (CRSector* room = world->WOFirstRoom(); room; room = room->next) room->SEDeleteItemsMadeSince(serial);
  return 1;
}

namespace {

// The item with the id in its room, with every member when it is a group parent, the parent last;
// none when there is no such item.
std::vector<CRItem*> ItemWithMembers(CRSector* room, int itemId) {
  CRItem* item = nullptr;
  if (!room || !room->SEFindItem(itemId, &item) || !item) return {};
  std::vector<CRItem*> items;
  if (item->isGroup)
    for (CRItem* member = room->items; member; member = member->next)
      if (member != item && member->groupParentIndex == item->index) items.push_back(member);
  items.push_back(item);
  return items;
}

// Takes the item out of its room: a group parent with every member.
void RemoveItem(int roomId, int itemId) {
  CRSector* room = RoomOf(roomId);
  for (CRItem* item : ItemWithMembers(room, itemId)) room->SEDeleteItem(item);
}

}  // namespace

int RAPAddItemFromRecord(CItemProp* record) {
  if (!record) return 2;
  const WHWeighedWhole whole;  // by the door that brings the record
  WHSetComment(record->target);
  WHEngineState& state = WHState();
  if (record->isg && record->itemIndex == -1) {  // a new group parent
    const int result = RAPPutItemFromRecord(record);
    state.groupItemId = result == 1 ? record->itemIndex : -1;
    state.groupRoomId = result == 1 ? record->roomIndex : -1;
    return result;
  }
  if (record->groupIndex == kMemberOfGroupRead && record->itemIndex == -1) {  // a member in a group file
    record->groupIndex = state.groupItemId;
    record->roomIndex = state.groupRoomId;
    return RAPPutItemFromRecord(record);
  }
  if (RUFileHasEnding(record->shapeFile, ".riq")) {  // an item that stands for a group file
    const bool placedNew = !record->isg && record->roomIndex == -1;
    if (placedNew) RAPPlaceNewItem(record);
    // The group file read further out, if any, goes on with its own group, and its own folder for
    // the paths of its items, after this one.
    const int outerGroup = state.groupItemId, outerRoom = state.groupRoomId;
    char outerFile[RD_TEXT] = "";
    if (state.display) state.display->RDGetRiQFile(outerFile, sizeof outerFile);
    state.groupItemId = state.groupRoomId = -1;
    CItemProp copy;
    copy.IPInitialise();
    copy.IPCopyFrom(record);
    if (state.display) state.display->RDSetRiQFile(copy.shapeFile);
    // The group comes in whole and placed, or not at all (a file that cannot be read to its end,
    // more than the world may take, no group in it); the item the record names, which the group
    // now stands in for, goes only once it is in.
    const uint64_t since = CRItem::ITNextSerial();
    // Statements handed over for the record's own item (an undone cut) are no item's of the group.
    if (state.world) state.world->WOTakeClipStatements(WO_CLIP_PASTE_SLOT);
    int result = RAPReadGroupFile(copy.shapeFile);
    if (result == 1 && state.groupItemId == -1) {
      WHSetInfoMessage(kMsgBadItem, (std::string(copy.shapeFile) + kNoGroupInFile).c_str());
      result = 2;
    } else if (result == 1) {
      result = RAPPlaceGroup(&copy);
      // A group placed as a new item stands within the walls with every member, as a pasted one does.
      CRSector* room = RoomOf(state.groupRoomId);
      CRItem* group = nullptr;
      if (result == 1 && placedNew && room && room->SEFindItem(state.groupItemId, &group))
        WHKeepWithinWalls(room, group);
    }
    // The group stays only where the world's file can take it in place of the item it stands in for.
    if (const std::vector<CRItem*> leaving = ItemWithMembers(RoomOf(copy.roomIndex), copy.itemIndex);
        result == 1 && !leaving.empty() && !WHWorldFitsItsFile(leaving))
      result = 2;
    if (result == 1) {
      RemoveItem(copy.roomIndex, copy.itemIndex);
      // The caller finds what came in under the record's ids: the group item.
      record->itemIndex = state.groupItemId;
      record->roomIndex = state.groupRoomId;
    } else {
      WHDeleteItemsMadeSince(since);
    }
    if (state.display) state.display->RDSetRiQFile(outerFile);
    state.groupItemId = outerGroup;
    state.groupRoomId = outerRoom;
    return result;
  }
  if (record->isg && record->runtimeFlag == 0) record->runtimeFlag = 1;  // its members set up again
  return RAPPutItemFromRecord(record);
}

int RAPAddUser() {
  CRSector* room = WHState().currentRoom;
  if (!room) return 2;
  CItemProp record;
  record.IPInitialise();
  record.IPSetToTheUser(room->sideLength);
  return RAPAddItemToRoom(&record);
}

int RAPAddSidekin() {
  CRSector* room = WHState().currentRoom;
  if (!room) return 2;
  CItemProp record;
  record.IPInitialise();
  record.IPSetToSidekin(room->sideLength);
  return RAPAddItemToRoom(&record);
}

int RAPAddFigures() {
  if (RAPAddUser() != 1 || RAPAddSidekin() != 1) return 2;
  CRSector* room = WHState().currentRoom;
  if (room && room->gatherFolder[0] && !WIZGatherIcons(room->gatherFolder, room->id)) return 2;
  return 1;
}

int RAPRefreshUserFootprint() {
  if (!WHState().world || !WHState().user) return 2;
  return WHState().user->ITSetUserFootprint() ? 1 : 2;
}

int RAPPointBeforeUser(float* x, float* y, float* z, float distance) {
  CRSector* room = WHState().currentRoom;
  CRItem* user = WHState().user;
  if (!WHState().world || !room || !user) return 2;
  return room->SEPointInFront(user, x, y, z, distance) ? 1 : 2;
}

int RAPPlaceNewItem(CItemProp* record) {
  CRItem* user = WHState().user;
  if (!record || !WHState().world) return 2;
  int x = 0, y = 0, phase = 0;
  if (const CRDisplay* display = WHState().display) display->RDGetDragLoc(&x, &y, &phase);
  D3DVECTOR at{}, front{}, up{};
  if (phase == kFurtherFileOfDrop) {
    if (RAPFindNextPlaceHere(record->scale, &at, &front, &up) != 1) return 2;
  } else {
    if (!user) return 2;
    RAPRefreshUserFootprint();
    up = user->pose.up;
    if (RAPPointBeforeUser(&at.x, &at.y, &at.z, record->scale) != 1)
      RAPFindPlace(WHState().currentRoom, record->scale, &at, &front, &up, kFirstSlot);
    // It stands within the walls of its room, as a pasted item does: in by the least amount.
    CRSector* room = RoomOf(record->roomIndex);
    if (!room) room = WHState().currentRoom;
    if (room) room->SEKeepPointWithinWalls(&at, record->scale);
    front = {-user->pose.front.x, -user->pose.front.y, -user->pose.front.z};
    // The further files of the same drop go on from here.
    if (RAPFindPlaceNear(record->scale, &at, &front, &up) != 1) return 2;
  }
  record->position = at;
  record->forward = front;
  record->up = up;
  return 1;
}

int RAPFileSize(const char* path, int* size) {
  if (!path || !size) return 0;
  std::unique_ptr<FILE, int (*)(FILE*)> file(platform::sys::OpenRegularFile(path, platform::sys::kAnySize), &std::fclose);
  // A regular file's size is its length: nothing needs reading.
  struct stat st {};
  if (!file || fstat(fileno(file.get()), &st) != 0) return 0;
  *size = static_cast<int>(st.st_size);
  return 1;
}

int RAPProgramSizeMatches(const char* path, int size) {
  int actual = 0;
  return RAPFileSize(path, &actual) && actual == size ? 1 : 0;
}

int RAPRecordProgramSize(CItemProp* record) {
  if (!record || record->recordedSize != -1) return 1;
  char program[RU_MAX_PATH + 1] = "";
  if (record->target[0]) {
    if (IsProgram(record->target)) WHCopyText(program, record->target);
  } else if (CRFileTypeList* types = WHState().fileTypes) {
    CRFileType* type = nullptr;
    if (types->FLFindFileType(record->iconType, &type) && type) type->FTGetExecutable(program);
  }
  if (!program[0]) return 1;
  int size = 0;
  if (!RAPFileSize(program, &size)) return 0;
  record->recordedSize = size;
  return 1;
}
