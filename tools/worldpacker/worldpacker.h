// worldpacker: the world normaliser program. The user chooses a world (".rwq") or group (".riq");
// Normalize copies it with every file it names into a new folder beside it (castle.rwq into
// castle_1) and rewrites the paths there with path tokens, so that the folder can go to another
// computer. Started bare, with a world or group of the install to start on, or with "lumbrixview" as
// the engine starts its programs for the presentation player (which changes nothing here).
#pragma once

#include <string>
#include <vector>

namespace worldpacker {

// The file the command line preselects: its argument, when it is a world inside the install's worlds
// folder or a group inside its media folder; "" otherwise.
std::string PreselectedFile(const std::vector<std::string>& args);

// args: the program's arguments after its name. Runs the dialog; returns the exit code (0).
int Run(const std::vector<std::string>& args);

}  // namespace worldpacker
