/*
 * Starts installed programs for the pages, and finds the folders and checks the files that the
 * set-up works with. Failures come back as plain results: StartFromBin shows a box and returns
 * false, and the folder functions return an empty string.
 */
#include "programs.h"

#include "common/installedprogram.h"
#include "common/regularfile.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/sys/settings.h"
#include "platform/ui/seams.h"

namespace deskprefs {

const char* const kMissingProgramText = "The Talvo program is missing.  Please re-install.";

namespace {

// A path comes back with a slash at its end, so "/opt/x" becomes "/opt/x/" and a file name can be
// appended directly. Callers must test for the empty result first, or the name alone would be a
// relative path.
std::string Folder(int (*get)(char*)) {
  char folder[RU_MAX_PATH + 1];
  if (!get(folder) || !folder[0]) return {};
  std::string text = folder;
  if (text.back() != '/') text += '/';
  return text;
}

}  // namespace

std::string NoSettingsText() {
  return "Cannot find Talvo's install folder in the settings store\n" +
         platform::sys::SettingsFile(platform::sys::SettingsRoot::LocalMachine) + "\nPlease re-install.";
}

bool StartFromBin(QWidget* parent, const std::string& name, const std::string& caption,
                  const std::string& missingText) {
  switch (common::StartInstalledProgram(name, {})) {
    case common::ProgramStart::Started: return true;
    case common::ProgramStart::Refused: return false;  // told why
    case common::ProgramStart::NoInstall:
      platform::ui::MessageBox(parent, NoSettingsText(), caption);
      return false;
    case common::ProgramStart::Missing:
    case common::ProgramStart::Failed:
      platform::ui::MessageBox(parent, missingText, caption);
      return false;
  }
  return false;
}

std::string InstallFolder() { return Folder(RSGetTALVOHome); }
std::string TempFolder() { return Folder(RSGetTempDir); }

bool IsReadableFile(const std::string& path) {
  // The file type is checked first, so a folder is turned down without the read test.
  return common::IsRegularFile(path.c_str()) && RUIsFileReadable(path.c_str());
}

}  // namespace deskprefs
