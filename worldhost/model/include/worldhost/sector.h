// CRSector: one room of the running world — its identity and its join to the room it was entered
// from, its size and outline, its textures and sounds, its frame in the scene, three footprints
// and the linked list of its items (CRItem). The world keeps the rooms in a linked list (next).
// Each field that the room property record carries is named by its tag.
//
// Every operation answers an int: 1 for success or yes, 0 for failure or no, unless noted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "corekit/d3dtypes.h"
#include "corekit/limits.h"
#include "recordkit/roomprop.h"
#include "worldhost/heldcount.h"
#include "worldhost/surfaces.h"

class CRFootPrint;
class CRItem;
class CRCompText;
class CRCompPanel;
class CItemProp;

enum { SE_NAME = RK_ROOMNAME, SE_TEXT = RU_MAX_PATH + 1 };

// Where the room's arrangement walk stands (see the arrangement operations).
struct tagRoomSlot {
  D3DVECTOR position, front, up;
};
struct tagRoomArrangement {
  tagRoomSlot current, rowStart, columnStart;
  int32_t active;
  float lastSize;
};

// The item ids of 1000 and more that a room's items hold, each with how many hold it (a record may
// repeat one), and the smallest one free. Every free id below the scan's start is in `freed_`
// (which may still name ids taken again since, dropped when met), so that the searches pass each
// held id once: new ids for a room's items take time linear in the items.
class RoomItemIds {
 public:
  static constexpr int kFirst = 1000;
  void Hold(int id);
  void Release(int id);
  int SmallestFree();
  void Clear();
  // How many items hold `id`, for ids of kFirst and more (the others are not counted).
  int Holders(int id) const {
    const auto held = holders_.find(id);
    return held == holders_.end() ? 0 : held->second;
  }

 private:
  bool Held(int id) const { return holders_.count(id) != 0; }
  std::unordered_map<int, int> holders_;
  std::set<int> freed_;
  int scanFrom_ = kFirst;
};

class CRSector {
 public:
  CRSector();
  ~CRSector();  // SETerminate
  CRSector(const CRSector&) = delete;
  CRSector& operator=(const CRSector&) = delete;

  // ---- life
  int SESetDefaults(int sceneFrame);
  int SECreateFootprints();
  int SETerminate();
  // Deletes every item and the room's frame; 0, and nothing else, for a scene or room frame -1.
  int SERemoveFromScene(int sceneFrame);
  int SESetOutsidePoint(float dx, float dy, float dz);
  int SEArrangeReset();

  // ---- the item list
  int SECountItems(int* count);
  int SEAppendItem(CRItem* item);
  // Links an item (detached from this room) back in before following, at the end without it.
  int SEInsertItemBefore(CRItem* item, CRItem* following);
  int SEAdoptItem(CRItem* item);
  int SEDetachItem(CRItem* item);
  int SEDeleteItem(CRItem* item);
  int SEDeleteAllItems();
  // Deletes, in one walk, every item made since the serial (CRItem::ITNextSerial) but the user and
  // the Sidekin: what a read that failed had added. The items left keep their order.
  int SEDeleteItemsMadeSince(uint64_t serial);
  int SEFindItem(int id, CRItem** out);
  int SEFindItemOfKind(int kind, CRItem** out);
  int SEFindItemByName(const char* name, CRItem** out);
  int SEFindItemByFrame(int frame, CRItem** out);
  int SEFindSelectedItem(CRItem** out);
  int SEFindCeiling(CRItem** out);
  int SEHoldsItem(CRItem* item);
  int SENewItemId(CRItem* item);
  int SEStampItems();

  // ---- selection and launching
  int SESelectItem(CRItem* item);
  int SEDeselectItem(CRItem* item);
  int SEDeselectAll();
  int SENextLaunchable(CRItem** out);
  int SEPreviousLaunchable(CRItem** out);

