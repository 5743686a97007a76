// How a file that could not be made or written is named to the user, and why.
#pragma once

#include <string>

namespace platform::sys {

// Whether error (an errno value) says the file's disk is full: no space left, or the user's quota
// used up.
bool IsFullError(int error);

// The failure in words: for a full disk the folder that is full, which is where the user can make
// room ("The folder DIR is full (CAUSE)"); for any other error "PATH: CAUSE" with the system's
// text; the path alone without an error.
std::string FileFailure(const std::string& path, int error);

}  // namespace platform::sys
