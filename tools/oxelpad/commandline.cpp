/*
 * Sorts an argument list by its length first and then by its first argument, and picks out the
 * file name when one is given.
 */
#include "commandline.h"

#include <strings.h>

namespace oxelpad {

namespace {

bool IsFileSwitch(const std::string& arg) { return strcasecmp(arg.c_str(), "-x") == 0; }

}  // namespace

bool TakesCommandLine(const std::vector<std::string>& args) {
  switch (args.size()) {
    case 0: return true;
    case 1: return args[0] == "lumbrixview";
    case 2: return IsFileSwitch(args[0]);
    default: return false;
  }
}

std::optional<std::string> StatementFileFromArgs(const std::vector<std::string>& args) {
  // The count is tested before args[0] is read, so a list of any length may be passed.
  if (args.size() < 2 || !IsFileSwitch(args[0])) return std::nullopt;
  const std::string& name = args[1];
  // "/" begins every absolute path here; only an option-like name is refused.
  if (name.empty() || name[0] == '-') return std::nullopt;
  return name;
}

}  // namespace oxelpad
