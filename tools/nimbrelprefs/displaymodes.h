// The display modes of the X server's screen, for the saver's display-mode list: every mode that
// RandR lists, as "%dx%d %d bit" at the root window's depth, each once. Empty without an X server.
#pragma once

#include <string>
#include <vector>

namespace nimbrelprefs {

std::vector<std::string> X11DisplayModes();

}  // namespace nimbrelprefs
