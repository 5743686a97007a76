/*
 * Turns the command word into a mode, shows the window for that mode and cleans up behind it. Run
 * refuses a bad command line before it sets anything up, then empties the settings record and the
 * run state, and hands control to the sheet until its Run returns. State and TemporaryFiles each
 * give out one object that lives as long as the program.
 */
#include "deskprefs.h"

#include <algorithm>
#include <iterator>

#include "common/menubase.h"
#include "corekit/filelists.h"
#include "envkit/shortcuts.h"
#include "platform/sys/commandline.h"
#include "record.h"
#include "sheet.h"

namespace deskprefs {

const char* const kProgramName = "Talvo Setup";
const char* const kNotStoredText = "Not all of your settings could be stored.";

namespace {

constexpr const char* kWords[] = {"SetupWizard", "SetupReboot", "SetupProperty", "SetupPropNoRun", "lumbrixview"};
constexpr char kUsage[] = "deskprefs [SetupWizard | SetupReboot | SetupProperty | SetupPropNoRun | lumbrixview]";

}  // namespace

// A word without a line of its own, such as "" or "SetupProperty", gets the plain sheet, so a word
// added to kWords alone would open that too.
RunMode ModeOf(const std::string& word) {
  if (word == "SetupWizard") return {Mode::Wizard, false, "Talvo Setup Wizard"};
  if (word == "SetupReboot") return {Mode::Reboot, false, kProgramName};
  if (word == "SetupPropNoRun") return {Mode::SheetWithoutRun, false, kProgramName};
  return {Mode::Sheet, word == "lumbrixview", kProgramName};
}

std::optional<std::string> ModeWord(const std::vector<std::string>& args) {
  if (args.empty()) return std::string();
  if (args.size() > 1 || std::ranges::find(kWords, args.front()) == std::end(kWords)) return std::nullopt;
  return args.front();
}

RunState& State() {
  static RunState state;
  return state;
}

CRFileNameList& TemporaryFiles() {
  static CRFileNameList files;
  return files;
}

int Run(const std::vector<std::string>& args) {
  const std::optional<std::string> word = ModeWord(args);
  if (!word) return platform::sys::SayUsage(kUsage);
  EnvkitInitialise();
  CRFileNameList& temporary = TemporaryFiles();
  temporary.FNInitialise();
  if (!temporary.FNPrepare()) {
    EnvkitTerminate();
    return 1;
  }
  const RunMode mode = ModeOf(*word);
  // The player's settings and folders are those of the install the program runs from.
  if (mode.menuBase) common::SetMenuBaseFromProgram();
  ResetRecord();
  State() = RunState{};
  {
    // The inner block destroys the sheet before the temporary files are deleted and Envkit is
    // ended.
    CRSWizard sheet(mode);
    sheet.Run();
  }
  temporary.FNDeleteAllListedFiles();
  EnvkitTerminate();
  return 0;
}

}  // namespace deskprefs
