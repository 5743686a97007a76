// World files (".rwq"): which world gets loaded, loading, saving (with an image beside it),
// reloading, and the one-room world that shows a folder or a special name. The world name is the
// display record's world file text: a world file (a name ending in ".rwq", any case), an existing
// folder, a drive name ("C:") or a special name ("_desktop_" the desktop folder; "_control_panel_"
// and "_printers_", which are empty rooms here; "_blank_", an empty room without a name). Calls
// answer 1 for success and 2 for failure.
#pragma once

#include <string>

// Loads the world the display record names, else the user's desktop world, else the default
// world "worlds/TALVO480/desktop480.rwq" of the install; a default that loads becomes the name.
int RAPLoadWorld();
// Writes the running world: a new file beside it under a name nobody can take in advance (the
// file's name, a random part and ".wsv") is written, synced and renamed over the file, so that a
// failed save leaves the old file as it was. The session's first
// save over a file it loaded first keeps that file beside it under its name with "~" appended
// (platform/sys/keptcopy.h); a save that cannot keep it saves all the same, and says why.
// A file whose next load would refuse it (WHWorldFileRefusal) does not replace the world's: the
// save fails with message 86 naming the record and the cause. Nor is a world saved that no file
// takes (RAPWorldFitsNoFile): message 86 says why, for a world past the bound in the words and the
// figure its load told (message 1047), with about how many items to remove.
int RAPSaveWorld(const char* name);
// What a load would refuse in a world file, or "": its blocks read back as the load reads them,
// each record judged by the load's rules (worldhost/recordrules.h), the file whole. Named as the
// record and its cause ("the room \"Hall\": its walls are ..."), or "it: " and the file's fault.
std::string WHWorldFileRefusal(const char* path);
// RAPSaveWorld, then the view as a bitmap: the name with a final ".rwq" (any case) replaced by
// ".bmp", else with ".bmp" appended.
int RAPSaveWorldWithImage(const char* name);
// Loads the world again from its file, the low-colour warning armed after the load; 1 when the
// file loaded. A running world file reloads as RAPReloadThroughTemp loads a file: when its file
// cannot be loaded now, the failure is shown and the world that ran comes back (2); only when
// neither loads is the failure fatal, the world as it ran kept for the user. Any other world
// (none running, a folder) is RAPTerminate, RAPInit and RAPLoadWorld.
int RAPReLoadWorld();
// Saves a named world (with its image): the save's answer, out 1 when saved, 0 when not. Any
// other world starts the Save As helper: 1 and out 2 when it started, else 2 and out 0; for a world
// no file takes (RAPWorldFitsNoFile) none starts, and message 86 is left pending with why, as a
// named world's refused save leaves it. out is -1 before.
int RAPFileSave(int* out);
// The current world name becomes the user's desktop world; 2, with message 1001 pending, when
// there is no world name, and 2 when it cannot be stored.
int RAPFileMakeDefault();
int RAPIsCurrentWorldNamed();   // 1 for a world file
// 1 when the named world's own file takes no save, for a cause only another file mends: it is
// marked read-only, its folder keeps it to its owner and the folder's (another user's, in a sticky
// folder), or its folder was deleted, moved away or re-pointed since the world was loaded or saved
// there. Save As is the way on. 0 otherwise.
int RAPWorldFileRefusesSaves();
// 1 when nothing the user may change lets the named world's own file take a save: the folder it
// was loaded or saved in was deleted, or another folder stands at its name since (a backup restored
// there, a link re-pointed); the file or its folder is another user's (the install's default world
// in a system install) or on a file system mounted read-only, and keeps the user out; another
// user's file stands at its name in a folder that lets only its owner move it. Only another file
// keeps the world then. 0 otherwise: the cause, if any, can go (a full disk, the user's own
// read-only mark or folder, every name to keep a found file under taken).
int RAPWorldFileBeyondMending();
// 1 when no save, under whatever name, takes the running world as it stands: a load would refuse it
// (more rooms and items, statement rows or statement files' bytes than a load lets in), or its file
// is past the bound as the bound weighs it, which keeps room for what a running world changes (the
// user's place, the fog and the lights). Only removing part of the world mends it. 0 otherwise.
int RAPWorldFitsNoFile();
int RAPIsDefaultWorldActive();  // 1 when the world name is the user's desktop world
// The running world saved to a temporary file, then file loaded in a fresh engine; when that
// fails, the saved copy is loaded again. A file not ending in ".rud" becomes the world name;
// withFigures adds the user and the Sidekin after the load (and gathers the room's icons): the
// file is a wizard's room for a new world, which has no name until it is saved. A load of a copy
// of the world's own (the saved one, or an undo file) does not tell again that the world is past
// its bound (message 1047): the world that ran comes back, and its load told it by its own name.
// Where file cannot be read, or the world cannot be saved, the world runs on as it was, and the
// failure is shown (2).
int RAPReloadThroughTemp(const char* file, int withFigures);
// Reads a group file (".riq") into the running world, its records through the group-aware path.
int RAPReadGroupFile(const char* file);
