// What the product leaves in its install folder beside what the install list names, taken once
// the whole product is gone: the files kept beside the machine's settings store once the store is
// gone (SQLite's journal, log and index, its writers' lock), what the programs made in the temp
// folder (envkit's RSRemoveProgramsTempFiles), the product's error log and the user's own folders
// of the product (savers, logs, Recent...) where they lie in the install folder (an install into
// the user's own data folder) and are then empty, the temp folder once empty, and the install
// folder itself once empty. What the user made or changed stays, and is named file by file.
#pragma once

#include <string>
#include <vector>

#include "installlist/installlist.h"

namespace setupremove {

// Removes the leftovers of the install in installFolder. stayed: what the install list's removal
// left where it was (ILStayed). The lines that name, in plain words, what stays: what the list
// kept and why, a world the user changed with what its saves made and kept beside it (and the
// record of them kept for an install into the folder again), every other file of the user's in the
// install folder (the first 40, then how many more), and the install folder when it stays.
std::vector<std::string> RemoveLeftovers(const std::string& installFolder, const std::vector<InstallStayed>& stayed);

}  // namespace setupremove
