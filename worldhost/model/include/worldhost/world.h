// CRWorld: the running world, one per process, made by the engine's start and ended by its
// WOTerminate. It owns the rooms (a list linked through CRSector::next), the world-wide lights,
// fog, markers, arrangement, sky and fail-safe textures, the input map, the run list of items
// whose statements run outside the current room, the selection, the current group, the clipboard
// statements and the render settings that the start of graphics hands to the driver. It is copied
// to and from its property record (CWorldProp), the [WORL] block of a world file.
//
// Methods answer 1 for success or yes and 0 for failure or no unless noted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/d3dtypes.h"
#include "corekit/limits.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"
#include "platform/sys/rect.h"
#include "worldhost/heldcount.h"
#include "worldhost/hosttable.h"
#include "worldhost/item.h"
#include "recordkit/itemprop.h"

class CRItem;
class CRSector;
class CRInputMap;
class CRMarkerList;
class CRDecide;
class CViewkit;
class CWorldProp;
class CItemProp;
class CRoomProp;
class CRGenList;
class CRFootPrint;
class CRVGen;

enum { WO_TEXT = RU_MAX_PATH + 1, WO_ICONINDEX = 19 };

// Clipboard states, kept in the first spare word of a clipboard record.
enum {
  WO_CLIP_EMPTY = 0,
  WO_CLIP_CUT = 1,
  WO_CLIP_COPIED = 2,
  WO_CLIP_PASTED = 3,
  WO_CLIP_DELETED = 4,  // handled as a cut
  WO_CLIP_RESTORED = 5,
  WO_CLIP_PASTE_SLOT = 2,
};

// One entry of the clipboard list: an item's record and a copy of its statements, if it has any.
struct tagClipEntry {
  std::unique_ptr<CItemProp> record;
  std::unique_ptr<CRDecide> statements;
};

// The paste slot: statements the next added item takes over, running on with their state, and
// where they were parsed from (the file and the SHA-256 of the bytes parsed), which their trust
// is judged by. Statements from the clipboard carry no file: they count as parsed from the file
// the taking item's record names.
struct tagHandedStatements {
  std::unique_ptr<CRDecide> statements;
  std::string from;
  std::string sha256;
};

// Mouse-key flags of the pointer operations.
enum { WO_MOUSE_LEFT = 1, WO_MOUSE_RIGHT = 2, WO_MOUSE_SHIFT = 4, WO_MOUSE_CONTROL = 8 };
// Context-menu kinds of WOPropertyAt.
enum {
  WO_MENU_NONE = 0,
  WO_MENU_LAUNCHABLE = 1,     // an item with something to launch, walking
  WO_MENU_SIDEKIN = 2,
  WO_MENU_COMPOSE = 3,
  WO_MENU_DESIGN_ITEM = 4,
  WO_MENU_DESIGN_SPACE = 6,   // empty space in design mode
  WO_MENU_RECORDING = 7,
  WO_MENU_PRESENTATION_ITEM = 8,
  WO_MENU_PRESENTATION_SPACE = 9,
};

class CRWorld {
 public:
  CRWorld();
  ~CRWorld();
  CRWorld(const CRWorld&) = delete;
  CRWorld& operator=(const CRWorld&) = delete;

  int WOInitialise();  // WOSetDefaults
  // Every field to its default; the user and Sidekin shapes are the media folder's.
  int WOSetDefaults();
  // Deletes the rooms, the driver loader the world took over, and everything else it owns.
  int WOTerminate();

  // ---- the world record
  int WOSetFromRecord(CWorldProp* record);  // WOTakeRecord, then WOShowRecord
  // The record's fields into the world's (its user statements weighed as a load weighs them), the
  // world's folder standing for the token in its paths; nothing is shown yet.
  int WOTakeRecord(CWorldProp* record);
  // What the world's fields show: the driver's back faces and ambience, the user and the Sidekin
  // with their shapes and statements, the user in the map view.
  int WOShowRecord();
  int WOFillRecord(CWorldProp* record);
  // The fields a record filled from the world holds (WOFillRecord), put back as they were: all a
  // refused change of the world's record takes back. Nothing is shown.
  int WORestoreRecord(CWorldProp* record);
  // "?TALVORWQDIR?" in the world's paths stands for the folder of worldFile; 0 for an empty name.
  int WOExpandPathTokens(const char* worldFile);

