// Desktop entry files (".desktop"): links in the menus, the autostart folder and on the desktop.
// They are read and written with GLib's key files, which escape and unescape values (line breaks,
// tabs, backslashes, a leading blank) as the Desktop Entry format has them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sys {

// The text values of the file's "Desktop Entry" group, unescaped; a value that is no UTF-8 text is
// left out. False when the file cannot be read, is no key file or lacks the group.
bool ReadDesktopEntry(std::string_view stored, std::map<std::string, std::string>* keys);

// Writes a file of the one "Desktop Entry" group with the keys in the order given, replacing the
// file whole or not at all. False for a value that is no UTF-8 text, or a failed write.
bool WriteDesktopEntry(std::string_view stored, const std::vector<std::pair<std::string, std::string>>& keys);

// The Exec value that starts program without arguments, and the program an Exec value starts
// (its first argument, quoting and "%%" undone; "" when the value cannot be parsed).
std::string ExecOfProgram(std::string_view program);
std::string ProgramOfExec(std::string_view exec);

}  // namespace platform::sys
