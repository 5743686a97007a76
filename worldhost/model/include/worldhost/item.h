// CRItem: one thing in a room of the running world — an icon panel, a 3D shape, a wall, floor or
// ceiling, the user's own figure or the Sidekin. It mirrors an item property record (CItemProp)
// and adds what the engine needs while the world runs: its render frame, its collision
// footprint, its statements with their three command queues, its group links and a few per-tick
// flags. Rooms own their items in a singly linked list (next); the world owns the user and the
// Sidekin.
//
// Every operation answers an int: 1 for success or yes, 0 for failure or no.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "corekit/d3dtypes.h"
#include "corekit/limits.h"
#include "worldhost/heldcount.h"
#include "worldhost/itemrunstate.h"

class CItemProp;
class CRFIFO;
class CRDecide;
class CRFootPrint;
class CRVGen;
class CRAVBuilder;
class CRInputRecord;
class CRGenList;
class CRItem;

// Text fields: a path or name of RU_MAX_PATH characters and its terminator, a little more for the
// few fields that have always been a few bytes longer.
enum { IT_TEXT = RU_MAX_PATH + 1, IT_LONGTEXT = RU_MAX_PATH + 3, IT_ICONINDEX = RU_MAX_ICONINDEX + 1 };

// Item kinds ([SPT]).
enum {
  IT_KIND_ICON = 0,
  IT_KIND_WALL = 1,
  IT_KIND_FLOOR = 2,
  IT_KIND_CEILING = 3,
  IT_KIND_USER = 4,
  IT_KIND_SIDEKIN = 5,
  IT_KIND_SHAPE = 9
};

// Functions ([FUN]).
enum { IT_FUNCTION_FIXED = 1, IT_FUNCTION_ALWAYS_SHOWN = 2 };

// Collision modes ([FPD]).
enum { IT_COLLISION_NONE = 0, IT_COLLISION_OUTLINE = 1, IT_COLLISION_FACES = 2 };

// The statement input event sent when a selected item is deselected.
enum { IT_EVENT_DESELECT = 21 };

// Flag bit of the turning operations: turn a group member about its group parent.
enum { IT_TURN_ABOUT_PARENT = 0x10 };

// A position with its front and up directions.
struct tagItemPose {
  D3DVECTOR position;
  D3DVECTOR front;
  D3DVECTOR up;
};

// The top and bottom clearances of an item's footprint ([UCL] [DCL]); set 0 while it has none.
struct tagItemClearance {
  float top;
  float bottom;
  int32_t set;
};

// The item's light and face: its light (dynamic flag, colour, attenuation, luminosity, source
// shape, light item visible) and its surface (decal, stream, channel, sampled animation,
// transparency, vertical tiling), each named by the record tag it mirrors.
struct tagItemFace {
  int32_t lof;          // [LOF] dynamic light
  int32_t lcl;          // [LCL] light colour
  float lat;            // [LAT] attenuation
  float lum;            // [LUM] luminosity
  int32_t lsh;          // [LSH] source shape
  int32_t lcc;          // [LCC] the light item is visible
  int32_t dom;          // [DOM] decal or light
  int32_t rsi;          // [RSI] stream interface
  int32_t rsn;          // [RSN] stream channel
  int32_t rse;          // [RSE]
  int32_t rsx;          // [RSX]
  int32_t rsc;          // [RSC]
  int32_t saa;          // [SAA] sampled animation
  int32_t sat;          // [SAT] type
  float sad;            // [SAD] direction
  int32_t sai;          // [SAI] delay
  float sar;            // [SAR] distance
  float saw;            // [SAW] width
  float sah;            // [SAH] height
  int32_t alp;          // [ALP] transparency
  int32_t alc;          // [ALC] transparent colour
  int32_t tlv;          // [TLV] vertical tiling
  float slh;            // [SLH]
  float shv;            // [SHV]
  int32_t tuv;          // [TUV]; for a floor or ceiling the join state the room sets
};