  // ---- statements and poses
  int SERunsOutside(CRItem* item);
  int SEUpdateRunList(CRItem* item);
  int SEHasStatements(CRItem* item);
  int SEStoreItemPosition(CRItem* item);
  int SEStorePositions();
  int SEClearItemMarks();
  int SEResetGroup(CRItem* group);
  int SEPointInFront(CRItem* item, float* x, float* y, float* z, float distance);
  int SECopySkyToCeiling(CRCompText* sky);

  // ---- running items (executor.cpp): each item's statements turn its input queue into commands
  // of its output queue, which the room then executes. A command that may delete or replace items
  // or statements clears passValid, which ends the pass at once.
  // Runs the room's whole list (item null) or that item only; force 1 when a group runs itself
  // and its children. Always 1.
  int SERunItems(CRItem* item, int force);
  int SERunStatementsOf(int single, CRItem* item, int force);  // 1: execute its output now
  int SEClockItem(CRItem* item);
  int SERunGroup(CRItem* group);
  int SEIsPassValid() const { return passValid; }
  int SESetPassValid(int flag);
  // Events 20, 21, 22, 23, 24, 26, 45, 46, 48 and 80 with a text go to the items of that name (or
  // to the user for " You, The User ").
  int SERouteNamedEvent(int command, const char* text);
  int SENotifyItemsByName(int command, const char* itemName);
  // The item's motion direction and step length for a command, relative to reference.
  int SESetMotion(int command, float magnitude, const D3DVECTOR* vector, CRItem* item, CRItem* reference);
  int SEGlide(CRItem* user, int command, float* step);
  int SEExecute(CRItem* item, int command, float magnitude, const char* text, int flags);
  int SESetTerminalSpeed(float speed);
  float SEGetTerminalSpeed() const { return terminalSpeed; }
  int SESetSpeedFactor(float factor);
  float SEGetSpeedFactor() const { return speedFactor; }

  // ---- motion and collision (motion.cpp, collision.cpp)
  // Executes a move or turn (codes 1-8, 10-13, 41-44) with the motion SESetMotion set, then
  // rebuilds the item's footprint. 1.
  int SEMoveItem(CRItem* item, int command, int flags);
  int SEFollowFloorFor(CRItem* item, D3DVECTOR* move);
  int SEFollowFloor(CRItem* item, const D3DRMBOX* box, D3DVECTOR* move);
  // 1 when the item may move by move (which a slide or step may change), 0 when it is blocked.
  // Crossing into another room queues command 47 for the item.
  int SECollide(CRItem* item, CRSector* firstRoom, D3DVECTOR* move, int count, int flags);
  int SEIsPointInRoom(const D3DVECTOR* point);
  // 1 when the room has the complete outline and bounds that SEIsPointInRoom judges by.
  int SEHasOutline();
  int SESendCollisionEvent(CRItem* item, int impact);
  int SESetContact(CRItem* item, CRItem* other, int state);
  int SEPlayStepSound(CRItem* item);
  int SEPlaySelectSound(CRItem* item);

  // ---- record copy, paths and joins (sectorrecord.cpp); bounds, doors and check lines
  // (sectorchecks.cpp). The bounds operations answer 0.
  int SEFillRecord(CRoomProp* record);
  int SESetFromRecord(const CRoomProp* record);
  // What a save writes of the room's own block may have changed: it is weighed again before the
  // world's bytes are next told (worldhost/heldcount.h).
  void SEWrittenChanged() { heldCount.WeighAgain(); }
  // Writes into the record what the built room keeps whatever a record says: its shape ([NSI]
  // [LSI] [HSI], place, facing, [CUF]), which its walls stand to, and its surfaces' looks, which a
  // load takes from its walls, floor and ceiling again. A changed record applied to the room then
  // leaves it as its next load builds it.
  int SEKeepBuiltIn(CRoomProp* record);
  int SEApplyJoins(const CRoomProp* record);
  int SEExpandPathTokens(const char* token, const char* folder);
  int SEExpandPathTokensFor(const char* path);
  int SESetArchitectureZones(const char* zones);
  int SEResetBox();
  int SEExtendBox(const D3DVECTOR* point);
  int SECloseBox();
  // Makes a new, empty door shape file "_door_<first four characters of the name>_<n>.rsf" with
  // the smallest free n, next to the world file, or in the user's data folder (a folder per world)
  // when that folder cannot be written; out (SE_TEXT characters) takes its path. 0 without a
  // world file or when no name is free.
  int SENewDoorShapeName(char* out);
  int SECheckIntegrity(char* message, FILE* log);
  int SEWriteWallLines(FILE* file, CRItem* wall);
  int SEFacesWall(const CItemProp* wall, CRItem* other);
  int SEUpgradeTiling(int fileVersion);
  int SEHasNoIndex();
  int SEClearJoinKind();
  int SEIsJoinKind2();
  int SEApplyOrientation();

