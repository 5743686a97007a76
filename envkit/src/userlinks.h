// Where the user's own menu entries live, shared by the system's links and the saver's settings
// entry, and how the system's programs appear there.
#pragma once

#include <string>
#include <vector>

namespace envkit {

// The screen saver's settings program in the user's menu, written when the saver is installed.
inline constexpr const char* kSaverSetupEntry = "nimbrelprefs.desktop";

// The user's applications folder ($XDG_DATA_HOME/applications, platform::sys::UserDataFolder), where
// the menu shows entries of the user's own.
std::string UserApplications();

// The files that give the system's programs a submenu of their own: a menu merged into the
// desktop's applications menu ($XDG_CONFIG_HOME/menus/applications-merged) that gathers the entries
// of the Talvo category, and its title and icon ($XDG_DATA_HOME/desktop-directories).
std::string TalvoMenuFile();
std::string TalvoMenuDirectoryFile();
// Writes both; false when either could not be written.
bool WriteTalvoMenu();

// Writes the menu entry file for one of the install's programs: named name, with comment, starting
// the program of the install's bin with its icon from media/icons, in the Talvo submenu and in the
// main categories given ("Utility;").
bool WriteProgramEntry(const std::string& file, const std::string& name, const std::string& comment,
                       const std::string& program, const std::string& categories);

}  // namespace envkit
