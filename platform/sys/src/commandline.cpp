/*
 * Writes usage help to stderr and checks argument lists by count and leading dash.
 */
#include "platform/sys/commandline.h"

#include <algorithm>
#include <cstdio>

namespace platform::sys {

int SayUsage(std::string_view usage) {
  std::string said = "usage: ";
  // Seven spaces match the width of "usage: ", so later lines align under the first.
  for (const char c : usage) said += c == '\n' ? std::string("\n       ") : std::string(1, c);
  said += '\n';
  std::fputs(said.c_str(), stderr);
  std::fflush(stderr);
  return kUsageExitCode;
}

// A lone "-" or "-5" counts too; an empty argument does not.
bool IsOption(std::string_view argument) { return argument.starts_with('-'); }

bool TakesPlainArguments(const std::vector<std::string>& args, std::size_t least, std::size_t most) {
  return args.size() >= least && args.size() <= most &&
         std::none_of(args.begin(), args.end(), [](const std::string& arg) { return IsOption(arg); });
}

}  // namespace platform::sys
