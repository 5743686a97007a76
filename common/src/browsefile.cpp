#include "common/browsefile.h"

#include "corekit/filelists.h"
#include "corekit/limits.h"
#include "platform/sys/desktop.h"

namespace common {

std::optional<std::string> BrowseFile(QWidget* parent, const std::string& title,
                                      std::vector<platform::ui::FileFilter> filters,
                                      const std::string& current, FolderGetter folder,
                                      CRFileNameList* temporary, bool newFile) {
  platform::ui::FileRequest request;
  if (newFile) request.mode = platform::ui::FileRequest::Mode::Save;
  request.title = title;
  request.filters = std::move(filters);
  request.mustExist = !newFile;
  request.initial = current;
  if (request.initial.empty() && newFile) {
    // A new file is the user's: it starts in their documents folder, not in the install, which
    // users cannot write.
    request.initial = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents);
  } else if (request.initial.empty() && folder) {
    char dir[RU_MAX_PATH + 1] = "";
    if (folder(dir)) request.initial = dir;
  }
  if (temporary) temporary->FNDeleteAllListedFiles();
  return platform::ui::ChooseFile(parent, request);
}

}  // namespace common
