// iconharvest: the engine's "GATHERDIALOG" request. Reads the room record of the request file and
// replaces the file by a gather file: one entry (target, room, icon file, icon index) for each
// entry of the record's folder [DNA], for room [RIX].
#pragma once

#include <string>
#include <vector>

namespace iconharvest {

// args: the program's arguments after its name. Returns the exit code (always 0).
int Run(const std::vector<std::string>& args);

}  // namespace iconharvest
