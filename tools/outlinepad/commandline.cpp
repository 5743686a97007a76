/*
 * Reads the arguments in one pass into a CommandLine and gives nothing as soon as one does not
 * fit.
 */
#include "commandline.h"

#include <strings.h>

#include "platform/sys/commandline.h"

namespace outlinepad {

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool haveFile = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool print = strcasecmp(arg.c_str(), "-p") == 0, named = strcasecmp(arg.c_str(), "-pt") == 0;
    if (print || named) {
      // A second print switch is refused, as is "-pt" in last place, which also keeps the ++i
      // below within args.
      if (line.print != CommandLine::Print::None || (named && i + 1 == args.size())) return std::nullopt;
      line.print = print ? CommandLine::Print::Default : CommandLine::Print::Named;
      // The printer is taken unchecked, so its name may begin with "-".
      if (named) line.printer = args[++i];
    } else if (platform::sys::IsOption(arg) || haveFile) {
      return std::nullopt;
    } else {
      line.file = arg;
      haveFile = true;
    }
  }
  if (line.print != CommandLine::Print::None && !haveFile) return std::nullopt;
  return line;
}

}  // namespace outlinepad
