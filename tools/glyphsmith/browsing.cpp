#include "browsing.h"

#include <QFileInfo>
#include <map>

#include "corekit/filelists.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "platform/sys/desktopentry.h"
#include "wizard.h"

namespace glyphsmith {

std::optional<std::string> BrowseFile(QWidget* parent, const std::string& title,
                                      std::vector<platform::ui::FileFilter> filters,
                                      const std::string& current, FolderGetter folder) {
  platform::ui::FileRequest request;
  request.title = title;
  request.filters = std::move(filters);
  request.mustExist = true;
  request.initial = current;
  if (request.initial.empty() && folder) {
    char dir[RU_MAX_PATH + 1] = "";
    if (folder(dir)) request.initial = dir;
  }
  // Only the shortcut of the last browse lives until the program ends.
  if (CRFileNameList* temporary = Glyph().temporary) temporary->FNDeleteAllListedFiles();
  return platform::ui::ChooseFile(parent, request);
}

std::string FolderOf(const std::string& path) {
  if (path.size() > RU_MAX_PATH) return {};
  char folder[RU_MAX_PATH + 1] = "";
  if (!RUGetPathFromFile(folder, path.c_str())) return {};
  return folder;
}

std::string TitleOfTarget(const std::string& path) {
  if (RUFileHasEnding(path.c_str(), ".desktop")) {
    std::map<std::string, std::string> keys;
    if (platform::sys::ReadDesktopEntry(path, &keys)) {
      auto name = keys.find("Name");
      if (name != keys.end() && !name->second.empty()) return name->second;
    }
  }
  return QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
}

}  // namespace glyphsmith
