// How a message box names a file that could not be written, and why.
#pragma once

#include <string>

namespace platform::ui {

// platform::sys::FileFailure: "PATH: CAUSE" with the system's text for error (an errno value), the
// folder that is full for a full disk; the path alone without an error.
std::string WriteFailure(const std::string& path, int error);

}  // namespace platform::ui