  // ---- rooms, in list order (linked through CRSector::next)
  int WOAppendRoom(CRSector* room);  // appends as it is; the caller keeps it
  // Gives a room without id (-1) a new one, stamps the id into its items and appends it; the
  // world owns it from then on.
  int WOAddRoomToList(CRSector* room);
  int WORemoveRoom(CRSector* room);  // unlinks, takes its frame out of the scene, deletes it
  int WODeleteAllRooms();            // 0 when there was none; the list is empty afterwards
  CRSector* WOFirstRoom() const { return m_firstRoom; }
  int WOFindRoom(int id, CRSector** room);
  int WORoomHolding(CRItem* item, CRSector** room);  // the room whose list links the item
  int WONewRoomId(CRSector* room);  // the smallest id from 1000 up that no room has
  int WOGetRoomFrame(int id, int* frame);
  int WOCountItems(int* count);  // the items of every room

  // ---- what the world holds as its file would (worldbounds.cpp; counted in `heldCount`)
  // Whether `blocks` more blocks holding `rows` more rows and naming `files` may come into room, as
  // far as a load would let the world in again (corekit/contentbounds.h). A room not in the list
  // yet comes in with them, its own block and what it holds already; room null stands for a new
  // empty room. A statement file the world names already adds nothing. Past the bound: 0, and
  // message 1040 with the cause. While the world is read from its file (WOSetReadingWhole) always
  // 1: that read holds the file to the bound itself.
  int WOMayHold(const CRSector* room, long blocks, long rows, const CRStatementFileTally* files = nullptr);
  // Whether the world as it holds now may (a change of what it holds already counted in); past the
  // bound 0, said as WOMayHold says it, for the caller to undo the change.
  int WOMayHoldAsIs();
  // Whether the world may hold what it holds now in a file of `bytes` (as a save would write it,
  // weighed by the caller); past the bound 0, said as WOMayHold says it.
  int WOMayHoldFile(std::uint64_t bytes);
  // The bytes the bound holds the world's file to: the file as a save would write it now, with
  // what the running world changes at any tick (the user's pose, zooms and room; the fog's and
  // lights' numbers, the view, the zone, the item count, the file's name) at the longest it can be
  // written (blockweights.h), so that no tick takes the file past the bound. The sum its held
  // count keeps, with every block weighed again that changed since it was last weighed
  // (worldhost/heldcount.h). When what every block writes of the world changes (its zones, its
  // first light), every block is weighed again. One rule for the load, every door and command, and
  // every change a tick makes.
  std::uint64_t WOBoundBytes();
  // While the world is read from its file: weighs the blocks the read just made (an item, with its
  // room the first time), while what they hold is at hand; the read's end then weighs only what
  // changed since.
  void WOWeighAsRead();
  // A change that adds at most `most` bytes to the world's file (numbers of items that commands and
  // statements move, zoom or take to other rooms; statements replaced), weighed as it is made: the
  // caller begins it, makes it, and asks whether it stays. While the room the file had left when
  // last weighed, less what such changes took since, covers `most`, nothing is weighed; otherwise
  // the world is weighed before the change, and after it too where the room left then still does
  // not cover `most`. It stays unless it takes the file past the
  // bound, or further past it (a world loaded past it runs on and may shrink); the caller undoes a
  // change that does not. While a door is open or the world is read, every change stays: what they
  // bring is weighed whole.
  struct Growth {
    bool weighed = false;
    std::uint64_t before = 0;
  };
  Growth WOGrowthBegins(std::uint64_t most);
  // How a change that does not stay is said: not here (the caller says it), or with message 1040
  // and the cause, once only while it is asked again and again (statements and moves ask tick after
  // tick) until the world holds less.
  enum class Said { kByCaller, kOnce };
  // Whether the change stays.
  int WOGrowthStays(const Growth& growth, Said said);
  // Whether a change of at most `most` bytes more may be made, asked before it: 1 while the room
  // left covers it (the change takes it), else the world is weighed as it stands; 0 (said) when the
  // change could take it past its bound. Always 1 while a door is open or the world is read.
  int WOMayGrowBy(std::uint64_t most, Said said);
  // Doors (and commands weighed whole) open while they bring in or change what they weigh whole
  // once they are through: meanwhile no change is weighed on its own.
  void WODoorOpens() { ++m_doorsOpen; }
  void WODoorCloses() {
    if (m_doorsOpen > 0) --m_doorsOpen;
  }
  // Whatever changes what the world's own block writes (its record's fields, lights, markers,
  // fail-safe texture) calls this, so that the block is weighed again before the world's bytes are
  // next read; a door that changes none of it costs nothing here. What a tick changes of it is
  // weighed at its longest already (WOBoundBytes) and needs no call.
  void WORecordChanged();
  // Whatever may change what every room's and item's block writes of the world (a room's zones,
  // the sky's zones, the rooms the world holds, whether the first light is dynamic) calls this.
  void WOSharedListsChanged();
  // Whether the world may name path as its own statement file (its record's [UEF], which a load
  // reads for the user): weighed as a load weighs it, its bytes and its rows count with the world's
  // in place of the file's it named. Past the bound 0, said as WOMayHold says it, and the world
  // counts the file it named before (the caller keeps that name).
  int WOMayNameOwnStatements(const char* path);
  int WOSetReadingWhole(int flag);
  // Statements may ask for the same addition tick after tick: while set, a refusal is said only
  // when none was said yet, or the world holds less now than when one was.
  int WOSetAskingAgain(int flag);
  // The rooms' integrity checks in list order while they pass; message takes the first error.
  int WOCheckIntegrity(char* message, FILE* log);
  int WOStoreAllPositions();

