/*
 * Wraps the shared file browser and the fixed-buffer path helpers for this program, tying each
 * browse to the process's temporary-file list and giving paths and titles back as strings.
 */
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
  return common::BrowseFile(parent, title, std::move(filters), current, folder, Glyph().temporary);
}

std::string FolderOf(const std::string& path) {
  // Tested before the call because the folder is written into a buffer of RU_MAX_PATH + 1
  // characters.
  if (path.size() > RU_MAX_PATH) return {};
  char folder[RU_MAX_PATH + 1] = "";
  if (!RUGetPathFromFile(folder, path.c_str())) return {};
  return folder;
}

std::string TitleOfTarget(const std::string& path) {
  if (RUFileHasEnding(path.c_str(), ".desktop")) {
    std::map<std::string, std::string> keys;
    if (platform::sys::ReadDesktopEntry(path, &keys)) {
      // A missing or empty Name falls through to the file name, as does an unreadable entry.
      auto name = keys.find("Name");
      if (name != keys.end() && !name->second.empty()) return name->second;
    }
  }
  // Only the last ending is taken off: "tool.v2.desktop" gives "tool.v2".
  return QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
}

}  // namespace glyphsmith