// The map and panel settings with the size check.
struct tagItemMap {
  int32_t wcg;  // [WCG] the item's position is the world's focus point when its record is read
  int32_t mpe;  // [MPE] panel enabled
  int32_t mps;  // [MPS] missing face
  float mpx;    // [MPX] profile x
  float mpy;    // [MPY] profile y
  float mpz;    // [MPZ] profile z
  int32_t mpt;  // [MPT] triangle multiplier
  int32_t vrb;  // [VRB] size check on
  int32_t vrl;  // [VRL] recorded program size; -1 while none
};

class CRItem {
 public:
  CRItem();
  ~CRItem();  // ITTerminate
  CRItem(const CRItem&) = delete;
  CRItem& operator=(const CRItem&) = delete;

  // ---- life cycle
  int ITInitialise(int parentFrameId);  // every field to its default
  // The footprint (clearance 1.4 / -1.4) and the input, output and held queues, made anew.
  int ITCreateParts();
  int ITTerminate();
  // Takes the frame out of the scene under parentFrameId; 0 for -1 or an item without a frame.
  int ITRemoveFrame(int parentFrameId);

  // ---- the user and the Sidekin
  int ITSetToTheUser(const char* shapePath);
  int ITSetToSidekin(const char* shapePath);

  // ---- statements
  int ITLoadStatements(const char* path);
  int ITAttachStatementQueues();
  int ITReplaceStatements(const char* path);
  // Statements handed over from another item (a cut, a paste, a replacement) run on here with
  // their state: they take this item's queues and size, and keep the trust of where they were
  // parsed from (from and sha256; no file: this item's statement file, its bytes unknown). 0
  // (and none kept) when they cannot.
  int ITAdoptStatements(std::unique_ptr<CRDecide> handed, const std::string& from, const std::string& sha256);
  // Weighs into the held count the statement file a load of this item reads: its statement file
  // (for the user, the figure's own, its rows too: the world's record gives the user its
  // statements, and counts them with the world's).
  void ITWeighStatementFile();
  int ITSetSize(float size);

  // ---- selection
  int ITSelect(int flag);
  int ITIsSelected();

  // ---- shapes
  int ITSetCurrentShape(const char* path);
  int ITGetCurrentShape(char* out);  // out holds IT_LONGTEXT characters

  // ---- groups
  int ITSetGroupParent(CRItem* parent);
  int ITGetGroupParent(CRItem** out);
  int ITGetGroupParentIndex(int* out);
  int ITAddChild(CRItem* child);
  int ITRemoveChild(CRItem* child);
  int ITFirstChild(CRItem** out);
  int ITNextChild(CRItem** out);
  // Whether the group's list holds the member; a walk of its members stays where it stands.
  int ITListsChild(const CRItem* child) const;
  int ITDeleteChildList();
  // Whether the item's own statements run while the user is away: it has statements and is
  // always active.
  int ITRunsWhileAway();
  // Whether one of the group's members does. The group keeps its last answer while no member's
  // statements or flag changed since and adds each member that joins, so that reading a group
  // of n members takes no n walks of them.
  int ITAnyChildRuns();
  // Every change to `statements` or `alwaysActive` calls this (worldhost/itemrunstate.h).
  void ITRunStateChanged();