  // ---- small settings
  int WOReadTravelDistance();  // "TravelDistance" / 100; kept when the setting cannot be read
  int WOGetTravelDistance(float* out);
  int WOSetFileTypeFile(const char* path);
  int WOGetFileTypeFile(char* out);  // out holds WO_TEXT; 0 while none
  int WOSetReadBuild(int build);
  int WOClearReadBuild();
  int WOGetReadBuild(int* out);  // 0 (and *out 0) while no world file set one
  // The driver loader that the start of graphics made; the world deletes it at its end.
  int WOAdoptDriver(CViewkit* driver);

  // The run list: (item, room) pairs whose statements run while the user is elsewhere.
  int WORunListAdd(CRItem* item, CRSector* room);  // 0 without item or room; 1 when it is in already
  int WORunListRemove(CRItem* item);               // 0 when it was not
  int WORunListHolds(CRItem* item);
  std::vector<std::pair<CRItem*, CRSector*>> WORunList() const { return m_runList; }  // a copy

  // The point that floor following pulls towards and that turning and levelling use.
  int WOSetFocusPoint(const D3DVECTOR* point);  // null clears it
  int WOGetFocusPoint(D3DVECTOR* out);          // 0 without one

  // The light whose dynamic flag the records carry ([WAD]): the main light unless set (not owned);
  // 0 without one.
  int WOSetFirstLight(CRLight* light);
  int WOIsFirstLightDynamic();

  // Modes of the host's menus: whom input drives (0 the user, 1 the selected item), the action
  // mode (2 normal, 3 extruder, 4 compose, 5 input recording, 8 film recording), the map view and
  // shimmer.
  int WOIsInputTarget(int target) const { return m_inputTarget == target ? 1 : 0; }
  int WOSetInputTarget(int target);
  int WOIsActionMode(int mode) const { return m_actionMode == mode ? 1 : 0; }
  int WOSetActionMode(int mode);  // also makes no group current
  int WOIsMapView() const { return m_mapView; }
  // Switches the map view: the user's zoom swaps between its walking and map values, the driver
  // is told, and redraw requests wait for the next step. 0 when the driver refuses.
  int WOSetMapView(int on);
  int WOIsStepPending() const { return m_stepPending; }
  int WOClearStepPending();
  int WOIsShimmer() const { return m_shimmer; }
  int WOSetShimmer(int flag);

  // The selection (at most one item) and the group current for compose operations.
  int WOClearSelection();  // 0 without a selected item
  int WOGetSelection(CRSector** room, CRItem** item);
  // (selection.cpp) The room marks the item and plays its select sound; 0 when it does not hold it.
  int WOSelect(CRSector* room, CRItem* item);
  int WOKeepOnlySelected(CRItem* item);  // 1 for the selected item, else clears the selection
  // The next (previous) item with something to launch in the selected item's room, or in the
  // current room; it gets the select event 20. 0 when there is none.
  int WOSelectNext();
  int WOSelectPrevious();
  int WOIsAnythingSelected();
  int WOIsSelectedWall();
  int WOIsSelectedArchitecture();
  int WOIsSelectedFixed();

  // Once per step group members hand their queued events up to their group item (flags 2), then
  // group items copy theirs down to their members (flags 4 | 0x80).
  int WOPassChildEvents();
  int WOPassChildEvent(CRItem* item, int flags);
  int WOPassGroupInputs();
  int WOCopyToChildren(CRItem* group, int mask, int flags, int fromOutput);
  // Moves the item from room from (or the room its id names) into room roomId; for the user that
  // room becomes the pending room, current once the tick ends. A group and its members stand in
  // one room, as the world's file names a member's group by its id in their room: a group takes
  // along its members, and a member that goes without its group leaves it (WOLeaveGroup).
  int WOMoveItemToRoom(CRSector* from, CRItem* item, int roomId);
  // The pending room becomes current and the pending slot empties; 0 when nothing is pending.
  int WOTakePendingRoom(CRSector** current, CRSector** pending);

