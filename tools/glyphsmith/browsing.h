// One browse of the wizard: the file browser with its title and filters, starting at the current
// file or else in a folder of the install.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/browsefile.h"

class QWidget;

namespace glyphsmith {

using common::FolderGetter;

// common::BrowseFile with the program's temporary-file list.
std::optional<std::string> BrowseFile(QWidget* parent, const std::string& title,
                                      std::vector<platform::ui::FileFilter> filters,
                                      const std::string& current, FolderGetter folder);

// The folder part of path, ending in a separator ("" for a bare name).
std::string FolderOf(const std::string& path);

// What a target is called for the user: a desktop entry's Name, else the file's name without its
// ending.
std::string TitleOfTarget(const std::string& path);

}  // namespace glyphsmith