  // ---- frame, shape and footprint (itemshape.cpp)
  // Builds the frame and mesh anew from the current shape: only with a driver, for kinds 9, 5
  // and 4, and only when the current shape is a readable file (0 without a message otherwise).
  // A shape or mesh that cannot be read or drawn leaves the item with a cube of its size and a
  // non-fatal report in the catalogue.
  int ITBuildFrame();
  int ITAddFrame(int parentFrameId);
  int ITPrepareMeshBuilder();    // keeps a builder that holds the current shape already
  int ITPrepareShapeGenerator();
  // The footprint for the item's kind; floor is the room's floor footprint (walls, floors and
  // ceilings are made from it).
  int ITUpdateFootprint(CRFootPrint* floor);
  int ITSetPanelFootprint();
  int ITSetWallFootprint();
  int ITSetFloorCeilingFootprint(CRFootPrint* floor);
  int ITSetUserFootprint();  // the first outline's size stays; it only follows the position
  int ITSetEmptyFootprint();
  int ITSetShapeFootprint();
  int ITSetMeshFootprint();
  // A wall that leads into room roomId: passable everywhere, its own edge leading to the room.
  // Floors and ceilings lose their collision. 0 for an item without a mesh.
  int ITSetWallOutline(int roomId, CRFootPrint* floor);
  int ITCopyWallEdge(int roomId, CRFootPrint* floor);
  // The flat shape of a picture hung on a wall: width x height at (a, b) along the item's front
  // and up, saved to shapePath with texturePath on every face.
  int ITMakePanelShape(const char* shapePath, const char* texturePath, float a, float b, float width,
                       float height);
  int ITRevertToCommitted(CRFootPrint* floor);
  int ITRevertToHome(CRFootPrint* floor);
  // The centre of the shape's seed outline less the position (which 1) or the committed position.
  int ITGetShapeCentreOffset(D3DVECTOR* out, int which);
  int ITGetShapeCentre(float* x, float* y, float* z, int which);
  int ITPlaceShapeCentreAt(float x, float y, float z);  // moves the position, not the frame
  // Writes the item's line to the integrity log and checks its footprint and shape generator;
  // message (RU_MAX_PATH + 1 characters) takes the first error.
  int ITCheckIntegrity(char* message, FILE* log);

  // ---- poses kept by the item
  int ITSaveHomePose();
  int ITIsAtHomePose();

  // ---- versions
  int ITUpgradeTiling(int fileVersion);

  // ---- accessors
  int ITIsTheUser();
  int ITIsSidekin();
  int ITIsArchitecture();
  int ITIsWall();
  int ITIsFloor();
  int ITIsCeiling();
  int ITHasCurrentShape();
  int ITSetFunction(int function);
  int ITIsFixed();
  int ITIsAlwaysShown();
  int ITHasNothingToLaunch();
  int ITHasFrame();
  int ITSetGroupFlag(int flag);
  int ITIsGroup();
  int ITIsChild();
  int ITSetArranged(int flag);
  int ITIsArranged();
  int ITIsAlwaysActive();
  int ITSetAlwaysActive(int flag);
  int ITHasNoCollision();
  int ITIsOutlineCollision();
  int ITIsFaceCollision();
  int ITSetMoved(int flag);
  int ITHasMoved();
  int ITSetGlideSpeed(float speed);
  float ITGetGlideSpeed();
  int ITSetContact(int state);
  int ITIsNewContact();

  // ---- pose, turning and zoom (itempose.cpp)
  int ITSetPosition(float x, float y, float z);
  int ITGetPosition(D3DVECTOR* out);
  int ITApplyPosition();
  int ITSetDirection(const D3DVECTOR* front, const D3DVECTOR* up);
  int ITApplyOrientation();
  int ITTurn(const D3DVECTOR* roomUp, float angle, int motionMode, int flags);
  int ITPitch(float angle, int flags);
  int ITLookUp(const D3DVECTOR* roomUp, float angle);
  int ITLookDown(const D3DVECTOR* roomUp, float angle);
  int ITRoll(float angle, int flags);
  int ITAutoLevel(const D3DVECTOR* roomFront, const D3DVECTOR* roomUp);
  int ITRotateAboutParent(CRItem* parent, int axisKind, float angle);
  int ITGetDirectionToFocus(D3DVECTOR* out);
  int ITTransformWithParent(CRItem* parent);
  int ITTransformByFrame(const D3DVECTOR* translation, const D3DVECTOR* front, const D3DVECTOR* up);
  int ITResetZoom();
  int ITZoomIn(float magnitude);
  int ITZoomOut(float magnitude);
  int ITApplyZoom();
  int ITSwapZoomForMapView(int on);
  // The current pose becomes the committed one, which its block writes with the clearances its
  // footprint has there; past the world's file's bound (worldhost/world.h, WOGrowthBegins) both
  // stay as they were: 0.
  int ITCommitPose();
  int ITShimmer(int frame, int flag);

