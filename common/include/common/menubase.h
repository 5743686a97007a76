// The menu base of a helper that runs for the presentation player: its settings and folders follow
// the player's. The base is the install folder the program itself runs from (the folder above its
// "bin"), never the root of the file system.
#pragma once

#include <string>

namespace common {

// The folder above the folder that holds program, ending in '/'; "" when that would be "/" or
// program names no folder.
std::string MenuBaseAbove(const std::string& program);

// Sets this process's menu base from its own executable; false (and nothing set) when it has none.
bool SetMenuBaseFromProgram();

}  // namespace common
