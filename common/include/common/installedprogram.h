// Starting one of the install's own programs from its "bin" (the stencil editor, the statement
// editor, the controls program) by name, with an argument vector: each argument reaches the
// program as it stands (blanks, quotes, nothing), never through a shell, and nobody waits for it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ids.h"

class QWidget;

namespace common {

enum class ProgramStart {
  Started,
  NoInstall,  // the install's "bin" cannot be found
  Missing,    // no readable program of that name in it
  Refused,    // others may add names to its folder: the user has been told so, and what to do
  Failed,     // it is there but did not start
};

// Starts bin/<name> with args, its working folder the bin folder, through the dialog layer's
// launcher.
ProgramStart StartInstalledProgram(const std::string& name, const std::vector<std::string>& args);

// The caption and the icon of the box that says a program's folder kept it from starting, in every
// program that starts the install's programs.
inline constexpr char kStartRefusalCaption[] = "Unsafe program folder";
inline constexpr unsigned kStartRefusalStyle = platform::ui::MB_OK | platform::ui::MB_ICONSTOP;

// After a start of program (in folder, as it was started) that failed: when its folder was why
// (platform/sys/programfolders.h), says so in a box over parent (null: the default owner), which
// folder and what to do about it, and returns true.
bool TellStartRefusal(QWidget* parent, const std::string& program, const std::string& folder = {});

}  // namespace common