  // ---- record copies and path tokens (itemrecord.cpp)
  // What a save writes of the item may have changed: its block is weighed again before the world's
  // bytes are next told (worldhost/heldcount.h). Everything that changes a field of its record
  // once it stands in a room says so; the user's pose, which every step moves, is weighed at its
  // longest (worldhost/world.h, WOBoundBytes) and needs no word.
  void ITWrittenChanged() { heldCount.WeighAgain(); }
  int ITFillRecord(CItemProp* record);
  int ITSetFromRecord(CItemProp* record);
  int ITFillRecordPose(CItemProp* record);
  int ITSetPoseFromRecord(const CItemProp* record);
  // The item stands committed where `before` did, with its home pose: a replacement whose
  // statements run on from where the old item's left it. The clearances committed are its own there
  // (its size or shape may not be the old item's), as a load that finds it there builds them; it
  // takes its own at home when it goes back there (ITRevertToHome).
  int ITKeepPlaceOf(const CRItem& before, CRFootPrint* floor);
  int ITCopyLaunchFields(const CItemProp* record);
  int ITExpandPathTokens(const char* token, const char* folder);
  int ITExpandPathTokensFor(const char* path);

  // The serial the next item made will have: every item made from now on has one at least as large.
  static uint64_t ITNextSerial();