  // ---- the tick (tick.cpp)
  // One step of every running item: group events, the current room, sounds, the selected item's
  // room, the run list, the user's shimmer. 0 when a room's run failed.
  int WOStep();
  int WORenderFrame();     // one frame through the driver; 0 when it failed
  int WOAnimationClick();  // texture animations advance once every animationClickDelay ticks
  // What becomes visible when the user enters room at position looking along direction, and
  // whether the sky shows there. refresh (after a world load) draws the zone's lit items anew.
  int WOEnterRoomVisibility(CRSector* room, const D3DVECTOR* position, const D3DVECTOR* direction,
                            int refresh = 0);
  // An input (source 1 host or playback, 2 a run-time edit) to the item it is for.
  int WOInput(int source, int code, int flags, float magnitude, const char* text);
  int WOInputTo(CRSector* room, CRItem* item, int code, int flags, float magnitude, const char* text);

  // ---- the selected item's input in the extruder mode (targetinput.cpp, extrusion.cpp)
  // One input code for the selected item: commands into its queue or the user's, world actions,
  // or one extrusion step of its shape. 1 when handled; 0 for an unknown code or a failed step.
  // An extrusion step rebuilds the item: item is no longer valid afterwards.
  int WOInputToItem(CRSector* room, CRItem* item, int code, int flags, float scale, const char* text);
  // One step of the item's extruded shape (1 forward, 2 back one step, 3 and 4 turn, 7 and 8
  // tilt). A shape outside this world's data folder is never written: the first change writes a
  // copy there and the item's shape names the copy. 1 when the item was rebuilt.
  int WOExtrudeShape(CRItem* item, int code);
  int WOAddExtrusionStep(CRVGen* shape, CRItem* item, int code);
  // Whether the world differs from its file (an item's shape was replaced by a copy); a save by
  // the user clears it.
  int WOSetChanged(int flag);
  int WOIsChanged() const { return m_changed; }

  // ---- what item statements may ask of the world (worldactions.cpp). Starting, opening and
  // printing need a trusted world (worldhost/trust.h); refused, they report message 1030.
  int WORunFile(const char* file);
  int WOLaunchItem(CRItem* item);
  int WOLaunchSelected();
  int WOPrintItem(CRItem* item);
  int WOPrintSelected();
  int WOGoToMarker(const char* name, CRSector* room, CRItem* item);
  int WOForgetGroup();

  // ---- the clipboard (clipboard.cpp, clipgroups.cpp). Edit types: 1 cut, 2 copy, 3 paste,
  // 4 delete (a cut), 5 undo. One item travels in the engine's clipboard record, whose first
  // spare word is its state (WO_CLIP_...) and second its copy counter; a group travels in the
  // clipboard list, the group item's entry first, with the state in its record.
  int WOIsEditAvailable(unsigned type);
  // The edit on item in room, or on the selected item when item is null. Paste and undo run only
  // while available.
  int WORunTimeEdit(unsigned type, CRSector* room, CRItem* item);
  int WOCut(CRSector* room, CRItem* item);
  int WOCopy(CRItem* item);
  int WOPasteItem();
  int WOPasteGroup();
  int WOUndoItem(CItemProp* clipboard);
  int WOUndoGroup();
  int WORestoreCutGroup();
  // The two statement slots: 1 the cut statements, 2 (WO_CLIP_PASTE_SLOT) the statements the next
  // added item takes; any other slot number is slot 1. Statements put in slot 2 here are the
  // clipboard's, without an origin (tagHandedStatements).
  int WOSetClipStatements(std::unique_ptr<CRDecide> statements, int slot);
  int WOCopyClipStatements(CRDecide* statements, int slot);  // 0 without statements
  std::unique_ptr<CRDecide> WOTakeClipStatements(int slot);   // the slot is empty afterwards
  std::unique_ptr<CRDecide> WOPeekClipStatements(int slot);   // the slot keeps a copy
  int WOPasteStatements(CRDecide* statements);  // a reset copy into slot 2; 1 without statements
  int WOClearClipStatements();
  // The clipboard list: absent until a group is cut or copied, dropped by a single-item edit.
  int WONewClipboardList();
  int WOClearClipboardList();
  int WOHasClipboardList() const { return m_clipboardList ? 1 : 0; }
  const std::vector<tagClipEntry>* WOGetClipboardList() const { return m_clipboardList.get(); }
  // Entries for the group and each member in child order; a failure leaves the list empty (0).
  int WOCollectGroup(CRItem* group, int state);
  int WOClipEntryOf(CRItem* item, tagClipEntry* entry);  // a record and a copy of its statements

