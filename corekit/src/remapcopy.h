// Re-mapped copies: the presentation player's files lie on a disc that cannot be written, so a
// file whose tokens must be written out expanded is first copied into the menu temporary folder.
#pragma once

#include <string>

namespace corekit {

// The resolved path of a stored path; empty when it does not exist.
std::string CanonicalPath(const std::string& path);

// While a menu base and its temporary folder are set: copies the file (of the given file-type
// code) into that folder, not over an older copy (which is then used), makes the copy writable
// and points path at it; 1. 0, path unchanged, for an empty path, another kind of file or no
// menu base.
int ReMapIntoMenuTemp(char* path, int fileType);

// The file lies in the menu temporary folder: a copy made by ReMapIntoMenuTemp. Only such a copy
// is rewritten with expanded paths; a world's own files keep their tokens and readers expand
// them in memory.
bool IsReMappedCopy(const char* path);

}  // namespace corekit
