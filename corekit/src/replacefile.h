// Replacing a file whole: write a copy beside it, then rename the copy over it, so that a crash
// leaves either the old file or the new one, never half of one.
#pragma once

#include <cstdio>
#include <string>

namespace corekit {

// Creates the copy (target + ".TMP", private to the user, never through a link); nullptr on failure.
FILE* BeginReplace(const std::string& target, std::string& copyName);
// Closes the copy and, when keep is true, renames it over target; otherwise (or on any failure)
// deletes it. True when target now holds the new content.
bool EndReplace(FILE* copy, const std::string& copyName, const std::string& target, bool keep);

}  // namespace corekit
