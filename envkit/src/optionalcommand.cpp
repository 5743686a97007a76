/*
 * Picks the first command whose program can be found and returns its arguments with that program's
 * path in front, or an empty list. A readable key replaces the stock list wholly, even when it
 * holds no values.
 */
#include "envkit/optionalcommand.h"

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "platform/sys/process.h"

std::vector<std::string> RSFindOptionalCommand(const char* key, std::span<const char* const> stock) {
  std::vector<std::string> commands;
  if (key && RUIsRegKeyReadable(HKEY_CURRENT_USER, key)) {
    char value[RU_MAX_PATH + 1];
    // Numbering stops at the first gap: with values 1, 2 and 4 set, 4 is not read.
    for (int n = 1; RUGetRegText(HKEY_CURRENT_USER, key, std::to_string(n).c_str(), value); ++n)
      commands.emplace_back(value);
  } else {
    commands.assign(stock.begin(), stock.end());
  }
  for (const std::string& command : commands) {
    std::vector<std::string> args = platform::sys::SplitArguments(command);
    if (args.empty()) continue;
    std::string program = platform::sys::FindProgram(args.front());
    if (program.empty()) continue;
    args.front() = std::move(program);
    return args;
  }
  return {};
}
