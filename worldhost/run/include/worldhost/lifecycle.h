// Starting and ending the engine. The host calls, in this order: RAPCheckInstallation (and stops
// when it is not 1), attaches its catalogue, RAPInfoLoad, attaches its display record, sound and
// splash objects (worldhost/hostobjects.h), then, once its window exists, RAPInit and a world load
// (worldhost/worldfiles.h), the ticks, and at the end RAPTerminate and the detach calls. A reload
// is RAPTerminate, RAPInit and a load. Calls answer 1 for success and 2 for failure.
#pragma once

// 1 when the install folder is known; otherwise a message box (10004) and 2.
int RAPCheckInstallation();
// Points the catalogue's error log at the user's "TalvoErr.txt" and loads the message sheets of
// the bin folder's "Talvo.ifs"; 2 without a catalogue or without the sheets.
int RAPInfoLoad();
// Makes the world: its parts, the render driver and an empty lit scene, the user's and the
// Sidekin's figures; the file types, the location and the property snapshots. 2 with message 120
// while a world runs (which keeps running); other failures report their own messages.
int RAPInit();
// Ends the world and frees the engine state; 2 when no world was running (the rest is still
// freed).
int RAPTerminate();
// The property library's read-time deciphering key (empty: off); its answer.
int RAPSetDecryptedRead(const char* key);

// The file types: the world's own list file when the world names one, else the user's. The list
// is read (paths expanded in memory) and never written back. 1 when a list was loaded.
int RAPLoadFileTypes();
int RAPDropFileTypes();
