// The settings program's command line: nimbrelprefs [PARENT [SAVER]]. PARENT is the X11 window the
// sheet belongs to, in decimal or 0x-hex (xscreensaver and the saver hand over either); SAVER names
// the saver whose settings are edited. Further words are not looked at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrelprefs {

inline constexpr size_t kMaxWord = 260;  // what the setup's path and name buffers hold

struct PrefsCommand {
  uint32_t parent = 0;     // 0: no owner window
  std::string saverName;   // "": the default saver
};

// The window id of a word: its leading decimal digits, or its leading hex digits after "0x" (any
// case); 0 when there are none or the value does not fit 32 bits.
uint32_t ParseWindowWord(const std::string& word);

// False when a word is longer than kMaxWord characters (it would be cut into another name).
bool ParseCommand(const std::vector<std::string>& args, PrefsCommand* command);

}  // namespace nimbrelprefs
