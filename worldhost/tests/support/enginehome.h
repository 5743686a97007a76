// The engine tests' install folder and settings: one scratch install folder (bin, media, temp,
// worlds) and private settings files for the whole test process, made fresh when it starts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace whtest {

// The install folder, ending in a separator.
const std::filesystem::path& Home();
std::filesystem::path MediaFolder();

// A fresh, empty folder for one test, below the process's scratch folder.
std::filesystem::path FreshFolder(const std::string& name);

// Writes (or reads) a whole file; writing makes the folders it needs and gives back the path.
std::string WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// The names in a folder that a world's save gives its new files ("w.rwq.Ab12Cd.wsv", and the
// "w.rwq.wsv" of earlier saves), sorted: what a save left beside the world.
std::vector<std::string> SaveFilesIn(const std::filesystem::path& folder);

// Puts a file into the install's worlds folder as the install ships it: written, and listed with
// its digest in the worlds folder's list of shipped files. name is its path in the worlds folder;
// gives back the whole path.
std::string ShipFile(const std::string& name, const std::string& bytes);

}  // namespace whtest
