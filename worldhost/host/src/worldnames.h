// What a world name stands for: a world file, a folder, a drive name or a special name.
#pragma once

#include <string>

// The world name: the display record's world file text ("" without a display record).
std::string WHWorldName();
void WHSetWorldName(const char* name);

// True for a world file: a name that is neither empty, a folder, a drive name ("D:") nor one of
// the special names ("_control_panel_", "_printers_", "_desktop_", "_blank_").
bool WHIsNamedWorld(const char* name);

// A drive name ("C:", "C:\\").
bool WHIsDriveName(const char* name);
// One of the special names; "_blank_" among them.
bool WHIsSpecialName(const char* name);
// A name that stands for a one-room world: an existing folder, a drive name or a special name.
bool WHIsFolderWorld(const char* name);
// A name ending in ".rwq", in any case.
bool WHIsWorldFileName(const char* name);
