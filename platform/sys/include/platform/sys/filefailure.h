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

// The same for a new file made at path, where the folder is what refuses it: a folder the user may
// not write, or one on a file system mounted read-only, is named with that it takes no new files
// ("The folder DIR refuses new files (CAUSE)"), as a full one is named full; folder is how the
// folder is named ("The folder", "TALVO's temp folder"). A save's new file that another save took
// as it was made (EWOULDBLOCK) is said so. Any other error as FileFailure.
std::string NewFileFailure(const std::string& path, int error, const std::string& folder = "The folder");

}  // namespace platform::sys
