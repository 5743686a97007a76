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

// The user's home: $HOME when it is an absolute path, else the home the password database gives
// the user this process runs as (a program started with no environment or an empty HOME: by env -i,
// a service, a package's scripts), else fallback. The one way to find the home.
std::string HomeFolder(const std::string& fallback);

// The path below in the user's home (HomeFolder; under / where no home is known); the home itself
// for an empty below.
std::string InUserHome(const std::string& below);

// The user's data, configuration, cache and state folders: $XDG_DATA_HOME, $XDG_CONFIG_HOME,
// $XDG_CACHE_HOME and $XDG_STATE_HOME where they are absolute paths (the XDG rules ignore a
// relative one), else the home's .local/share, .config, .cache and .local/state: never a folder
// under the current one.
std::string UserDataFolder();
std::string UserConfigFolder();
std::string UserCacheFolder();
std::string UserStateFolder();

}  // namespace platform::sys
