// World-file steps that the helper answers and undo share with the world files' API.
#pragma once

#include <cstdint>
#include <string>

// Writes the running world to a file of the engine's own (a temporary or an undo file), as
// RAPSaveWorld does but keeping nothing of what the file held.
int WHSaveWorldAside(const char* file);
// The bytes of the running world's file as a save would write it now, counted as they are written
// and never kept; the count stops just past the most a load reads. 0 without a world.
std::uint64_t WHWrittenWorldBytes();
// The same, with what a tick changes at its longest: the figure the bound weighs the world's file
// by (CRWorld::WOBoundBytes), counted whole.
std::uint64_t WHBoundWorldBytes();
// Reads a world file into the running world (its rooms and items added, the read finished); 1, or
// 0 with the reader's message pending.
int WHReadIntoWorld(const char* path);
// Loads a copy this session wrote of its running world (an undo file) into the engine that RAPInit
// made (the splash, the room entered, the mode set); 1 or 2. The world that ran comes back: its
// bound is not told again, as a load of a world file tells it.
int WHLoadOwnCopy(const char* path);
// Why no save, under whatever name, takes the running world as it stands (RAPWorldFitsNoFile), in
// the words and the figure a save's refusal (message 86) gives, naming the world's file, or "the
// world" for one without a file; "" when a file can take it.
std::string WHWhyNoFileTakesTheWorld();
// RAPReloadThroughTemp, telling apart a load of file (loaded true) from the fall-back to the
// running world's saved copy (loaded false), which also answers 1 and takes the statement files as
// they were weighed before the world closed. When neither loads the answer is 2 (fatal), and the
// saved copy is kept for the user (keptsession.h) where the message says first. mayAsk: whether a
// file that loads may ask the user whether to trust it (a reload the user asked for, not one the
// timer runs).
int WHReloadThroughTemp(const char* file, int withFigures, bool* loaded, int mayAsk = 0);
// The running world saved to a temporary file and loaded from it after RAPTerminate and RAPInit
// (for a change of display mode); its name and trust stay, the file is deleted. The load takes the
// statement files as they were weighed before the world closed. 1 reloaded; 0 when the save failed
// (message 86, shown) or its statement files have grown on disk past what a load reads (message
// 5053, shown, with the world and the cause): the world runs on untouched; 2 when the fresh engine
// or the load failed (fatal), the save then kept for the user (keptsession.h) where the message
// says first.
int WHReloadThroughOwnSave();
// The file the read under way takes its records from (a group file read within a world's while
// it is read), or null outside a read.
const char* WHFileBeingRead();
