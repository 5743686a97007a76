#include "deskprefs.h"

#include "common/menubase.h"
#include "corekit/filelists.h"
#include "envkit/shortcuts.h"
#include "record.h"
#include "sheet.h"

namespace deskprefs {

const char* const kProgramName = "Talvo Setup";
const char* const kNotStoredText = "Not all of your settings could be stored.";

RunMode ModeOf(const std::string& word) {
  if (word == "SetupWizard") return {Mode::Wizard, false, "Talvo Setup Wizard"};
  if (word == "SetupReboot") return {Mode::Reboot, false, kProgramName};
  if (word == "SetupPropNoRun") return {Mode::SheetWithoutRun, false, kProgramName};
  return {Mode::Sheet, word == "lumbrixview", kProgramName};
}

std::string ModeWord(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg.empty() || arg.front() != '-') return arg;
  return {};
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
  EnvkitInitialise();
  CRFileNameList& temporary = TemporaryFiles();
  temporary.FNInitialise();
  if (!temporary.FNPrepare()) {
    EnvkitTerminate();
    return 1;
  }
  const RunMode mode = ModeOf(ModeWord(args));
  // The player's settings and folders are those of the install the program runs from.
  if (mode.menuBase) common::SetMenuBaseFromProgram();
  ResetRecord();
  State() = RunState{};
  {
    CRSWizard sheet(mode);
    sheet.Run();
  }
  temporary.FNDeleteAllListedFiles();
  EnvkitTerminate();
  return 0;
}

}  // namespace deskprefs
