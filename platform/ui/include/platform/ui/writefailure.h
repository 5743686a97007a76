// How a message box names a file that could not be written, and why.
#pragma once

#include <string>

namespace platform::ui {

// "PATH: CAUSE" with the system's text for error (an errno value); the path alone without one.
std::string WriteFailure(const std::string& path, int error);

}  // namespace platform::ui