  // ---- fields, in the order of the record they mirror (tags in brackets)
  int32_t index;                        // [ITI] 0 the user, 1 the Sidekin
  int32_t roomIndex;                    // [IPS]
  int32_t groupParentIndex;             // [IGP] -1: no child
  char name[IT_TEXT];                   // [INA]
  char target[IT_TEXT];                 // [TGT]
  char workingFolder[IT_TEXT];          // [WDR]
  char command[IT_TEXT];                // [CMD]
  char fileType[IT_LONGTEXT];           // [FTY]
  tagItemPose pose;                     // [XCO..ZCO] [FFX..FFZ] [FAX..FAZ]; for a wall front is
                                        // its run and up.y its height
  float zoom;                           // [UZO] the camera's zoom while the item runs it
  float walkingZoom;                    // [MZO] kept while the map view is on
  float mapZoom;                        // [SZO] kept while the walking view is on
  char pictureFile[IT_TEXT];            // [PIF]
  char iconIndex[IT_ICONINDEX];         // [PIX]
  char statementFile[IT_TEXT];          // [RVC]
  char collisionSound[IT_TEXT];         // [COS]
  char selectSound[IT_TEXT];            // [SES]
  char openSound[IT_TEXT];              // [OPS]
  char deleteSound[IT_TEXT];            // [XDS]
  int32_t kind;                         // [SPT]
  int32_t function;                     // [FUN]
  int32_t wtp;                          // [WTP] copied only
  int32_t collisionMode;                // [FPD]
  CRItemActiveFlag alwaysActive{this};  // [ALA]
  int32_t tileAcross;                   // [TLE]
  float size;                           // [DSF], also the statements' item scale factor
  int32_t wse;                          // [WSE] copied only
  char wsh[IT_LONGTEXT];                // [WSH] copied only
  tagItemFace face;                     // [LOF] .. [TUV]
  int32_t worldDynamicLight;            // [WAD] at the last copy to a record
  int32_t nsi;                          // [NSI] copied only
  char zoneList[IT_LONGTEXT];           // [BID] empty: shown in every zone
  int32_t shown;                        // 0 while the zone rules hide the item
  tagItemMap map;                       // [WCG] .. [VRL]
  D3DVECTOR motionDirection;            // of the step being executed
  float stepLength;                     // of the step being executed
  tagItemPose committedPose;            // after the last accepted command
  // The footprint's clearances where the pose was last committed: what its block writes, so that
  // a move not committed (a statement's, which no save keeps) changes nothing of its file.
  tagItemClearance committedClearance;
  tagItemPose homePose;                 // where recovery returns the item
  D3DVECTOR panelSize;                  // of a wall, floor or ceiling panel
  int32_t parentFrameId;                // the scene frame the item's frame hangs under
  int32_t frameId;                      // -1 while the item has no frame
  int32_t meshId;
  std::unique_ptr<CRFIFO> inputQueue;   // events and commands for the statements
  std::unique_ptr<CRFIFO> outputQueue;  // commands the room executes for the item
  std::unique_ptr<CRFIFO> heldQueue;    // collision events of a group member, handed on
  CRItemStatements statements{this};
  // Its block, the rows of its statements and its block's bytes, counted in its room's while its
  // room's list holds it.
  CRHeldCount heldCount{1};
  // The file the statements were parsed from and the SHA-256 of the bytes parsed ("" for
  // statements handed over from the clipboard); whether the running world's trust covers them
  // (worldhost/trust.h: 0 for a file it never covered or saw changed).
  std::string statementsFrom;
  std::string statementsSha256;
  int32_t statementsTrusted = 1;
  std::unique_ptr<CRFootPrint> footprint;
  std::unique_ptr<CRVGen> shapeGenerator;
  // The text of the shape file the generator was last read from (and its path): the footprint
  // that follows a moving shape is made from it, so that a move reads no file. Read again when
  // the generator is prepared anew, as the frame is rebuilt.
  std::string shapeText;
  std::string shapeTextPath;
  std::unique_ptr<CRAVBuilder> meshBuilder;
  std::unique_ptr<CRInputRecord> inputRecorder;
  // Never reused while the process runs: tells this item from a later one that got its id, or its
  // address. Beside `next`, which a walk of the list reads with it.
  const uint64_t serial;
  CRItem* next;                         // next item of the room's list
  CRItem* groupParent;
  std::unique_ptr<CRGenList> children;  // the group's members; they belong to the room's list
  char shapeFile[IT_TEXT];              // [XFL] shown while not selected
  char selectedShape[IT_LONGTEXT];      // [SSS] shown while selected
  int32_t selected;                     // [SEL]
  int32_t isGroup;                      // [ISG]
  char currentShape[IT_LONGTEXT];       // the shape now built
  int32_t moved;
  int32_t arranged;
  int32_t newContact;
  int32_t contactState;                 // 0 free, 1 sliding along an edge, 2 blocked
  float glideSpeed;

 private:
  int TurnAbout(const D3DVECTOR* axis, float angle, bool turnUp);
  // The committed pose and clearances, or the zoom, changed to `to` unless that takes the world's
  // file past its bound (worldhost/world.h, WOGrowthBegins): 0 then, and they stay as they were.
  int CommitPose(const tagItemPose& to, const tagItemClearance& clearance);
  // The footprint's clearances now.
  tagItemClearance ClearanceNow() const;
  // The clearances of the footprint built at the pose, as a load that finds the item there builds
  // it; the footprint is built again where the item stands.
  tagItemClearance ClearanceAt(const tagItemPose& at, CRFootPrint* floor);
  int ZoomTo(float to);

  // The group's last answer of ITAnyChildRuns, and the count of member changes it was found at.
  struct ChildRunsAnswer {
    bool known = false;
    bool runs = false;
    uint64_t foundAt = 0;
  } childRuns_;
  bool everAMember_ = false;  // once in a group's list, its changes reach every group's answer
};
