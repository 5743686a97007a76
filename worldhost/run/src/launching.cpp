// Launching items and the system command: the program and its arguments from the item's target
// and file type, the size check, stream plug-ins, printing and opening files. Programs start from
// an argument vector through the core library's launcher (never a shell); documents, folders and
// web addresses open with the desktop's default application. Nothing waits for what it started.
#include "worldhost/launch.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "corekit/errors.h"
#include "corekit/filetypes.h"
#include "corekit/shell.h"
#include "corekit/sound.h"
#include "engine.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "envkit/installdirs.h"
#include "platform/sys/folders.h"
#include "platform/sys/process.h"
#include "recordsin.h"
#include "report.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/world.h"

namespace {

constexpr unsigned int kMessageNone = 5;
constexpr unsigned int kCannotStart = 80;  // "The program or document could not be started."
constexpr unsigned int kSizeRefused = 2;
constexpr const char* kSizeRefusal = "Kestrix VIRUS warning. Execution denied.";
constexpr int kTypeNone = 0, kTypeLaunching = 2;
constexpr int kOpenSoundPriority = 120;

using Arguments = std::vector<std::string>;

bool HasEnding(const std::string& name, const char* ending) { return RUFileHasEnding(name.c_str(), ending) != 0; }

// Programs of the old system that start by name there: no such file runs here.
bool IsWindowsProgram(const std::string& name) {
  return HasEnding(name, ".exe") || HasEnding(name, ".com") || HasEnding(name, ".bat");
}

// The user's home for "~" and "~/..." (as the default world names home and documents).
std::string ExpandHome(const char* path) {
  const std::string text = path ? path : "";
  if (text.empty() || text[0] != '~' || (text.size() > 1 && text[1] != '/' && text[1] != '\\')) return text;
  const std::string home = platform::sys::HomeFolder("");
  return home.empty() ? text : home + text.substr(1);
}

// The file type's command line as arguments, the first "%" standing for the target. The line is
// split first, so the target stays one argument whatever blanks or quotes it holds.
Arguments CommandArguments(const char* line, const std::string& target) {
  Arguments args = platform::sys::SplitArguments(line ? line : "");
  for (std::string& arg : args) {
    const size_t at = arg.find('%');
    if (at == std::string::npos) continue;
    arg.replace(at, 1, target);
    break;
  }
  return args;
}

// The system command with the arguments as they stand (null: none).
int RunSysCmd(const char* verb, const std::string& file, const char* folder, const Arguments* args) {
  // A screen saver runs while the user is away: a click replayed from a journey or a statement
  // starts, opens and prints nothing there.
  if (WHState().screensaverMode) {
    WHReport(WH_MSG_UNTRUSTED_COMMAND, kTypeLaunching, file.c_str());
    return 0;
  }
  Arguments none;
  std::string program = file;
  Arguments printArgs;
  if (verb && strcasecmp(verb, "print") == 0) {
    // Printing hands the file to the print spooler when there is one.
    program = platform::sys::FindProgram("lp");
    if (program.empty()) {
      WHReport(WH_MSG_NO_PRINTER, kTypeLaunching, file.c_str());
      return 0;
    }
    printArgs = {"--", file};
    args = &printArgs;
    verb = "open";
  } else if (IsWindowsProgram(file) || HasEnding(file, ".lnk")) {
    WHSetInfoMessage(kCannotStart, file.c_str());
    return 0;
  }
  if (RURunSysCmdArgs(nullptr, verb, program.c_str(), args ? *args : none, folder)) {
    WHSetInfoType(kTypeNone);
    WHSetInfoMessage(kMessageNone);
    return 1;
  }
  int error = RU_NO_ERROR;
  if (RUGetError(&error) && error != RU_NO_ERROR) {
    char comment[RU_MAX_PATH + 1] = "";
    RUGetComment(comment);
    WHSetInfoMessage(static_cast<unsigned int>(error), comment);
  }
  return 0;
}

}  // namespace

int RAPRunSysCmd(const char* verb, const char* file, const char* folder, const char* parameters) {
  const Arguments args = platform::sys::SplitArguments(parameters ? parameters : "");
  return RunSysCmd(verb, file ? file : "", folder, parameters ? &args : nullptr);
}

int CRWorld::WOLaunchItem(CRItem* item) {
  if (!item) return 0;
  WHSetInfoType(kTypeLaunching);
  WHSetInfoMessage(kMessageNone);
  if (item->openSound[0] && WHState().sound) WHState().sound->SORequestSound(item->openSound, kOpenSoundPriority);

  const std::string target = ExpandHome(item->target);
  std::string program = target;
  Arguments args;
  CRFileType* type = nullptr;
  CRFileTypeList* types = WHState().fileTypes;
  if (item->fileType[0] && types && types->FLFindFileType(item->fileType, &type) && type) {
    char executable[FT_TEXT] = "", line[FT_COMMAND] = "";
    const bool hasLine = type->FTGetCommandLine(line) && line[0];
    if (type->FTGetExecutable(executable) && executable[0]) {
      program = executable;
      if (hasLine) args = CommandArguments(line, target);
    } else if (hasLine && IsWindowsProgram(target)) {
      args = CommandArguments(line, target);
    }
  }

  // The size check opens the program by the path it was recorded with.
  if (item->map.vrb && !RAPProgramSizeMatches(program.c_str(), item->map.vrl)) {
    WHSetInfoMessage(kSizeRefused, kSizeRefusal);
    return 0;
  }
  // A stream plug-in is named by its file name only and loads from the install's plug-ins.
  if (HasEnding(program, "_rsi.dll"))
    return RAPPluginCommand(program.c_str(), item->face.rsx, item->face.rsc) ? 1 : 0;
  const std::string folder = ExpandHome(item->workingFolder);
  return RunSysCmd("open", program, folder.c_str(), &args);
}

int CRWorld::WOLaunchSelected() { return m_selectedItem ? WOLaunchItem(m_selectedItem) : 0; }

int CRWorld::WOPrintItem(CRItem* item) {
  if (!item) return 0;
  WHSetInfoType(kTypeLaunching);
  WHSetInfoMessage(kMessageNone);
  return RunSysCmd("print", ExpandHome(item->target), item->workingFolder, nullptr);
}

int CRWorld::WOPrintSelected() { return m_selectedItem ? WOPrintItem(m_selectedItem) : 0; }

int CRWorld::WORunFile(const char* file) {
  WHSetInfoType(kTypeLaunching);
  WHSetInfoMessage(kMessageNone);
  char temp[RU_MAX_PATH + 1] = "";
  const char* folder = RSGetTempDir(temp) ? temp : nullptr;
  return RunSysCmd("open", file ? file : "", folder, nullptr);
}
