// deskprefs: "Talvo Setup". The installer starts it with "SetupWizard" (or "SetupReboot") to finish
// the first set-up in a three-page wizard; the menu link and the desktop start it with no word,
// "SetupProperty" or "SetupPropNoRun" as the settings sheet, the presentation player with
// "lumbrixview" for the player's own settings. The one argument, when there is one, is the word.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CRFileNameList;

namespace deskprefs {

enum class Mode { Sheet = 0, Wizard = 1, SheetWithoutRun = 2, Reboot = 3 };

struct RunMode {
  Mode mode = Mode::Sheet;
  bool menuBase = false;  // the presentation player's settings
  std::string title;
};

// The mode of a command word (compared exactly).
RunMode ModeOf(const std::string& word);
// The word of a command line (the program's arguments after its name): "" for none; nothing for a
// command line the program does not take (a word or option it does not know, a second word).
std::optional<std::string> ModeWord(const std::vector<std::string>& args);

// What one run keeps: whether the first-run steps and the recording of the user's keys have run,
// and the temporary files to delete at the end.
struct RunState {
  bool firstRunDone = false;
  bool keysRecorded = false;
};
RunState& State();
CRFileNameList& TemporaryFiles();

// The caption of the program's message boxes.
extern const char* const kProgramName;
// What a box says when the user's choices could not all be stored, before the store and why.
extern const char* const kNotStoredText;

// Runs the program; the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace deskprefs
