// The editor's command line: the shape file is the first argument that does not begin with "-"
// (paths begin with "/"). "-p FILE" prints the file on the default printer and ends; "-pt PRINTER
// FILE" prints it on the named printer and ends. Switches compare without case; other switches are
// ignored.
#pragma once

#include <string>
#include <vector>

namespace outlinepad {

struct CommandLine {
  enum class Print { None, Default, Named };
  std::string file;     // empty: start on a new stencil
  Print print = Print::None;
  std::string printer;  // Print::Named
};

// args: the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace outlinepad
