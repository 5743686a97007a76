// A world or group file names the files of its own folder by "?TALVORWQDIR?", and the engine holds
// each path it names in at most 260 characters (RU_MAX_PATH): a file deep in the folder tree may
// name files whose paths, once its folder stands for the token, the engine could hold only cut,
// naming other files than the file does.
#pragma once

#include <string>
#include <vector>

// Why the engine could not hold the paths of the files the file's bytes name in its folder, or "".
std::string WHFolderPathsRefusal(const std::string& file, const std::vector<char>& bytes);
