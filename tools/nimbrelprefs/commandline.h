// The settings program's command line: nimbrelprefs [PARENT [SAVER]]. PARENT is the X11 window the
// sheet belongs to, in decimal or 0x-hex (xscreensaver and the saver hand over either); SAVER names
// the saver whose settings are edited. A further word, a PARENT that begins with no digit or an
// option is no command line of the program's.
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

enum class CommandRead {
  Taken,
  TooLong,   // a word is longer than kMaxWord characters (it would be cut into another name)
  NotTaken,  // the program's usage says how it is started
};
CommandRead ParseCommand(const std::vector<std::string>& args, PrefsCommand* command);

// How the program is started, for a command line it does not take.
inline constexpr char kUsage[] = "nimbrelprefs [PARENT-WINDOW [SAVER-NAME]]";

}  // namespace nimbrelprefs
