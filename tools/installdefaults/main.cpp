// installdefaults: the machine-wide defaults of an install, written only where missing so that a
// choice made later survives a new install: the stock render-driver entries and the render library
// "GLibrary" = RU_INSTALL_GRAPHICS (the one driver built here) for users who have not chosen one.
// "installdefaults --make-install-folder FOLDER" makes FOLDER where it is missing as every folder of
// an install is made (only its owner may write in it, platform/sys/installfolders.h) and says whether
// it may take an install (platform::sys::InstallFolderRefusal), judged before anything is made and
// again as made: scripts/talvo.sh asks so before it copies the first file there.
// "installdefaults --make-log-folder FOLDER" makes the folder of the install's log the same way and
// says whether others may add names to it (platform::sys::OthersMayChangeFolder): talvo.sh asks so
// before it writes its log there.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/driverlist.h"
#include "platform/sys/commandline.h"
#include "platform/sys/folderway.h"
#include "platform/sys/installfolders.h"
#include "platform/sys/settings.h"

namespace {

// Says on stderr what could not be done, and why when the settings store told.
int Refuse(const char* what) {
  const platform::sys::SettingsFailure failure = platform::sys::LastSettingsFailure();
  const std::string why = failure.file.empty() ? "" : ": " + platform::sys::SettingsFailureText(failure);
  std::fprintf(stderr, "installdefaults: cannot write %s%s\n", what, why.c_str());
  return 1;
}

// Why the install's log may not be kept in folder, in words for the user; "" when it may.
std::string LogFolderRefusal(const std::string& folder) {
  const std::string problem = platform::sys::OthersMayChangeFolder(folder);
  if (problem.empty()) return "";
  return "The install's log cannot be kept in " + folder + ": " + problem +
         ".\n\nWhoever may add names there could put a link to a file of yours in the log's place, which the "
         "install would then write over. Make the folder yours alone to write in, and install again.";
}

// Makes a folder (what, for the messages) as every folder of an install is made, and judges it by
// refusal, the way to it first: nothing is made on a way others may change, and what was made for a
// folder refused as made is removed again.
int MakeJudgedFolder(const std::string& folder, const char* what, std::string (*refusal)(const std::string&)) {
  const std::string absolute = std::filesystem::absolute(folder).lexically_normal().string();
  std::string refused = refusal(absolute);
  std::vector<std::string> made;
  if (refused.empty()) {
    refused = platform::sys::MakeInstallFolders(absolute, &made)
                  ? refusal(absolute)
                  : "installdefaults: cannot make " + std::string(what) + " " + absolute + ": " + std::strerror(errno);
  }
  if (refused.empty()) return 0;
  for (auto gone = made.rbegin(); gone != made.rend(); ++gone) rmdir(gone->c_str());
  std::fprintf(stderr, "%s\n", refused.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--make-install-folder")
    return MakeJudgedFolder(args[1], "the install folder", platform::sys::InstallFolderRefusal);
  if (args.size() == 2 && args[0] == "--make-log-folder")
    return MakeJudgedFolder(args[1], "the log's folder", LogFolderRefusal);
  if (!args.empty())
    return platform::sys::SayUsage("installdefaults [--make-install-folder FOLDER | --make-log-folder FOLDER]");
  // A store another program holds locked is waited for once, not once for every value.
  if (platform::sys::CheckSettingsStore(platform::sys::SettingsRoot::LocalMachine, platform::sys::SettingsUse::Write) !=
      platform::sys::SettingsStatus::Ok)
    return Refuse("the machine's settings");
  if (!RSSetStockRGXEntries()) return Refuse("the render-driver list");
  char library[RU_MAX_PATH + 1] = "";
  if (!RUGetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", library) &&
      !RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", RU_INSTALL_GRAPHICS))
    return Refuse("the default render library");
  return 0;
}
