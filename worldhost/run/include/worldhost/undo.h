// Undo: before a helper's new room is joined to the world, the engine saves the whole world to an
// undo file (a world file ending in ".rud") in this process's own temp folder and lists its name.
// The host's undo menu lists the names newest first and restores the world as it was before one
// of the changes. The list lives for the process (a reload keeps it); RAPTerminateRUD, which the
// host calls at exit, drops it and deletes this process's undo files, never another program's.
#pragma once

// Appends an undo file's name; 1, or 2 for an empty name or one longer than a path.
int RAPAddRUDFile(const char* name);
// Listing, newest first: RAPGetFirstRUDFile gives the newest name, each RAPGetNextRUDFile the one
// before; 2 when there is none (more). buffer holds RU_MAX_PATH + 1 characters.
int RAPGetFirstRUDFile(char* buffer);
int RAPGetNextRUDFile(char* buffer);
// Restores the world saved before the n-th newest change (n = 1 the newest; n at or beyond the
// number of names the oldest) and drops that name and every newer one; the files stay on disk.
// 1 when the undo file was loaded; 2 otherwise, the list untouched (a failed load falls back to
// the world as it ran).
int RAPPerformSectorUndo(int n);
// Drops the list and deletes this process's undo files; 1.
int RAPTerminateRUD();