  // ---- the current group and composing groups (compose.cpp); the host asks about the item at
  // the clicked location (worldhost/editcalls.h).
  // A current group without members loses its group flag; then group becomes current.
  int WOSetCurrentGroup(CRItem* group);
  int WOGetCurrentGroup(CRItem** out);  // 0 when none
  int WOIsConvertibleToChild(CRSector* room, CRItem* item);
  int WOIsConvertibleToGroup(CRItem* item);
  int WOIsChildAt(CRItem* item);
  int WOIsGroupAt(CRItem* item);
  int WOConvertToChild(CRSector* room, CRItem* item);
  int WOConvertToGroup(CRSector* room, CRItem* item);  // only what WOIsConvertibleToGroup allows
  int WODropChild(CRSector* room, CRItem* item);
  // The item is in no group from now on, whatever group it named: its group lists it no more, and
  // the run list follows both in the rooms that hold them. The one way out of a group.
  int WOLeaveGroup(CRItem* member);
  // Every item that names a group no item of its room is leaves it: a world read whole links the
  // members of its rooms once it has read them all, and a file an earlier build wrote may name a
  // group its member left for another room.
  int WOLeaveGroupsNamedNowhere();
  int WODropGroup(CRSector* room, CRItem* item);  // only what WOIsGroupDroppable allows; else 0
  int WOIsGroupDroppable(CRItem* item);             // the current group, without members
  int WOIsChildDroppable(CRItem* item);
  int WOIsGroupSelectable(CRItem* item);
  int WOSelectGroupAt(CRItem* item);
  int WODeselectGroup();
  int WOIsAnyGroupCurrent() const { return m_currentGroup ? 1 : 0; }
  int WOHasShapeAt(CRItem* item);
  int WOStorePositionAt(CRSector* room, CRItem* item);
  int WOHasStatementsAt(CRSector* room, CRItem* item);

  // ---- the mouse (pointer.cpp, mouselook.cpp). Points are client coordinates of the render
  // window; flags are the host's mouse-key flags (WO_MOUSE_...).
  // The item whose frame is nearest under the point, passing over the user's own figure: first in
  // the current room, then in every room in list order. 0 when there is none.
  int WOPickAt(CRSector** room, int x, int y, CRItem** item);
  // WOPickAt as the pointer sees it: outside design mode walls, floors and ceilings are nothing,
  // and a group member stands for its group item (0 when it has none).
  int WOItemAt(CRSector** room, CRItem** item, int x, int y);
  int WOLaunchAt(int x, int y);  // 1 when an item was launched
  int WOPrintAt(int x, int y);   // 1 when an item was printed
  int WOSelectAt(int flags, int x, int y);  // the button press: select, and start a drag
  int WOAfterSelect();                      // the button release
  // The right click: menu receives the context-menu kind (WO_MENU_...).
  int WOPropertyAt(int x, int y, int* menu);
  int WOPropertyDone();
  int WOOnCursorMove(int flags, int x, int y);
  // The name of the item under the point into text (size bytes, cut and terminated); 0 for none
  // and for a fixed item outside design mode.
  int WOTextAt(int x, int y, char* text, int size);
  int WORedraw();  // 1 without drawing while a step is pending
  // Mouse look: the press toggles it (and drag look starts); offsets of more than 4 pixels from
  // the last point become the user's movement input, after which the pointer returns to the
  // warp point.
  int WOMouseLookPress(int x, int y);
  int WODragLookPress(int x, int y);
  int WOSetWarpPoint(int x, int y);  // 0 when the point is too near the view's edge
  int WOMouseLookInput(int flags, int dx, int dy);  // 1 when input was sent
  int WODragLookInput(int flags, int dx, int dy);
  int WOMouseLookMove(int flags, int x, int y);
  int WODragLookMove(int flags, int x, int y);

  // Host events: the focus comes and goes, the palette and system colours change.
  CRInputMap* WOGetInputMap() const { return m_inputMap.get(); }
  int WOOnSetFocus();   // reads the mouse and joystick bindings and the travel distance again
  int WOOnKillFocus();  // mouse look off
  int WOOnPaletteChanged();
  int WOOnQueryNewPalette();
  int WOOnSysColorChange();

