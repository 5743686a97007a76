// nimbrelprefs [PARENT [SAVER]]: the screen saver's settings. The saver starts it with its window
// (or 0) and its name and waits for it; the set-up program and the menu entry start it bare, for
// the default saver. It loads the saver's current setup, runs the sheet and ends with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QWindow;

namespace nimbrelprefs {

// args: the program's arguments after its name. Returns the exit code: 0, or 1 when a word of the
// command line was refused.
int Run(const std::vector<std::string>& args);

// Makes window a transient of the X11 window parent (kept alive by the handle returned). Nothing
// for 0, and nothing outside an X11 session (Wayland has no foreign parents).
std::unique_ptr<QWindow> SetTransientParent(QWidget& window, uint32_t parent);

}  // namespace nimbrelprefs
