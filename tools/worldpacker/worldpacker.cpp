/*
 * Starts the normaliser: it works out which file the command line may preselect, checks that the
 * install is there, and runs the dialog. An argument that does not qualify is dropped without a
 * message and the dialog starts empty. Only a missing home folder keeps the dialog from opening,
 * and the exit code is 0 even then.
 */
#include "worldpacker.h"

#include <filesystem>

#include "common/regularfile.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "packerdialog.h"
#include "packerstrings.h"
#include "platform/sys/paths.h"
#include "platform/ui/seams.h"

namespace worldpacker {

namespace {

// Whether path lies inside folder, comparing whole path elements ("/worlds" holds "/worlds/a.rwq"
// but not "/worldsX/a.rwq"), without case as stored paths compare.
bool InsideFolder(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  // Normalising works on the text alone: /t/worlds/../a.rwq becomes /t/a.rwq and no longer counts
  // as inside /t/worlds.
  const std::string inner = fs::path(platform::sys::NativePath(path)).lexically_normal().string();
  std::string outer = fs::path(platform::sys::NativePath(folder)).lexically_normal().string();
  while (outer.size() > 1 && outer.back() == '/') outer.pop_back();
  const size_t n = outer.size();
  // RUstrNIcmp is used here as true for a match, unlike strncmp. The size test comes first so that
  // inner[n] is a real character; it also means the folder itself is not inside itself.
  return !outer.empty() && inner.size() > n && RUstrNIcmp(inner.c_str(), outer.c_str(), static_cast<int>(n)) &&
         (inner[n] == '/' || outer == "/");
}

}  // namespace

std::string PreselectedFile(const std::vector<std::string>& args) {
  // An overlong argument is ignored, not cut.
  if (args.empty() || args.front().size() > RU_MAX_PATH) return {};
  const std::string& arg = args.front();
  char folder[RU_MAX_PATH + 1] = "";
  if (common::EndsWithNoCase(arg, ".rwq") && RSGetWorldDir(folder) && InsideFolder(arg, folder)) return arg;
  if (common::EndsWithNoCase(arg, ".riq") && RSGetMediaDir(folder) && InsideFolder(arg, folder)) return arg;
  return {};
}

int Run(const std::vector<std::string>& args) {
  RSSetNormalisationVariables();
  const std::string preselected = PreselectedFile(args);
  char home[RU_MAX_PATH + 1] = "";
  if (!RSGetTALVOHome(home)) {
    platform::ui::MessageBox(nullptr, PackerText(kStrNotInstalled), PackerText(kStrStartError));
    return 0;
  }
  PackerDialog dialog(preselected);
  dialog.Run();
  return 0;
}

}  // namespace worldpacker