  // ---- markers, joystick, the saved view and the centre of gravity (markers.cpp, worldimage.cpp)
  // A marker "goto: <room name> [<n>]" for the item's view in room, n the list's next index
  // number; 0 without a marker list.
  int WOSetMarker(CRSector* room, CRItem* item);
  // The first or next marker's name into name (RU_MAX_MARKERNAME + 1 characters); 0 without a
  // list or at the end.
  int WOFirstMarkerName(char* name);
  int WONextMarkerName(char* name);
  // The input code bound to joystick button 1 to 4 (as the desktop counts the stick's buttons)
  // into *code, fed to the world as user input; that answer, or 0 when the button has no binding.
  int WOJoystickButton(int button, int* code);
  // Renders one frame and stores the view as a bitmap file (flag: the driver's small-image flag).
  // A film that ended on that frame is ended as the tick ends it. 0 without a driver.
  int WOSaveImage(const char* file, int flag);
  // The rendered view as the user's wallpaper file, applied to the desktop; 0 at the first failure.
  int WOAutoWallPaper();
  // A fixed item's shape-centre offset (from its position when flag is 1, else from its committed
  // position) into the record's centre-of-gravity fields, the changed flag then cleared. 1 for an
  // item that is not fixed or has no shape generator.
  int WOApplyCOGChange(CItemProp* record, CRItem* item, int flag);

  // The zone entered last (-1 none); [WDM].
  int WOSetZone(int zone);
  int WOGetZone() const { return m_zone; }

  // Every room's zone list merged into one ([BWD], [BWL]); out holds 261 characters. While the
  // world weighs its blocks, the one it weighs them with (WOBoundBytes), without a walk of the rooms
  // for each block.
  int WOCollectRoomLists(char* out);

  // ---- the start of graphics
  // Makes the owned parts anew: arrangement, markers, sky and fail-safe textures, the two lights
  // (white and grey, angles 0.4, 0.4, 1.0), the fog, the media folder's figures, the input map.
  int WOBuild();
  // Chooses and loads the render driver, builds the empty scene in the host's render window, for
  // its client area, and hands it the lights, the fog and the fail-safe texture ("default.bmp" of
  // the media folder).
  int WOStartGraphics();
  // The render window, the screen's colour depth and the screen's rectangle, which a change of the
  // display is told by: the whole screen, or the window's client area in screensaver mode. 0
  // without a render window (message 1017) or a screen mode (1018).
  int WOGetWindowProps(RHView* window, int* depth, RECT* rect);
  // The driver file of the chosen driver title and the hardware flag: a preset, else the user's
  // "GLibrary", else the install's, else "DirectX"; "OpenGL" at 8 bits per pixel or fewer.
  int WOChooseDriver(char* driverFile, unsigned* useHardware);
  // Both render values become width and height when either is too large for them. 1.
  int WOFitRenderSize(int width, int height, int* renderWidth, int* renderHeight);
  // The sky and the user's figure as the map-view flag asks; quiet leaves the splash alone.
  int WOApplyMapView(int quiet);
  int WOMapViewToDriver();  // the flag, then the user's camera
  // A ceiling's sky: shown (unless the map view or the fog is on) and copied to every sky room.
  int WOSetSky(CRCompText* sky);
  int WOCopySkyToRooms(CRCompText* sky);

  // ---- items into the scene
  // A new item from the record, built into room; the record's [ITI] becomes the item's id. On
  // failure the item is deleted and 0 answered.
  int WOAddItem(CRSector* room, CItemProp* record);
  // handedOver: the paste slot's statements, which the item takes over and keeps running as they
  // were (the slot keeps them when the shape cannot be prepared); otherwise statements it has are
  // loaded again from its statement file. The item stands committed where it stands, its home
  // there too.
  int WOPrepareItemShape(CRSector* room, CRItem* item, tagHandedStatements* handedOver = nullptr);
  int WOBuildItemLook(CRSector* room, CRItem* item);
  int WOFrameItem(CRSector* room, CRItem* item);
  // The item's texture in the driver; else its target's icon; else the fail-safe texture.
  int WOLoadItemTexture(CRCompText* texture, CRItem* item);
  int WOBuildItemMesh(CRItem* item, float scale);
  int WOAddShapeFileToMesh(CRItem* item, float scale, CRLight* light);
  int WOPlaceUserInRoom(CRSector* room, CItemProp* record);
  int WOPlaceSidekinInRoom(CRSector* room, CItemProp* record);
  int WOShowItem(CRSector* room, CRItem* item, int show);  // 1 shows, 0 hides; [FUN] 2 stays
  // Takes the Sidekin out of the scene, or puts it 5.4 in front of the user, facing the user.
  int WOToggleSidekin();
  int WOPlaceNewItem(CRSector* room, CItemProp* record, CRItem* item);
  // A group item takes the room's items that name it as its members; a member joins the group of
  // its room that it names, and, but while a world is read whole, leaves it where there is none.
  int WORegisterGroupItem(CRSector* room, CItemProp* record, CRItem* item);
  // A new footprint from a list of vertices (D3DVECTOR*), and back: one vertex per edge start.
  int WOFootprintFromVertexList(CRGenList* vertices, CRFootPrint** footprint);
  int WOVertexListFromFootprint(CRFootPrint* footprint, CRGenList** vertices);

