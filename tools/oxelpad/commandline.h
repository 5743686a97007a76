// The editor's command line: nothing (the editor on no file), "-x" (any case) and the statement
// file as the next argument, taken as given, or "lumbrixview", as the engine starts its programs
// for the presentation player. A name that is empty or begins with "-" starts the editor without a
// file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace oxelpad {

// args: the arguments after the program's name. Whether the editor takes them.
bool TakesCommandLine(const std::vector<std::string>& args);

// The statement file of a command line the editor takes; nothing when it names none.
std::optional<std::string> StatementFileFromArgs(const std::vector<std::string>& args);

// How the editor is started, for a command line it does not take.
inline constexpr char kUsage[] = "oxelpad [-x FILE | lumbrixview]";

}  // namespace oxelpad
