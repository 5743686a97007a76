// The installer front program setuplaunch: run from the installer's folder (the kit), it checks the
// archive against its check file, covers the screen with a background window carrying the
// installation's title, and drives the installation through the wizard library's steps: the
// install wizard, the unpacking into the chosen folder, the settings step, the confirmation wizard
// and the start of the set-up program. Every step writes a line into the action log.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace setup {

class ActionLog;

constexpr const char* kDefaultArchive = "setuplaunch.eia";

// The unpacking step: the checked archive, still open, into target; false on failure or Cancel.
using UnpackStep = std::function<bool(FILE* archive, const std::string& target)>;

struct LaunchOptions {
  std::string kitFolder;          // the installer's folder, ending in '/'
  std::vector<std::string> args;  // the command line after the program name
  UnpackStep unpack;              // empty: the unpacking with its progress dialog
};

// The folder setuplaunch lies in, ending in '/'.
std::string ProgramFolder();

// The archive named by the command line (its first argument), else setuplaunch.eia of the kit.
std::string ArchiveName(const LaunchOptions& options);

// The whole run, once the application object exists: start-up lines, configuration, background
// window, the installation, and the closing box. Returns the program's exit code.
int RunSetupLaunch(const LaunchOptions& options, ActionLog& log);

// The installation's states from the install wizard on, over an archive that passed its check.
void RunInstallStates(const std::string& installName, FILE* archive, ActionLog& log, const UnpackStep& unpack);

}  // namespace setup
