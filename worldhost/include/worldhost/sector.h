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

#include "corekit/d3dtypes.h"
#include "corekit/limits.h"
#include "recordkit/roomprop.h"
#include "worldhost/surfaces.h"

class CRFootPrint;
class CRItem;
class CRCompText;
class CRCompPanel;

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
  int SEAdoptItem(CRItem* item);
  int SEDetachItem(CRItem* item);
  int SEDeleteItem(CRItem* item);
  int SEDeleteAllItems();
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
  int SESendCollisionEvent(CRItem* item, int impact);
  int SESetContact(CRItem* item, CRItem* other, int state);
  int SEPlayStepSound(CRItem* item);
  int SEPlaySelectSound(CRItem* item);

  // ---- record copy, paths and joins (sectorrecord.cpp); bounds, doors and check lines
  // (sectorchecks.cpp). The bounds operations answer 0.
  int SEFillRecord(CRoomProp* record);
  int SESetFromRecord(const CRoomProp* record);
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