  // ---- geometry (sectorbuild.cpp)
  // The room's frame under the scene frame, its orientation, then its build: a new room (id -1)
  // makes its walls, floor and ceiling as items; outline null for a regular room.
  int SEAddToScene(int sceneFrame, CRFootPrint* outline);
  int SEBuild(int isNew, CRFootPrint* outline);
  int SEBuildRegular(int isNew);
  int SEBuildOutlined(int isNew, CRFootPrint* outline);
  // One wall item; corners: bottom start, top start, bottom end, top end.
  int SEAddWallPanel(const D3DVECTOR corners[4]);
  int SEAddFloor(int isNew);
  int SESetCeiling(int isNew, int sky);
  // A new room's joining surface and its parent's door become openings towards each other.
  int SEJoinParent(int isNew);

  // ---- the arrangement walk (arrangeslots.cpp): slots along the walls of a regular room, from
  // the world's arrangement record; a slot is a position with the front and up an item takes there.
  int SEArrangeStart();  // SEArrangeSetup (0, -0.8, -0.4)
  // The first slot from the room's floor centre, apothem and wall height; 0 (walk inactive)
  // without a floor centre.
  int SEArrangeSetup(float across, float up, float along);
  int SEFirstSlot(float size, tagRoomSlot* out);  // 0 while the walk is inactive
  // Steps to the next slot inside the room: along the row, else the next row, else the next
  // column; 0 when the walk has run out of the room.
  int SENextSlot(float size, tagRoomSlot* out);
  int SESetSlot(float size, const tagRoomSlot* slot);
  int SESetLastSize(float size);
  int SESetRowStart();
  int SEGetRowStart(tagRoomSlot* out);
  int SESetColumnStart();
  int SEGetColumnStart(tagRoomSlot* out);
  int SETurnSlot(int code, float turns);    // a statement turn code; turns of a full circle
  int SEStepSlot(int code, float distance);  // a statement move code

  // ---- arranging and recovering (arrange.cpp)
  // Places every launchable loose item of the room on the walk's slots; 0 without a frame or items.
  int SEArrangeItems();
  int SEPlaceItem(CRItem* item, tagRoomSlot* slot);   // 0 when the walk ended
  int SEPlaceGroup(CRItem* group, tagRoomSlot* slot);  // 0 when the walk ended or the move failed
  // kind 0: fixed items back to their home pose; 1 and 2: items outside the room with and without
  // something to launch back onto free slots.
  int SERecover(int kind);
  int SERecoverFixed();
  int SERecoverEscapees(int kind);
  int SEPlaceItemRecover(CRItem* item, tagRoomSlot* slot);
  int SEPlaceGroupRecover(CRItem* group, tagRoomSlot* slot);
  int SEFindEscapee(int kind);  // 1 when an item needs the recovery of that kind
  // An item whose place lies outside the room (SEIsPointInRoom) moves in by the least amount:
  // straight in from the nearest wall to half its size [DSF] from it (less where the room is
  // narrower), and within the room's height likewise; its frame, footprint, committed and home
  // pose follow. Where that step would put it on the user, who stands by that wall (and could then
  // move no way), it takes the first free place of the room's arrangement walk instead. 1 when it
  // stands inside, moved or not; 0 when the room has no complete outline and bounds to judge by, or
  // no place within them was found (the item then stays where it is).
  int SEKeepWithinWalls(CRItem* item);
  // The same rule for the place of an item of that size not yet in the room (a new item's place):
  // the point moves in by the least amount; 1 when it lies inside, moved or not, 0 as above (the
  // point then stays as it was).
  int SEKeepPointWithinWalls(D3DVECTOR* point, float size);
  // Whether a cube of side size at position touches another item's box (a group: the group at
  // position, each member where it stands). item may be null. all 1: every item with a box is in
  // the way; else launchable items only when they are the figures, already arranged or, with big,
  // at least as large as the walls are high.
  int SEOverlaps(CRItem* item, const D3DVECTOR* position, float size, int all, int big);
  int SEOverlapsAt(CRItem* item, const D3DVECTOR* position, float size, int all, int big);
  int SEFindWallAt(const D3DVECTOR* start, const D3DVECTOR* end, CRItem** out);

