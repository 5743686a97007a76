// spacesmith: the engine's room requests ("DESKTOPWIZ", "NEWSPACESMITH", "THISSPACESMITH"). Reads
// the room record of the request file (a missing or empty file is a new room), runs the seven-page
// Room Wizard and hands the room back on Finish, or nothing on Cancel.
#pragma once

#include <string>
#include <vector>

namespace spacesmith {

// args: the program's arguments after its name. Returns the exit code (always 0).
int Run(const std::vector<std::string>& args);

}  // namespace spacesmith
