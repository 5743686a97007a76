// Starting one of the install's own programs from its "bin" (the stencil editor, the statement
// editor, the controls program) by name, with an argument vector: each argument reaches the
// program as it stands (blanks, quotes, nothing), never through a shell, and nobody waits for it.
#pragma once

#include <string>
#include <vector>

namespace common {

enum class ProgramStart {
  Started,
  NoInstall,  // the install's "bin" cannot be found
  Missing,    // no readable program of that name in it
  Failed,     // it is there but did not start
};

// Starts bin/<name> with args, its working folder the bin folder, through the dialog layer's
// launcher.
ProgramStart StartInstalledProgram(const std::string& name, const std::vector<std::string>& args);

}  // namespace common
