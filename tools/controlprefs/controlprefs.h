// controlprefs: the keys, joystick, mouse, speed and go-to markers of the user, in one sheet.
// Without an argument (the set-up program, the shape wizard) it works on the user's settings
// alone, with no channel. With one, the path of a request file that holds a world record (the
// engine's "CONTRLDIALOG"), it also renames and deletes that world's go-to markers and hands the
// record back on OK; anything else answers cancelled. The settings tabs store into the user's
// settings in both modes.
#pragma once

#include <string>
#include <vector>

namespace controlprefs {

// args: the program's arguments after its name. Returns the exit code (always 0).
int Run(const std::vector<std::string>& args);

}  // namespace controlprefs
