// What the product leaves in its install folder beside what the install list names, taken once
// the whole product is gone: the files kept beside the machine's settings store once the store is
// gone (SQLite's journal, log and index, its writers' lock), what the programs made in the temp
// folder (by their names: envkit's RSRemoveProgramsTempFiles), the product's error log and the
// user's own folders of the product (savers, logs, Recent...) where they lie in the install folder
// (an install into the user's own data folder) and are then empty, the temp folder once empty, and
// the install folder itself once empty. What the user made or changed stays, and so does every
// folder that still holds something: each is named, with every file of the user's in it.
#pragma once

#include <string>
#include <vector>

namespace setupremove {

// Removes the leftovers of the install in installFolder. stayed: what the install list's removal
// left where it was (ILStayed): its folders that stayed are named with what they hold, its files
// are named there already. A line for each folder of the product's that stayed, each file of the
// user's in them, and the install folder when it stays.
std::vector<std::string> RemoveLeftovers(const std::string& installFolder, const std::vector<std::string>& stayed);

}  // namespace setupremove