  // ---- groups (sectorgroups.cpp): a group item and its members, each of them in this room
  // The group carried to position, front and up, each member keeping its place relative to it.
  int SEMoveGroupTo(CRItem* group, const D3DVECTOR* position, const D3DVECTOR* front, const D3DVECTOR* up);
  // The group takes the record's launch fields and pose; its members, read relative to it, follow
  // (a group without members is placed alone).
  int SEMoveGroup(CRItem* group, CItemProp* record);
  int SELinkGroup(int itemIndex);  // the members that name the item become its children
  int SELinkMember(CRItem* member);  // the member joins the group item it names, when that is here
  // Deletes the members and the group item. A member that cannot be deleted stops the walk; the
  // members left become loose items and the answer is 0.
  int SEDeleteGroup(CRItem* group);
  int SEResetGroupChildren(CRItem* group);
  // The group started afresh: statements and queues reset, every member back at its committed
  // pose (a fixed one at its home pose), frames and footprints rebuilt.
  int SERestartGroup(CRItem* group);
  int SECommitGroupPoses(CRItem* group);
  int SERevertGroupPoses(CRItem* group);  // each home, drawn there (ITRevertToHome)
  int SEMarkGroupArranged(CRItem* group);

  // ---- group files (groupfile.cpp): the group item at the origin, members relative to it
  int SEExportGroup(CRItem* group, const char* path);
  int SEWriteGroup(CRItem* group, FILE* file);
  // The record's pose expressed in the frame at origin along direction and up.
  int SEGroupFrame(CItemProp* record, const D3DVECTOR* origin, const D3DVECTOR* direction, const D3DVECTOR* up);
  // The same for a member; it also becomes a new member of the group read before it ([ITI] and
  // [IPS] -1, [IGP] 2).
  int SEChildInGroupFrame(CItemProp* record, const D3DVECTOR* origin, const D3DVECTOR* direction,
                          const D3DVECTOR* up);

  // ---- openings of joined rooms and split walls (wallpanels.cpp). Each filler adds one wall
  // panel inside the opening of wall, in the wall's own frame (position the bottom start, front
  // along the bottom, up along the side), with the wall's own texture and panel settings.
  // From height h to the wall's top, w wide, at the wall's start (atStart 1) or ending at its end.
  int SEFillAbove(CRItem* wall, float h, float w, int atStart);
  // Over the whole height: from width w to the end (atStart 1), or from the start to end - w.
  int SEFillBeside(CRItem* wall, float w, int atStart);
  // Over the whole width: h high ending at the top (atBottom 0), or d high from the bottom.
  int SEFillHeight(CRItem* wall, float h, float d, int atBottom);
  // With the wall's bottom taken at y: height x width at the start (atEnd 0) or ending at the end.
  int SEFillOffset(CRItem* wall, float y, float height, float width, int atEnd);
  // A door item in the opening of wall: a flat door shape width x height at (x, y) along the wall,
  // drawn with texture, running statementFile. 0 when it cannot be added.
  int SEAddDoor(CRItem* wall, const char* statementFile, const char* texture, float x, float y, float width,
                float height);
  // Replaces wall by columns x rows wall panels with its texture; the wall goes only once every
  // panel is in, and a failed panel takes the ones added before it out again. Counts below 1: 0.
  int SESplitWall(CRItem* wall, int columns, int rows);
  // One wall panel like SEAddWallPanel, with the given texture and panel settings.
  int SEAddWallPanelLike(CRCompText* texture, CRCompPanel* panel, const D3DVECTOR corners[4]);

