// Listing a folder into a gather file.
#pragma once

#include <string>
#include <vector>

namespace iconharvest {

// The entries of a folder as full paths: a file-system folder in name order without case, with
// neither dot-files nor names holding a control character (such a name could forge an entry of
// the gather file); "_desktop_", "_control_panel_" and "_printers_" through the desktop's folders;
// "_blank_" and a folder that cannot be read give none.
std::vector<std::string> ListFolder(const std::string& folder);

struct GatherEntry {
  std::string target;     // what the icon opens
  std::string iconFile;   // "" when none was found
  std::string iconIndex;
};
// One entry for a listed path: a desktop entry file becomes what it opens with its own icon, a
// link its target (a dangling link stays as it is, without icon); otherwise the icon goes by the
// path's kind and ending.
GatherEntry EntryFor(const std::string& path);

// Appends an entry for every entry of folder to the gather file dataFile, for room. false when an
// entry could not be appended (the file then holds only part of the list).
bool Gather(const std::string& folder, const std::string& dataFile, int room);

}  // namespace iconharvest
