// Where a normalised copy goes: a new folder beside the chosen file.
#pragma once

#include <optional>
#include <string>

namespace worldpacker {

// Highest number a target folder's name takes.
inline constexpr unsigned kMaxTargetNumber = 65533;

// The chosen path without its ending, then "_1", "_2", ... (the first number whose name nothing on
// disk has) and a separator: castle.rwq gives castle_1/, or castle_2/ when castle_1 exists.
// Nothing when the file name has no ending, every number is taken, or the folder's path would be
// longer than a path may be (it is never cut).
std::optional<std::string> TargetFolderFor(const std::string& chosen);

}  // namespace worldpacker
