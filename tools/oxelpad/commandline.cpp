#include "commandline.h"

#include <strings.h>

namespace oxelpad {

std::optional<std::string> StatementFileFromArgs(const std::vector<std::string>& args) {
  if (args.size() < 2 || strcasecmp(args[0].c_str(), "-x") != 0) return std::nullopt;
  const std::string& name = args[1];
  // "/" begins every absolute path here; only an option-like name is refused.
  if (name.empty() || name[0] == '-') return std::nullopt;
  return name;
}

}  // namespace oxelpad
