// Writing installation archives and their check files: the build's packing tool and the tests.
#pragma once

#include <string>

namespace setup {

// The check file of an archive: its name with the last three characters replaced by "chk".
std::string CheckFileOf(const std::string& archive);

// Writes every folder and file below folder (links refused) as records, folders before what they
// hold, in name order, then "[CHK]"; and the check file with the archive's size and digest. Paths are written
// with backslashes. False, with what was written removed, when anything failed; why says what.
bool WriteArchive(const std::string& folder, const std::string& archive, std::string* why);

}  // namespace setup
