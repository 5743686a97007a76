// The rules by which the shape wizard names files: endings compare without case and act on the
// file's own name only, never on a dot in a folder's name ("~/.local/cube" has no ending).
#pragma once

#include <string>

namespace formsmith {

// The part of path after its last separator ('/' or '\').
std::string FileNamePart(const std::string& path);
bool HasEnding(const std::string& path, const char* ending);

// A new shape file's name: ".rsf" appended when the file's name has no ending.
std::string NewShapeName(const std::string& path);
// The mesh a converter makes of source: its ending replaced by ".rav"; "" when the file's name has
// no ending.
std::string RavNameFor(const std::string& source);
// The converter plug-in (a file of the plugins folder) for a source file by its ending: a .rav
// file is reduced, .x and .3ds files are converted; "" for any other file.
std::string ConverterFor(const std::string& source);

}  // namespace formsmith
