// Programs of the user's desktop environment that the system opens for the user (the display's,
// the joystick's or the mouse's settings, ...). Each has a table of commands in the per-user
// settings: values "1", "2", ... under its own key, each a command line (a program name looked up
// along $PATH, then its arguments; double quotes group blanks, nothing else is interpreted). While
// that key is missing a stock table stands in. The first command whose program is installed is the
// one to start, with an argument vector and never through a shell.
#pragma once

#include <span>
#include <string>
#include <vector>

// The argument vector of the first installed command of the table under key (its program as a
// full path), or of the stock table when key is missing; empty when none is installed.
std::vector<std::string> RSFindOptionalCommand(const char* key, std::span<const char* const> stock);
