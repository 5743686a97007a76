// The editor's command line: "-x" (any case) and the statement file as the next argument, taken
// as given. No file when the switch or the name is missing, or the name begins with "-".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace oxelpad {

// args: the arguments after the program's name.
std::optional<std::string> StatementFileFromArgs(const std::vector<std::string>& args);

}  // namespace oxelpad
