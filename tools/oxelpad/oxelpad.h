// oxelpad: the statement editor. Started with "-x FILE" by the icon wizard and the screensaver's
// journey page, which read the file afterwards, or bare from the desktop's menu.
#pragma once

#include <string>
#include <vector>

namespace oxelpad {

// args: the program's arguments after its name. Runs the editor; returns the exit code (0).
int Run(const std::vector<std::string>& args);

}  // namespace oxelpad
