// realmsmith: the engine's "REALMSMITH" request. Reads the world record of the request file (a
// missing or empty file is a new world), runs the eight-page World Wizard and hands the record
// back on Finish, or nothing on Cancel.
#pragma once

#include <string>
#include <vector>

namespace realmsmith {

// args: the program's arguments after its name. Returns the exit code (always 0).
int Run(const std::vector<std::string>& args);

}  // namespace realmsmith
