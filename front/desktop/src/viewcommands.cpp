// The view's commands: editing, the modes and options of the running world, arranging, composing
// groups, recording, help, the presentation toggle and the title tips.
#include "commands.h"
#include "common/about.h"
#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "mainframe.h"
#include "talvoapp.h"
#include "titletip.h"
#include "worldhost/display.h"
#include "worldhost/editcalls.h"
#include "worldhost/integrity.h"
#include "worldhost/itemcalls.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/pointer.h"
#include "worldhost/recording.h"
#include "worldhost/undo.h"
#include "worldhost/wizards.h"

namespace {

// The catalogue's message number at rest: OnVolume writes it before the launch and again once a
// failure has been shown.
enum : unsigned int { kMsgNone = 5 };
// The catalogue's type tells whether a message waits: ShowRefusal speaks up on kTypeShown alone,
// and OnVolume ends on kTypeNone once its box has been seen.
enum { kTypeNone = 0, kTypeShown = 2 };
// A command and its rule must pass the same code, or the menu would answer for another edit than
// the one that runs.
enum { kEditCut = 1, kEditCopy = 2, kEditPaste = 3, kEditDelete = 4, kEditUndo = 5 };
// These go both to RAPAreThereEscapees, which decides whether the command is enabled, and to
// RAPArrangeRecover, which brings that kind back.
enum { kRecoverDoors = 0, kRecoverIcons = 1, kRecoverFeatures = 2 };

// Null while there is no application object, so what is built on it tests first; Display() folds
// "no application" and "no display" into one null.
CTalvoApp* App() { return CTalvoApp::Instance(); }
CRDisplay* Display() { return App() ? App()->Display() : nullptr; }
bool DesignMode() { return Display() && Display()->RDIsDesignMode(); }

// ---- the volume control: a failure is shown once in a box, with the programs looked for, and the
// catalogue is left empty so that the next tick does not show it again.
void OnVolume() {
  CTalvoInfo* info = App() ? App()->Info() : nullptr;
  if (info) {
    info->RISetInfoType(kTypeShown);
    info->RISetInfoMessage(kMsgNone);
  }
  // The launch stands first in the condition, so it is tried with or without a catalogue. Without
  // one there is no cause to read, and a failure ends here without a box.
  if (WIZLaunchVolumeControl() || !info) return;
  char cause[RU_MAX_PATH + 1] = "";
  // The comment is copied out and shown before the lines below empty it; the buffer starts empty,
  // so it is a valid text whatever the call writes.
  info->RIGetComment(cause);
  WHShowFailureAtOnce(cause);
  info->RISetInfoType(kTypeNone);
  info->RISetInfoMessage(kMsgNone);
  info->RISetComment("");
}

// ---- design mode, sound, background running

void OnDesignMode() {
  CRDisplay* display = Display();
  if (!display) return;
  // The two ways are not mirror images. Leaving first returns to the normal action mode, which
  // ends an extrude or a compose (both offered in design mode only) while the display is still in
  // design mode. In both ways the display's flag changes before the driver mode is set.
  if (display->RDIsDesignMode()) {
    RAPSetActionMode(RAP_MODE_NORMAL);
    display->RDSetDesignMode(0);
    RAPSetActionMode(RAP_MODE_DRIVER_DESIGN_OFF);
  } else {
    display->RDSetDesignMode(1);
    RAPSetActionMode(RAP_MODE_DRIVER_DESIGN_ON);
  }
}
void OnMute() { RAPToggleSound(); }
// The mark means silence, so it is the opposite of the engine's answer: sound enabled gives no
// mark.
DKCommandState MuteRule() { return DKCheckedWhen(!RAPIsSoundEnabled()); }
// A toggle the settings store could not take is told at once (it holds for this session).
void OnBackgroundRunning() {
  RAPToggleBackgroundRunning();
  RAPCheckError();
}
DKCommandState BackgroundRunningRule() { return DKCheckedWhen(RAPIsBackgroundRunning()); }

// ---- what a command that adds to the world is refused for

// A command that runs at once and is refused shows why at once (message 1040 where the world's file
// would pass its bound): the repaint once the menu that chose it closes takes the catalogue's type
// back before a tick could show it. result: the engine call's.
void ShowRefusal(int result) {
  CTalvoInfo* info = App() ? App()->Info() : nullptr;
  // Starts as "none", so a type that cannot be read counts as no message waiting.
  int type = kTypeNone;
  // Three things must hold: the call did not return 1, there is a catalogue, and its type is
  // kTypeShown. A result of 0 with type 2 shows the message now; a result of 1 shows nothing,
  // whatever the type.
  if (result != 1 && info && info->RIGetInfoType(&type) && type == kTypeShown) RAPCheckError();
}

// ---- editing

void OnCut() { RAPRunTimeEdit(kEditCut); }
void OnCopy() { RAPRunTimeEdit(kEditCopy); }
// Paste and undo can put something into the world, so their results go through ShowRefusal; cut,
// copy and delete drop theirs.
void OnPaste() { ShowRefusal(RAPRunTimeEdit(kEditPaste)); }
void OnDelete() { RAPRunTimeEdit(kEditDelete); }
void OnUndo() { ShowRefusal(RAPRunTimeEdit(kEditUndo)); }
// Cut and copy need a selection besides the engine's consent; paste and undo ask the engine alone.
DKCommandState CutRule() { return DKEnabledWhen(RAPIsAnythingSelected() && RAPIsRunTimeEditAvailable(kEditCut)); }
DKCommandState CopyRule() { return DKEnabledWhen(RAPIsAnythingSelected() && RAPIsRunTimeEditAvailable(kEditCopy)); }
DKCommandState PasteRule() { return DKEnabledWhen(RAPIsRunTimeEditAvailable(kEditPaste)); }
DKCommandState UndoRule() { return DKEnabledWhen(RAPIsRunTimeEditAvailable(kEditUndo)); }

// ---- the item the menu was opened on

void OnOpenItem() { RAPOpenRunLocation(); }
void OnPrintItem() { RAPPrintAtLocation(); }
void OnStorePosition() { RAPStoreThisPosition(); }
DKCommandState StorePositionRule() { return DKEnabledWhen(RAPHasOXEL()); }

// ---- the title tips

void OnTitleTips() {
  if (App()) App()->TitleTips().Toggle();
}
// Reads the same flag that Toggle flips, so the mark needs no state here; with no application it
// is simply unchecked.
DKCommandState TitleTipsRule() { return DKCheckedWhen(App() && App()->TitleTips().On()); }

// Gives command 32824 a function to call, though choosing it changes nothing.
void OnNothing() {}

// ---- arranging, walls, recovery, undo of the room

void OnArrangeInARow() { RAPArrangeStepped(); }
// The first number counts the pieces side by side, the second those one above the other: 2, 1
// makes a left and a right half, 1, 2 an upper and a lower one.
void OnSplitLeftRight() { ShowRefusal(RAPSplitCurrentWall(2, 1)); }
void OnSplitUpDown() { ShowRefusal(RAPSplitCurrentWall(1, 2)); }
DKCommandState WallRule() { return DKEnabledWhen(RAPIsSelectedWall()); }
void OnIntegrity() { RAPCheckIntegrity(); }
void OnRecoverDoors() { RAPArrangeRecover(kRecoverDoors); }
void OnRecoverIcons() { RAPArrangeRecover(kRecoverIcons); }
void OnRecoverFeatures() { RAPArrangeRecover(kRecoverFeatures); }
DKCommandState RecoverDoorsRule() { return DKEnabledWhen(RAPAreThereEscapees(kRecoverDoors)); }
DKCommandState RecoverIconsRule() { return DKEnabledWhen(RAPAreThereEscapees(kRecoverIcons)); }
DKCommandState RecoverFeaturesRule() { return DKEnabledWhen(RAPAreThereEscapees(kRecoverFeatures)); }
void OnRoomUndo() { RAPPerformSectorUndo(1); }
// Enabled while the engine can name an undo file, which it reports with 1. The name is dropped;
// the buffer is there because the call writes into it.
DKCommandState RoomUndoRule() {
  char newest[RU_MAX_PATH + 1] = "";
  return DKEnabledWhen(RAPGetFirstRUDFile(newest) == 1);
}

// ---- help, hints, the context menu

void OnHelp() {
  CTalvoApp* app = App();
  // Help opens without an application too, then with a null main frame.
  common::OpenHelp(app ? app->MainFrame() : nullptr);
}
void OnHints() { RAPHintsAndTips(1); }
void OnContextMenuAtCursor() {
  if (App()) App()->ContextMenuAtCursor();
}

// ---- the input target and the edit modes

void OnIconMoves() { RAPSetActionMode(RAP_MODE_TARGET_SELECTED); }
// The mark asks the engine which target is set, so it stays right when the mode is changed
// elsewhere than in this menu.
DKCommandState IconMovesRule() { return DKCheckedWhen(RAPIsActionMode(RAP_MODE_TARGET_SELECTED)); }
void OnUserMoves() { RAPSetActionMode(RAP_MODE_TARGET_USER); }
DKCommandState UserMovesRule() { return DKCheckedWhen(RAPIsActionMode(RAP_MODE_TARGET_USER)); }
void OnExtrude() {
  // Choosing the command a second time leaves the mode for the normal one; OnCompose works the
  // same way.
  RAPSetActionMode(RAPIsActionMode(RAP_MODE_EXTRUDER) ? RAP_MODE_NORMAL : RAP_MODE_EXTRUDER);
}
DKCommandState ExtrudeRule() {
  // The mark follows the mode alone; design mode and a shape file are handed over separately, as
  // the second condition.
  return DKCheckedWhen(RAPIsActionMode(RAP_MODE_EXTRUDER), DesignMode() && RAPHasShapeFile());
}
void OnCompose() { RAPSetActionMode(RAPIsActionMode(RAP_MODE_COMPOSE) ? RAP_MODE_NORMAL : RAP_MODE_COMPOSE); }
DKCommandState ComposeRule() { return DKCheckedWhen(RAPIsActionMode(RAP_MODE_COMPOSE), DesignMode()); }
// Unlike OnCompose this is no toggle: it sets the normal mode whatever mode is on, so a second
// choice changes nothing more.
void OnEndCompose() { RAPSetActionMode(RAP_MODE_NORMAL); }

// ---- groups

void OnConvertToParent() { RAPConvertToParent(); }
void OnConvertToChild() { RAPConvertToChild(); }
void OnDropChild() { RAPDropAsChild(); }
void OnDropParent() { RAPDropAsParent(); }
DKCommandState ConvertToParentRule() { return DKEnabledWhen(RAPIsItemConvertibleToParent()); }
DKCommandState ConvertToChildRule() { return DKEnabledWhen(RAPIsItemConvertibleToChild()); }
DKCommandState DropChildRule() { return DKEnabledWhen(RAPIsChildDroppable()); }
DKCommandState DropParentRule() { return DKEnabledWhen(RAPIsParentDroppable()); }
void OnSaveGroup() {
  WIZExportGroup();
  RAPSendToBack();
}
// Design mode is tested first, so outside it the engine is not asked about the item's place in a
// group.
DKCommandState SaveGroupRule() { return DKEnabledWhen(DesignMode() && (RAPIsItemParent() || RAPIsItemChild())); }
void OnSelectGroup() { RAPSelectThisGroup(); }
DKCommandState SelectGroupRule() { return DKEnabledWhen(RAPIsGroupSelectable()); }
void OnDeselectGroup() { RAPDeselectCurrentGroup(); }
DKCommandState DeselectGroupRule() { return DKEnabledWhen(RAPIsAnyGroupCurrent()); }

void OnMotionControls() {
  WIZSetupControls();
  RAPSendToBack();
}

// ---- the world's view, markers, the user

void OnShimmer() { RAPSetShimmer(!RAPIsShimmer()); }
// OnShimmer sets the opposite of what the engine reports at that moment, and the mark reads the
// same report; no copy is kept here that could drift from it.
DKCommandState ShimmerRule() { return DKCheckedWhen(RAPIsShimmer()); }
void OnMapView() { RAPSetMapView(!RAPIsMapView()); }
DKCommandState MapViewRule() { return DKCheckedWhen(RAPIsMapView()); }
// A marker adds to the world, so a refusal is told at once, as for paste.
void OnAddMarker() { ShowRefusal(RAPSetMarker()); }
void OnPingUser() { RAPPingUser(); }

// ---- recording

bool RecordingOrPlaying() { return RAPIsRecordingInput() || RAPIsPlaybackInput(); }
void OnStartKeyRecording() { RAPStartRecordInput(); }
void OnPlayback() { RAPPlayBack(); }
// Shared by the start of a recording and by playback, so neither is offered while the other runs.
DKCommandState IdleRecorderRule() { return DKEnabledWhen(!RecordingOrPlaying()); }
void OnStopKeyRecording() { RAPEndRecordInput(); }
DKCommandState RecordingRule() { return DKEnabledWhen(RAPIsRecordingInput()); }
void OnStopPlayback() { RAPStopPlayback(); }
DKCommandState PlayingRule() { return DKEnabledWhen(RAPIsPlaybackInput()); }
void OnStartFilm() { RAPStartAVIRecording(); }
// Film has its own state, apart from the key recorder's: a film can be started while keys are
// being played back.
DKCommandState NoFilmRule() { return DKEnabledWhen(!RAPIsAVIRecording()); }
void OnStopFilm() { RAPStopAVIRecording(); }
DKCommandState FilmRule() { return DKEnabledWhen(RAPIsAVIRecording()); }

void OnPresentationMode() {
  if (CRDisplay* display = Display()) display->RDSetLumbrixMode(!display->RDIsLumbrixMode());
}

}  // namespace

