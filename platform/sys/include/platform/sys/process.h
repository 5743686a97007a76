// Starting other programs and opening documents. Programs start from an argument vector, never
// through a shell; only RunProgramAndWait waits for its program, and every child is reaped so none
// is left a zombie.
// Documents, folders and web addresses open with the desktop's default application.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::sys {

enum class LaunchError {
  None,
  NotFound,               // the program or document does not exist
  PathNotFound,           // its folder (or the working folder) does not exist
  AccessDenied,
  NoAssociation,          // no application is set for this kind of document or address
  AssociationIncomplete,  // the application set for it cannot be started
  OutOfMemory,
  BadFormat,              // the file cannot be run
  UnsafeFolder,           // it lies in the install's bin or plugins, which others may add names to (StartRefusal)
  Failed,
};

// Starts program (a path) with args as argv[1...], in folder (empty: this process's folder). A
// program of the install's bin or plugins starts only while others may add no names there
// (programfolders.h).
LaunchError StartProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder);

// Starts program as StartProgram does and keeps watching it: the handle (above 0) tells later
// whether it still runs. 0, with the reason in error (when given), when it could not be started.
int StartWatchedProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::string& folder, LaunchError* error = nullptr);
// True while the program started with handle runs. Once it has ended (its exit collected) the
// answer is false and the handle is forgotten; an unknown handle is false.
bool WatchedProgramRunning(int handle);
// Blocks until the program started with handle has ended (at once for an unknown handle).
void WaitForWatchedProgram(int handle);
// Asks the program started with handle to end (SIGTERM) while it runs; nothing for one that has
// ended or an unknown handle. Does not wait.
void EndWatchedProgram(int handle);

// Starts program as StartProgram does and waits until it has ended: its exit code, or 128 plus
// the number of the signal that ended it; -1, with the reason in error (when given), when it could
// not be started. The only start that waits (a screen saver waits for its settings program).
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, LaunchError* error = nullptr);

// Opens an existing file or folder with the desktop's default application for its content type.
LaunchError OpenPath(const std::string& path);

// Opens a web address or another URI ("https:", "mailto:", ...) with the default application.
LaunchError OpenAddress(const std::string& uri);

// Test seams: what StartProgram hands its program to in place of starting it, and what OpenPath
// and OpenAddress hand their target to in place of the desktop (address true for OpenAddress).
// Null puts the real one back; each returns the one it replaces.
using Starter = LaunchError (*)(const std::string& program, const std::vector<std::string>& args,
                                const std::string& folder);
using Opener = LaunchError (*)(const std::string& target, bool address);
Starter SetStarterForTests(Starter starter);
Opener SetOpenerForTests(Opener opener);

// True when text begins with a URI scheme of two or more characters followed by ':' (a drive
// letter such as "C:" is not a scheme).
bool IsAddress(std::string_view text);

// Splits a parameter text into arguments: blanks separate them, double quotes group blanks into
// one argument and are dropped. Nothing else is interpreted.
std::vector<std::string> SplitArguments(std::string_view text);

// The executable file named by a bare program name along $PATH; "" when none.
std::string FindProgram(std::string_view name);

}  // namespace platform::sys