  // ---- rooms into the scene
  // A room from its record: for a new room (id -1) its walls, floor and ceiling are made as items;
  // a room read from a file brings them along. The record's [RIX] becomes the room's id.
  int WOAddRoom(CRoomProp* record);
  // The existing room with the record's [RIX]; 0 also for a record its next load would refuse
  // (worldhost/recordrules.h), with message 75 and the cause. The room keeps its shape and its
  // surfaces' looks (CRSector::SEKeepBuiltIn).
  int WOUpdateRoom(CRoomProp* record);

  // ---- joining new rooms to old ones and splitting walls (joins.cpp, joinsteps.cpp, wallsplit.cpp)
  // The wall list for the room wizard: the walls of other rooms that the wall of the record (the
  // selected item) meets or faces, one block of four lines ([SEC] [SID] [WID] [WAL]) each, into the
  // file path names, or, when path is empty, a new temporary file whose name path (WO_TEXT
  // characters) takes. 0, and no file left behind, when no wall is listed. The world keeps the
  // name until the list is deleted.
  int WOWriteWallList(CItemProp* wall, char* path);
  // 1 when path names a wall list this world wrote and has not deleted yet; a room answer that
  // names any other file is not joined.
  int WOIsOwnWallList(const char* path);
  // Deletes a wall list this world wrote and forgets it; 0, and nothing deleted, for another file.
  int WODeleteWallList(const char* path);
  // A room wizard's answer whose [JEN] is 2: joins the door [PSX]/[PIX] to the wall chosen from
  // the list ([JWL], block [JIX]), directly when the two walls align, else through a join room
  // made between them. The room links of the display record keep what WOFinishJoin needs.
  int WOJoinRoom(CRoomProp* record);
  // The room and wall of block index (from 0) of a wall list; 0 when the file cannot be read, the
  // block is missing or its ids name no room or item.
  int WOReadWallChoice(const char* path, int index, CRSector** room, CRItem** wall);
  // The floor outline of a join room between door and wall (a new footprint the caller deletes):
  // from the higher of their bottoms, as high as the lower of their tops reaches.
  int WOMakeJoinOutline(CRFootPrint** outline, CRItem* door, CRItem* wall);
  int WOSetJoinOutline(CRoomProp* record, CRFootPrint* outline);  // [FVE] [CUF] [HSI] [YCS]
  int WOWallsMeet(CRItem* a, CRItem* b);   // they align and overlap in height
  int WOWallsAlign(CRItem* a, CRItem* b);  // on one line, their bottom edges overlapping
  // Builds the steps of the join the room links hold: panels closing the gaps between the two
  // openings, the door item, and the walls that became the opening removed. room takes the
  // joined room; 0 when no join is pending or a step failed.
  int WOFinishJoin(CRSector** room);
  int WOStepsTwoRooms(CRSector* parent, CRItem* door, CRSector* room, CRItem* joining);
  int WOStepsThreeRooms(CRSector* parent, CRItem* door, CRSector* joinRoom, CRItem* joining, CRSector* chosen,
                        CRItem* wall);
  int WOStepsDirect(CRSector* doorRoom, CRItem* door, CRSector* wallRoom, CRItem* wall);
  // Splits the selected wall into columns x rows panels; the selection is cleared. 0 without a
  // selected wall or when the split fails.
  int WOSplitSelectedWall(int columns, int rows);

