// What a world name stands for: a world file, a folder, a drive name or a special name.
#pragma once

// True for a world file: a name that is neither empty, a folder, a drive name ("D:") nor one of
// the special names ("_control_panel_", "_printers_", "_desktop_", "_blank_").
bool WHIsNamedWorld(const char* name);
