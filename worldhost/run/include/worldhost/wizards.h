// Helper programs and wizards: the engine hands a room, world or item record to a helper program
// and applies its answer later. A request is a record file in this process's own temp folder; the
// engine writes it, posts its path with a task word in the channel (linkbox/linkbox.h, opened as
// master by the host) and starts the helper through the host's startHelper operation with that
// path as its one argument. The engine never waits for a helper: the host calls RAPProcessPickup
// on its ticks, which applies one answer at a time and frees the slots of helpers that ended
// without answering.
//
// Requests answer 1 when the helper was started and 0 on failure, with the message pending (item
// requests show it at once). A failure never leaves a slot posted, a pending count or a file.
#pragma once

// ---- room and world wizards (spacesmith, realmsmith, controlprefs, iconharvest)
int WIZDesktopWizard();              // "DESKTOPWIZ": a new desktop world
int WIZSlideWizard();                // "SLIDEWIZ": the slide editor, not among this system's programs
int WIZThisRealmsmith();             // "REALMSMITH": the running world's settings
int WIZSetupControls();              // "CONTRLDIALOG": the controls program
int WIZThisSpacesmith(int flag);     // "THISSPACESMITH": the selected item's room (flag: the current room)
int WIZNewSpacesmith();              // "NEWSPACESMITH": a new room behind the selected door, wall, floor or ceiling
int WIZGatherIcons(const char* folder, int roomId);  // "GATHERDIALOG": a folder's icons into a room

// ---- item wizards and file choosers (glyphsmith, formsmith, pickpanel, storepanel)
// kind 2 edits the selected item; other kinds make a new item (the helper gets an empty request
// file). Kind 5 asked for an editor that is not among this system's programs: message 106.
int WIZGlyphsmith(int kind);
int WIZShapeWizard();                // "GLYPHSMITH" through formsmith: the selected shape item
int WIZFileOpen(int kind);           // kind 1 "FILEOPENRUN" (open any file), else "OPENDIALOG" (a world)
// "SAVEDIALOG": the world under a new name. For a world no file takes as it stands
// (RAPWorldFitsNoFile) no box opens, which could only refuse each file chosen: 0, and the save's
// refusal (message 86: why, and what to remove) shown in a notice.
int WIZFileSaveAs();
// "SAVEDIALOG" for a caller that tells a failure itself (the desktop's end, in a box of its own): a
// box that cannot be asked for, or a world no file takes, leaves its message pending, not shown.
int WHRequestSaveAs();
int WIZExportGroup();                // "GROUPDIALOG": the selected group into a group file

// ---- plain starts without the channel
// The desktop's display settings: the first command of the settings store's table
// (Software\talvo3d\Talvo\DisplaySettings, values "1", "2", ...; a stock table when the key is
// missing) whose program is installed. 1 when started; message 1012 and 0 when none is there.
int WIZLaunchProperties();
// The volume control, in the same way from its table (...\VolumeControl); message 1035 and 0 when
// none is there.
int WIZLaunchVolumeControl();

// ---- answers
// Applies one waiting answer: 1 when it was applied, 0 when none waited, it was cancelled or it
// failed (message pending). Every call also frees the slots of started helpers that ended without
// answering and deletes their request files.
int RAPProcessPickup();
// Arms a wait for the outstanding requests: every pickup from now on (the host's ticks) keeps
// checking until no started helper runs any more; nothing here blocks. 1, or 2 without a world.
int RAPWaitForSubTaskCompletion(int milliseconds);
// 1 while such a wait goes on: a host that ends keeps ticking until this answers 0.
int RAPIsWaitingForSubTasks();
// How many started helpers may still answer (their slots posted or answered).
int RAPCountOutstandingHelpers();
