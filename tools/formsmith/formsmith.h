// formsmith: the engine's "GLYPHSMITH" request for an item of a shape kind. Reads the item record
// of the request file (a missing or empty file is a new item), runs the shape wizard on its shape
// file and hands the item back on Finish, or nothing on Cancel.
#pragma once

#include <string>
#include <vector>

namespace formsmith {

// args: the program's arguments after its name. Returns the exit code (always 0).
int Run(const std::vector<std::string>& args);

}  // namespace formsmith
