// One folder of the install as a prefix for the names in it.
#pragma once

#include <string>

namespace common {

// The folder that getter (RSGetMediaDir, RSGetBinDir ...) finds, ending in '/'; empty when it
// cannot be found.
std::string InstallFolderPrefix(int (*getter)(char* out));

}  // namespace common
