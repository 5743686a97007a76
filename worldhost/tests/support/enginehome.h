// The engine tests' install folder and settings: one scratch install folder (bin, media, temp,
// worlds) and private settings files for the whole test process, made fresh when it starts.
#pragma once

#include <filesystem>
#include <string>

namespace whtest {

// The install folder, ending in a separator.
const std::filesystem::path& Home();
std::filesystem::path MediaFolder();

// A fresh, empty folder for one test, below the process's scratch folder.
std::filesystem::path FreshFolder(const std::string& name);

// Writes (or reads) a whole file; writing makes the folders it needs and gives back the path.
std::string WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace whtest
