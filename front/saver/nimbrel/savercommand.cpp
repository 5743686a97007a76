/*
 * Turns the program's arguments into one SaverCommand. The --saver pairs are taken out first,
 * wherever they stand, and what remains is read by position: the first word picks the run and a
 * window id may follow. The steps share an index of the next unread word, and a word left over at
 * the end makes the command invalid.
 */
#include "savercommand.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace {

const char* SkipLead(const char* text) {
  while (*text == ' ' || *text == '-' || *text == '/' || *text == ':') ++text;
  return text;
}

// An id after a letter: the rest of its argument (after ' ' or ':'), else the next argument.
bool IdAfter(const char* rest, const std::vector<std::string>& args, size_t* next, uint32_t* id) {
  while (*rest == ' ' || *rest == ':') ++rest;
  // Text in the same argument is final: if it is no id, the next argument is not tried, so "-pfoo
  // 5" fails.
  if (*rest) return ParseWindowId(rest, id);
  if (*next < args.size() && ParseWindowId(args[*next], id)) {
    ++*next;
    return true;
  }
  return false;
}

}  // namespace

bool ParseWindowId(const std::string& text, uint32_t* id) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  // "0x1A" is read from its third character in base 16 and gives 26; a bare "0x" stays decimal and
  // fails at the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno || *end || value == 0 || value > 0xFFFFFFFFull) return false;
  *id = static_cast<uint32_t>(value);
  return true;
}

std::string SaverNameOf(const std::string& program) {
  std::string name = program.substr(program.find_last_of('/') == std::string::npos ? 0 : program.find_last_of('/') + 1);
  for (char& c : name)
    if (c == ' ') c = '-';
  // A name that is just ".scr" is kept, as it would end up empty; "/opt/My Saver.SCR" gives
  // "My-Saver".
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".scr") == 0) name.resize(name.size() - 4);
  return name;
}

SaverCommand ParseSaverCommand(const std::vector<std::string>& argv) {
  SaverCommand command;
  std::vector<std::string> args;
  bool named = false;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] != "--saver") {
      args.push_back(argv[i]);
    } else if (i + 1 < argv.size()) {
      // The next word is the name whatever it looks like, and a later --saver replaces an earlier
      // one.
      command.saverName = argv[++i];
      named = true;
    } else {
      command.run = SaverRun::Invalid;  // no name after it
      return command;
    }
  }
  if (!named) command.saverName = SaverNameOf(argv.empty() ? std::string() : argv[0]);
  if (args.empty()) return command;  // configure without a window

  size_t next = 1;
  const std::string& first = args[0];
  auto needsId = [&](SaverRun run, const char* rest, bool optional) {
    command.run = run;
    uint32_t id = 0;
    const bool given = IdAfter(rest, args, &next, &id);
    if (given) {
      command.window = id;
      command.hasWindow = true;
    } else if (!optional) {
      // With an optional id, "-c" alone is fine, but in "-c foo" the word stays unread and the
      // last check refuses it.
      command.run = SaverRun::Invalid;
    }
  };
  const auto isWindowId = [](const std::string& arg) { return arg == "--window-id" || arg == "-window-id"; };
  // Whole words are compared before single letters: "--window-id 5" read by its letter w would be
  // a window of its own with a word too many.
  if (first == "--root" || first == "-root") {
    command.run = SaverRun::Root;
    // xscreensaver's settings preview the hack's command as the daemon runs it, with the preview's
    // window added: that window is the one to draw in.
    if (next < args.size() && isWindowId(args[next])) {
      ++next;
      needsId(SaverRun::Preview, "", false);
    }
  } else if (isWindowId(first)) {
    needsId(SaverRun::Preview, "", false);
  } else if (first == "--window" || first == "-window") {
    command.run = SaverRun::Windowed;
  } else if (first == "--configure") {
    command.run = SaverRun::Configure;
  } else {
    const char* letter = SkipLead(first.c_str());
    switch (std::tolower(static_cast<unsigned char>(*letter))) {
      case 'c': needsId(SaverRun::Configure, letter + 1, true); break;
      case 'a': needsId(SaverRun::Password, letter + 1, true); break;
      case 'p': case 'l': needsId(SaverRun::Preview, letter + 1, false); break;
      case 's': command.run = SaverRun::FullScreen; break;
      case 'w': command.run = SaverRun::Windowed; break;
      default: command.run = SaverRun::Invalid; break;
    }
  }
  if (next < args.size()) command.run = SaverRun::Invalid;  // a word the switch does not take
  return command;
}
