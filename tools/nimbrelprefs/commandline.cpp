#include "commandline.h"

#include <algorithm>
#include <cctype>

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
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(value);
}

bool ParseCommand(const std::vector<std::string>& args, PrefsCommand* command) {
  *command = {};
  const size_t used = std::min<size_t>(args.size(), 2);
  for (size_t i = 0; i < used; ++i)
    if (args[i].size() > kMaxWord) return false;
  if (used >= 1 && !args[0].empty()) command->parent = ParseWindowWord(args[0]);
  if (used >= 2) command->saverName = args[1];
  return true;
}

}  // namespace nimbrelprefs