// Builds the table afresh on each call; a row holds the command's number, the function that runs
// it and the rule for its menu state, or nullptr where it has none.
std::vector<DKCommand> DKViewCommands() {
  // Rows may share functions: both help numbers run OnHelp, and both wall splits ask WallRule. The
  // rows are not in numeric order, so search for a number before adding one.
  return {
      {32786, OnVolume, nullptr},
      {32789, OnDesignMode, nullptr},
      {32790, OnMute, MuteRule},
      {57635, OnCut, CutRule},
      {57634, OnCopy, CopyRule},
      {57637, OnPaste, PasteRule},
      {32795, OnDelete, nullptr},
      {57643, OnUndo, UndoRule},
      {32813, OnOpenItem, nullptr},
      {32820, OnTitleTips, TitleTipsRule},
      {32824, OnNothing, nullptr},
      {32825, OnArrangeInARow, nullptr},
      {32830, OnSplitLeftRight, WallRule},
      {32831, OnSplitUpDown, WallRule},
      {57670, OnHelp, nullptr},
      {57667, OnHelp, nullptr},
      {32836, OnBackgroundRunning, BackgroundRunningRule},
      {DK_CMD_CONTEXT_AT_CURSOR, OnContextMenuAtCursor, nullptr},
      {32834, OnHints, nullptr},
      {32840, OnIconMoves, IconMovesRule},
      {32844, OnExtrude, ExtrudeRule},
      {32845, OnUserMoves, UserMovesRule},
      {32849, OnIntegrity, nullptr},
      {32850, OnRecoverDoors, RecoverDoorsRule},
      {32851, OnRecoverIcons, RecoverIconsRule},
      {32869, OnRecoverFeatures, RecoverFeaturesRule},
      {32853, OnCompose, ComposeRule},
      {32858, OnEndCompose, nullptr},
      {32854, OnConvertToParent, ConvertToParentRule},
      {32855, OnConvertToChild, ConvertToChildRule},
      {32856, OnDropChild, DropChildRule},
      {32857, OnDropParent, DropParentRule},
      {32859, OnSaveGroup, SaveGroupRule},
      {32860, OnSelectGroup, SelectGroupRule},
      {32861, OnDeselectGroup, DeselectGroupRule},
      {32862, OnMotionControls, nullptr},
      {32866, OnRoomUndo, RoomUndoRule},
      {32867, OnPrintItem, nullptr},
      {32868, OnStorePosition, StorePositionRule},
      {32873, OnShimmer, ShimmerRule},
      {32874, OnMapView, MapViewRule},
      {32875, OnAddMarker, nullptr},
      {32876, OnStartKeyRecording, IdleRecorderRule},
      {32877, OnPlayback, IdleRecorderRule},
      {32878, OnStopKeyRecording, RecordingRule},
      {32881, OnStopPlayback, PlayingRule},
      {32890, OnStartFilm, NoFilmRule},
      {32891, OnStopFilm, FilmRule},
      {32892, OnPingUser, nullptr},
      {32895, OnPresentationMode, nullptr},
  };
}
