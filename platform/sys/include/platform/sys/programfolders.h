// The folders the install's programs are started from and its drivers and plug-ins loaded from (its
// bin and plugins), judged as the install folder is (folderway.h) at every start of a program out
// of them and every load of a module out of them, not once when a program starts: a folder opened to
// others after the program started is caught as well. Whoever may add names to such a folder could
// put a program or library of theirs in place of Talvo's, which would then run as the user. The
// owner of the folder above it (the install folder) is trusted as the install's owner: the user runs
// that owner's programs already.
//
// StartProgram and the other starts of process.h refuse a program of the install's bin or plugins
// so (LaunchError::UnsafeFolder), and LoadModuleFrom a module out of any folder.
#pragma once

#include <string>

namespace platform::sys {

// What keeps anything from being started or loaded out of folder, in words: "other users may add
// names to the folder /srv/team/talvo/bin: the members of the group team (by its mode)", or a
// folder on its way that another user owns or others may write in. "" when nothing does; a folder
// that is missing or cannot be opened is left to the start or the load to fail on.
std::string ProgramFolderProblem(const std::string& folder);

// A refusal for a problem of ProgramFolderProblem: "<refused>: <problem>." ("TALVO does not start",
// "<path> is not loaded"), then why that matters and what the user can do about it; product is the
// name the program gives itself ("Talvo", "TALVO"). "" when problem is "".
std::string ProgramFolderRefusal(const std::string& refused, const std::string& problem, const std::string& product);

// Why program, started in folder (empty: this process's working folder, as for the starts), is not
// started (a start of it answers LaunchError::UnsafeFolder): "<program> is not started: <problem>.
// <advice>". "" when it lies elsewhere than in the install's bin or plugins (a program the user's
// choice starts, from wherever it lies), or its folder keeps it from nothing.
std::string StartRefusal(const std::string& program, const std::string& folder = {});

// Why a module at path, in folder, is not loaded: "<path> is not loaded: <problem>. <advice>"; ""
// when folder keeps it from nothing.
std::string LoadRefusal(const std::string& folder, const std::string& path);

}  // namespace platform::sys