  // ---- render settings and what the world record carries
  int sceneFrame = -1;                        // root of the scene; parent of every room frame
  int colourDepth = -1;                       // bits per pixel when graphics started
  int renderRect[4] = {0, 0, 640, 480};       // left, top, right, bottom
  int resolution = 512;                       // texture resolution for the driver
  int skyResolution = 512;
  int renderWidth = 800, renderHeight = 600;  // size of the rendered image
  int animationClickDelay = 3;                // [ACD] ticks between texture-animation steps
  int animationClickCount = 1;                // ticks counted towards the delay
  int wireframe = 0;                          // [WIR]
  int backFaces = 1;                          // [BAK]
  char worldName[WO_TEXT] = "";               // [NAM]
  char fileTypeFile[WO_TEXT] = "";            // [FTY]
  char fontFile[WO_TEXT] = "";                // [FNT] the title tips' font
  char defaultTextureFile[WO_TEXT] = "";      // [DEX]
  char defaultIconIndex[WO_ICONINDEX] = "";   // [DEI]
  char userShapeFile[WO_TEXT] = "";           // [UUF]
  char userStatementFile[WO_TEXT] = "";       // [UEF]
  char sidekinShapeFile[WO_TEXT] = "";        // [MUF]
  CRCompText failSafeTexture;                 // what the driver shows for a texture it cannot load
  CRCompText skyTexture;                      // the sky box of rooms with a sky
  CRLight mainLight;                          // [WLT] [WLM] [LON] [LCL] [LAT] [WLU] [WLL] [WLF]
  CRLight secondLight;                        // [LSH] [LUM]
  CRFog fog;                                  // [FGA] [FGC] [FGD] [FGN] [FGF] [WBG]
  CRArrange arrangement;
  std::unique_ptr<CRMarkerList> markers;      // the go-to markers
  std::unique_ptr<CRDecide> cutStatements;    // clipboard slot 1
  tagHandedStatements pasteStatements;         // clipboard slot 2
  CRHeldCount heldCount;                      // its rooms and items, their rows and statement files
                                              // with its own: the user's [UEF]
  float travelDistance = 0.5f;                // scale of movement input
  int readBuild = -1;                         // build number of the world file being read
  char driverComment[WO_TEXT] = "";           // the driver's last comment at graphics start

 private:
  // Takes the item out of source's list into target's (a new id there but for the figures), its
  // members naming it anew; 0 when source does not hold it or target cannot take it.
  int Relist(CRSector* source, CRItem* item, CRSector* target);
  CRSector* m_firstRoom = nullptr;
  std::vector<std::pair<CRItem*, CRSector*>> m_runList;
  // The items m_runList holds, so that whether it holds one is known without walking it: every
  // tick asks for each of them.
  std::unordered_set<const CRItem*> m_running;
  bool m_hasFocus = false;
  D3DVECTOR m_focus{};
  CRLight* m_firstLight = nullptr;
  int m_zone = -1;
  int m_inputTarget = 0;
  int m_actionMode = 2;
  int m_mapView = 0;
  int m_stepPending = 0;
  int m_shimmer = 1;
  CRSector* m_selectedRoom = nullptr;
  CRItem* m_selectedItem = nullptr;
  CRItem* m_currentGroup = nullptr;
  std::unique_ptr<std::vector<tagClipEntry>> m_clipboardList;
  uint64_t m_pastedSerial = 0;  // the item pasted last, while its undo may delete it
  std::unique_ptr<CRInputMap> m_inputMap;
  std::unique_ptr<CViewkit> m_driver;
  std::vector<std::string> m_wallLists;  // wall lists written and not yet deleted
  int m_changed = 0;
  int m_readingWhole = 0;
  int m_askingAgain = 0;
  std::optional<tagHeldCount> m_fullSaidAt;  // what the world held when a refusal was said last
  int MayHoldWith(const tagHeldCount& after);  // whether a load lets in after; said when not
  void SayFileFull(std::uint64_t bytes, Said said);  // a file of `bytes` refused, said as `said` asks
  // What every block writes of the world, as its blocks were last weighed with.
  struct SharedByBlocks {
    std::string zones;      // [BWD] of every room and item
    int dynamicLight = 0;   // [WAD] of every room and item
    std::string skyZones;   // [BSL] of every room
    bool operator==(const SharedByBlocks&) const = default;
  };
  SharedByBlocks SharedNow();
  std::optional<SharedByBlocks> m_weighedWith;
  bool m_sharedMayDiffer = true;  // WOSharedListsChanged since the lists were last compared
  bool m_weighingBlocks = false;  // while the blocks waiting to be weighed are
  void WeighPendingBlocks();      // with what every block writes of the world as it was weighed with
  // What the world's file had left below the bound when last weighed, less what changes took since
  // (WOGrowthBegins, WOMayGrowBy).
  std::uint64_t m_roomLeft = 0;
  // A change of at most `most` bytes more takes them from the room left, the world weighed first
  // where that does not cover them: false, with the world's bytes in *bytes, where even then not.
  bool TakeRoom(std::uint64_t most, std::uint64_t* bytes);
  int m_doorsOpen = 0;
};
