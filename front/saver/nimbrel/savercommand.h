// The saver's command line. xscreensaver's forms come first (--root or -root: the daemon's window
// or the root window; --window-id ID: a preview in that window, also after --root, as the daemon's
// settings preview a hack; --window; --configure; --saver NAME anywhere), then the old
// single-letter switches, which stay as aliases: the characters ' ', '-', '/' and ':' before the
// first argument's letter are skipped, the letter decides in either case and the rest of the word
// does not count; an id follows the letter in the same argument or as the next one, in decimal or
// as 0x-hex. Any other word, or one more than the switch takes, makes the command Invalid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SaverRun {
  Configure,   // none, C, --configure: the settings program, waited for
  Password,    // A: the desktop's own locker does that here
  Preview,     // P, L, --window-id: inside the given window, as [PRE] says
  FullScreen,  // S: a window of our own over the screen; input ends it
  Windowed,    // W, --window: a window of our own, half the screen
  Root,        // --root: $XSCREENSAVER_WINDOW, else the root window; the daemon owns input
  Invalid,    // a command line the saver does not take
};

struct SaverCommand {
  SaverRun run = SaverRun::Configure;
  uint32_t window = 0;     // the window id given (0: none)
  bool hasWindow = false;
  std::string saverName;  // --saver NAME, else from the program's name
};

// argv[0] is the program as started.
SaverCommand ParseSaverCommand(const std::vector<std::string>& argv);

// The saver's name from the program's name as started (not resolved through links): its file
// name, every blank made '-', a ".scr" ending (any case) dropped.
std::string SaverNameOf(const std::string& program);

// A window id in decimal or 0x-hex; false for anything else, 0 or a value over 32 bits.
bool ParseWindowId(const std::string& text, uint32_t* id);
