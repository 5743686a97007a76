// Folders that stand in for the Windows folders of stored paths (?WINDOWSDIR? and the others).
// Each can be set by an environment variable so that a user or a test chooses where they lie.
#pragma once

#include <string>

namespace platform::sys {

// The folder of this installation: the parent of the "bin" folder our libraries were loaded from
// (an install under ~/.local/share/talvo3d, or a build tree run in place). No trailing separator.
std::string InstallFolder();

std::string WindowsFolder();       // $TALVO_WINDOWS_DIR, else "/usr"
std::string SystemFolder();        // $TALVO_SYSTEM_DIR, else "/usr/bin"
std::string ProgramFilesFolder();  // $TALVO_PROGRAMS_DIR, else "/opt"

// $name when set and not empty, else fallback.
std::string EnvOr(const char* name, const std::string& fallback);

// The user's home: $HOME when set and not empty, else the home the password database gives the
// user this process runs as (a program started with no environment: by env -i, a service, a
// package's scripts), else fallback.
std::string HomeFolder(const std::string& fallback);

}  // namespace platform::sys
