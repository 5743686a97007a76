// The copy a save keeps of a file before it first replaces it (a session's first save over a
// world): beside the file, under its name with "~" appended, the Unix editors' convention. Whoever
// removes the file (an uninstaller) removes its kept copy with it.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/paths.h"

namespace platform::sys {

inline std::string KeptCopyPath(std::string_view stored) { return NativePath(stored) + "~"; }

}  // namespace platform::sys
