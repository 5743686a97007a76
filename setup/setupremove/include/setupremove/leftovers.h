// What the product leaves in its install folder beside what the install list names, taken once
// the whole product is gone: the files kept beside the machine's settings store once the store is
// gone (SQLite's journal, log and index, its writers' lock), the temp folder (the upgrade log, the
// engine's request and undo files), the product's error log and the user's own folders of the
// product (savers, logs, Recent...) where they lie in the install folder (an install into the
// user's own data folder) and are then empty, and the install folder itself once empty.
// What the user made or changed stays, and so does every folder that still holds something.
#pragma once

#include <string>
#include <vector>

namespace setupremove {

// Removes the leftovers of the install in installFolder; a line for each folder of the product's
// that stayed, not being empty.
std::vector<std::string> RemoveLeftovers(const std::string& installFolder);

}  // namespace setupremove
