// One browse of a wizard's page: the file browser with its title and filters, starting on the
// current file or else in a folder of the install (for a new file, the user's documents folder).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/seams.h"

class CRFileNameList;
class QWidget;

namespace common {

// A folder of the install, such as RSGetMediaDir; 0 when it cannot be found.
using FolderGetter = int (*)(char* out);

// The chosen path, or nothing when the user cancelled. The files listed in temporary (the
// program's files deleted when it ends; may be null) are deleted first: only the shortcut of the
// last browse lives until the program ends. newFile lets the user name a file that does not
// exist yet; without a current file it starts in the user's documents folder, not in folder.
std::optional<std::string> BrowseFile(QWidget* parent, const std::string& title,
                                      std::vector<platform::ui::FileFilter> filters,
                                      const std::string& current, FolderGetter folder,
                                      CRFileNameList* temporary, bool newFile = false);

}  // namespace common
