/*
 * Turns the argument words into a PrefsCommand. ParseCommand checks the number and shape of the
 * words, then their length, and only then has ParseWindowWord read the first, so a refused line
 * leaves the command at its defaults.
 */
#include "commandline.h"

#include <algorithm>
#include <cctype>

#include "platform/sys/commandline.h"

namespace nimbrelprefs {

uint32_t ParseWindowWord(const std::string& word) {
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  const unsigned base = hex ? 16 : 10;
  uint64_t value = 0;
  for (size_t i = hex ? 2 : 0; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    unsigned digit = 0;
    if (std::isdigit(c)) digit = c - '0';
    else if (hex && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
    else break;
    value = value * base + digit;
    // Checked after each digit, so value never outgrows its 64 bits: 4294967295 is kept,
    // 4294967296 gives 0.
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(value);
}

CommandRead ParseCommand(const std::vector<std::string>& args, PrefsCommand* command) {
  *command = {};
  const std::string parent = args.empty() ? "" : args[0];
  // An empty PARENT passes, so a SAVER can be named without an owner window.
  const bool parentTaken = parent.empty() || std::isdigit(static_cast<unsigned char>(parent[0]));
  if (args.size() > 2 || !parentTaken || (args.size() == 2 && platform::sys::IsOption(args[1])))
    return CommandRead::NotTaken;
  for (const std::string& arg : args)
    if (arg.size() > kMaxWord) return CommandRead::TooLong;
  if (!parent.empty()) command->parent = ParseWindowWord(parent);
  if (args.size() == 2) command->saverName = args[1];
  return CommandRead::Taken;
}

}  // namespace nimbrelprefs