  // ---- fields
  int32_t id;                    // [RIX] ids from 1000 upward come from the world
  int32_t parentRoom;            // [PSX] the room this one was entered from
  int32_t parentDoor;            // [PIX] the door item in the parent room
  int32_t joinKind;              // [PIT] 2 below the parent's floor, 3 above its ceiling
  char name[SE_NAME];            // [RNA]
  char gatherFolder[SE_TEXT];    // [DNA]
  D3DVECTOR position;            // [XCS] [YCS] [ZCS]
  D3DVECTOR direction;           // [SFX] [SFY] [SFZ]
  D3DVECTOR up;                  // [SAX] [SAY] [SAZ]
  D3DVECTOR pull;                // [XGV] [YGV] [ZGV] gravity step and pull towards the focus
  float eyeLevel;                // [ELH]
  int32_t sides;                 // [NSI]
  int32_t untagged;              // the record's untagged word after [NSI]
  float sideLength;              // [LSI]
  float height;                  // [HSI]
  int32_t motionMode;            // [PHY]
  int32_t stepKind;              // [ADT] -1 no steps
  int32_t joinState;             // [JEN] 2 while a join through a third room is pending
  int32_t iss;                   // [ISS]
  int32_t isb;                   // [ISB]
  uint8_t floorOpening;          // the floor opens into a room below
  uint8_t ceilingOpening;        // the ceiling opens into a room above
  char doorTexture[SE_TEXT];     // [DTX]
  char doorStatements[SE_TEXT];  // [DVA]
  char hitSound[SE_TEXT];        // [HSN]
  char walkSound[SE_TEXT];       // [USN]
  char backgroundSounds[SE_TEXT];  // [BSN]
  int32_t soundChance;           // [DSN]
  int32_t customFloor;           // [CUF] the outline comes from the record's vertices
  float terminalSpeed;           // [TRM]
  float speedFactor;             // [RST]
  float lwa;                     // [LWA]
  int32_t worldDynamicLight;     // [WAD]
  int32_t wse;                   // [WSE]
  char wsh[SE_TEXT];             // [WSH]
  // The three surfaces with their pictures, tilings and settings, the sky flag [SKY] and the
  // walls' panel shape [PME] .. [PMT].
  tagRoomLook look;
  char zoneList[SE_TEXT];        // [BRL]
  CRItem* items;                 // first item; linked through CRItem::next; owned
  CRItem* lastItem = nullptr;    // the list's end when known: appending need not walk the list
  // The items the list links, so that whether it holds one is known without walking it (a paste
  // asks on every selection): kept by the operations that link items in and out.
  std::unordered_set<const CRItem*> linkedItems;
  // The ids the list's items hold, so that a new id is found without walking the list: kept by
  // the operations that link items in and out (an item's id is not changed while it is linked).
  RoomItemIds itemIds;
  // Its own block and what the list's items hold, their bytes among it, kept by the same
  // operations; counted in the world's while the world's list holds the room.
  CRHeldCount heldCount{1};
  std::unique_ptr<CRFootPrint> floorFootprint;  // world coordinates, for collisions; type [FPT]
  std::unique_ptr<CRFootPrint> floorOutline;    // room coordinates, drawn as floor and ceiling
  std::unique_ptr<CRFootPrint> scratchFootprint;
  D3DVECTOR outsidePoint;
  int32_t sceneFrame;
  int32_t roomFrame;
  int32_t roomMesh;
  D3DVECTOR boundsMax, boundsMin;
  int32_t boundsState;           // 0 empty, 1 collecting, 2 complete
  int32_t wallCounter;           // [WLN]
  int32_t passValid;
  tagRoomArrangement arrangement;
  int32_t shown;                 // 0 while the zone rules hide the room
  CRSector* next;
  int32_t lastResult;
};
