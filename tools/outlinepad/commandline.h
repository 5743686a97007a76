// The editor's command line: the shape file to open, or none (a new stencil); "-p FILE" prints the
// file on the default printer and ends; "-pt PRINTER FILE" prints it on the named printer and ends.
// Switches compare without case. A file whose name begins with "-" is given as "./-name".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace outlinepad {

struct CommandLine {
  enum class Print { None, Default, Named };
  std::string file;     // empty: start on a new stencil
  Print print = Print::None;
  std::string printer;  // Print::Named
};

// args: the arguments after the program's name. Nothing for a command line the editor does not
// take: another switch, a second file, a print switch without its printer or file.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

// How the editor is started, for a command line it does not take.
inline constexpr char kUsage[] = "outlinepad [FILE | -p FILE | -pt PRINTER FILE]";

}  // namespace outlinepad
