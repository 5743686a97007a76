#include "startdata.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"
#include "envkit/driverlist.h"
#include "envkit/inputbindings.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/sys/paths.h"
#include "startmessages.h"
#include "talvoversion.h"
#include "worldhost/modes.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemplateBitmap = "template_bitmap_file.bmp";
constexpr unsigned int kBuildNumber = TALVO_BUILD_NUMBER;
constexpr unsigned int kMainTimer = 50;
constexpr unsigned int kTravelDistance = 25;
constexpr int kImageResolution = 256;
constexpr int kSkyResolution = 512;
constexpr int kMouseNavigates = 2, kMouseStill = 1;  // the mouse bindings' two values

bool Readable(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(platform::sys::NativePath(path), error) &&
         RUIsFileReadable(path.c_str());
}

// The disc's world: by its name at the disc's root, else beside the project (a presentation kept
// in a folder of its own, such as the install's demo), else where the project says it is.
bool FindWorld(const RMUProject& project, const std::string& projectFile, const std::string& menuBase,
               std::string* world) {
  char last[RU_MAX_PATH + 1] = "";
  if (RUGetLastPathElement(last, project.worldPath.c_str())) {
    const size_t slash = projectFile.find_last_of('/');
    const std::string besideProject = (slash == std::string::npos ? "" : projectFile.substr(0, slash + 1)) + last;
    for (const std::string& candidate : {menuBase + last, besideProject}) {
      if (Readable(candidate)) {
        *world = candidate;
        return true;
      }
    }
  }
  *world = project.worldPath;
  if (Readable(*world)) return true;
  LVShowUnreadableWorld(*world);
  return false;
}

// The player's install folder (its temp folder private to the user) in place of one on the disc.
bool MakeFolders() {
  const std::string home = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Presentation);
  if (home.empty() || home.size() + 6 > RU_MAX_PATH) return false;
  const std::string temp = home + "/temp";
  mkdir(temp.c_str(), 0700);
  struct stat st;
  if (lstat(temp.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 0777) != 0700 && chmod(temp.c_str(), 0700) != 0) return false;
  return RSSetTALVOHome((home + "/").c_str()) && RUSetMenuTempDir(temp.c_str());
}

// The disc's template bitmap into the temp folder, unless one is there already.
void CopyTemplateBitmap(const std::string& menuBase) {
  char temp[RU_MAX_PATH + 1];
  if (!RUGetMenuTempDir(temp)) return;
  const fs::path from = menuBase + kTemplateBitmap;
  std::error_code error;
  if (fs::is_regular_file(from, error)) fs::copy_file(from, fs::path(temp) / kTemplateBitmap, fs::copy_options::skip_existing, error);
}

void WriteSettings(const RMUProject& project) {
  RSSetStockRGXEntries();
  RUSetRegGraphics(LVGraphicsLibrary(project.graphicsLibrary).c_str());
  RUSetRegBuildNumber(kBuildNumber);
  RUSetRegDisableDisplayChange(1);
  int resolution = 0;
  if (!RUGetRegResolution(&resolution)) RUSetRegResolution(0);
  unsigned int value = 0;
  if (!RUGetRegMainTimer(&value)) RUSetRegMainTimer(kMainTimer);
  if (!RUGetRegTravelDistance(&value)) RUSetRegTravelDistance(kTravelDistance);
  // The mouse as the project wants it, until the user's own mouse settings exist.
  int configured = 0;
  if (!RSGetMouseConfigCmd("", &configured)) {
    RSSetMouseConfigCmd("KeyMseDrag", project.dragMouse ? kMouseNavigates : kMouseStill);
    if (project.simpleMouse) RSSetMouseConfigCmd("KeyMseNormal", kMouseNavigates);
  }
}

// The user's saved world replaces the disc's only when saving is allowed and this project saved
// it; otherwise the disc's world becomes the one to come back to.
void ChooseWorld(const RMUProject& project, std::string* world) {
  char saved[RU_MAX_PATH + 1] = "";
  char owner[RU_MAX_PATH + 1] = "";
  const bool ours = RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, kLVDesktopProjectValue, owner) &&
                    project.worldName == owner;
  if (project.allowSave && ours && RSGetUserDesktop(saved) && Readable(saved)) {
    *world = saved;
    return;
  }
  RSSetUserDesktop(world->c_str());
  RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, kLVDesktopProjectValue, project.worldName.c_str());
}

}  // namespace

std::string LVGraphicsLibrary(const std::string& named) {
  char file[RU_MAX_PATH + 1];
  return !named.empty() && RSFindRGXEntry(named.c_str(), file) ? named : "OpenGL";
}

bool LVStartData(const RMUProject& project, const std::string& projectFile, const std::string& menuBase,
                 int renderWidth, int renderHeight, std::string* world) {
  if (!FindWorld(project, projectFile, menuBase, world) || !MakeFolders()) return false;
  CopyTemplateBitmap(menuBase);
  WriteSettings(project);
  ChooseWorld(project, world);
  RAPSetResolution(kImageResolution, kSkyResolution, renderWidth, renderHeight);
  return true;
}
