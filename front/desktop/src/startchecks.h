// What the desktop checks before anything of its start reads the settings or the install: a
// settings store that another program holds locked would leave it without its settings and its
// install folder, and an upgrade killed midway leaves an install of old and new files mixed. Each
// is said, not left for the user to guess from a window that never shows.
#pragma once

#include <string>

// True when the start can go on: the user's own store, which the desktop writes, can be written
// (or, where the user may not write it, read). Otherwise shows that it is locked and returns false:
// the program ends there. The machine's store, which the desktop only reads, never ends the start:
// one that cannot be read for a lock is said, and the start goes on without what it holds.
bool DKSettingsStoresUsable();

// Repairs the install folder when an upgrade into it was killed midway (its files put back from
// what the upgrade kept) and says so. False, after saying why, when the install cannot be used: an
// installation into it is going on, the interrupted one could not be undone, or something that is
// no journal lies under the journal's name (named, with what to do about it).
bool DKInstallationWhole();

// Why the program (product: the name it gives itself) does not start, where something keeps it from
// the folders it starts programs from and loads its drivers and plug-ins from (the install's bin
// and plugins), judged as every start and load out of them judges them
// (platform/sys/programfolders.h): "<product> does not start: ", which folder others may add names
// to, who, and what to do. "" when nothing does.
std::string DKProgramFolderRefusal(const std::string& product);

// True when nothing keeps the desktop from its bin and plugins (DKProgramFolderRefusal). Otherwise
// says which folder others may add names to, who, and what to do, and returns false: the program
// ends there, having started nothing from it.
bool DKProgramFoldersClosed();
