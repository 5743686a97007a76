#include "commandline.h"

#include <strings.h>

namespace outlinepad {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.empty() && arg[0] == '-') {
      if (strcasecmp(arg.c_str(), "-p") == 0) {
        line.print = CommandLine::Print::Default;
      } else if (strcasecmp(arg.c_str(), "-pt") == 0) {
        line.print = CommandLine::Print::Named;
        if (i + 1 < args.size()) line.printer = args[++i];
      }
      continue;
    }
    if (line.file.empty()) line.file = arg;
  }
  return line;
}

}  // namespace outlinepad
