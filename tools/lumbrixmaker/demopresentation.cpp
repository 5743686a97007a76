/*
 * Builds a ready-to-show folder around one world file: the world is copied under the demo's name,
 * the files beside it follow, and a project record naming that world is written last. A step that
 * fails adds its path to the returned list and the work goes on, so one run reports the failures
 * together.
 */
#include "demopresentation.h"

#include <filesystem>
#include <system_error>

#include "common/regularfile.h"
#include "disccontent.h"
#include "projectdefaults.h"

namespace lumbrixmaker {

namespace fs = std::filesystem;

RMUProject DemoProject() {
  RMUProject project;
  project.worldPath = std::string(kDemoName) + ".rwq";
  project.worldName = project.worldPath;
  project.projectFile = std::string(kDemoName) + ".rmu";
  project.title = kDemoTitle;
  project.left = newproject::kLeft;
  project.top = newproject::kTop;
  project.right = newproject::kRight;
  project.bottom = newproject::kBottom;
  project.fullScreen = 0;  // a demo shows beside what the user has open
  project.graphicsLibrary = "OpenGL";
  project.allowEdit = newproject::kAllowEdit;
  project.allowSave = newproject::kAllowSave;
  project.allowNewWorld = newproject::kAllowNewWorld;
  project.startupHints = newproject::kStartupHints;
  project.simpleMouse = newproject::kSimpleMouse;
  project.dragMouse = newproject::kDragMouse;
  project.layout = newproject::kLayout;
  return project;
}

std::vector<std::string> MakeDemoPresentation(const std::string& worldFile, const std::string& folder) {
  std::vector<std::string> failed;
  // Made absolute so that a bare "x.rwq" still has a parent folder to list below; its relative
  // parent path would be empty.
  const fs::path source = fs::absolute(fs::path(worldFile));
  const fs::path target(folder);
  std::error_code made;
  // An error here isn't reported by itself: without the folder, the copies below fail and are
  // listed.
  fs::create_directories(target, made);
  const RMUProject project = DemoProject();
  const fs::path world = target / project.worldName;
  // Kept counts as a failure too, so a file already at the destination is reported and left as it
  // was.
  if (CopyAsNewFile(worldFile, world.string()) != CopyResult::Copied) failed.push_back(world.string());

  // The files the world names, which a normalised world keeps beside it.
  std::error_code listed;
  for (fs::directory_iterator entry(source.parent_path(), listed), end; !listed && entry != end;
       entry.increment(listed)) {
    const fs::path& file = entry->path();
    std::error_code kind;
    // The source world already has its copy under the demo's name. Subfolders aren't entered, and
    // the two endings are matched in any case.
    if (file.filename() == source.filename() || !entry->is_regular_file(kind) ||
        common::EndsWithNoCase(file.string(), ".rwq") || common::EndsWithNoCase(file.string(), ".rss"))
      continue;
    const fs::path copy = target / file.filename();
    if (CopyAsNewFile(file.string(), copy.string()) != CopyResult::Copied) failed.push_back(copy.string());
  }
  if (listed) failed.push_back(source.parent_path().string());

  const fs::path projectFile = target / project.projectFile;
  if (RMUWriteProject(projectFile.c_str(), project) != 1) failed.push_back(projectFile.string());
  return failed;
}

}  // namespace lumbrixmaker
