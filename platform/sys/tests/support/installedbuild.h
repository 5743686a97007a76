// The build tree installed as its install rules install it (setup/installinto.cmake), into a folder
// of a test's own, so that a test starts the programs as a user starts them from an install. The
// test's target defines TALVO_CMAKE, TALVO_BINARY_DIR and TALVO_SOURCE_DIR.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace systest {

// Installs the build into prefix, its install script and log in work (a folder of the caller's,
// made when missing). "" when it was installed; else what the install said.
inline std::string InstallBuildInto(const std::filesystem::path& prefix, const std::filesystem::path& work) {
  std::filesystem::create_directories(work);
  const std::filesystem::path log = work / "install.log";
  const std::string command = TALVO_CMAKE " -DBUILD=" TALVO_BINARY_DIR " -DPREFIX='" + prefix.string() +
                              "' -DMANIFEST='" + (work / "installed.txt").string() + "' -DWORK='" +
                              (work / "script").string() + "' -P " TALVO_SOURCE_DIR "/setup/installinto.cmake >'" +
                              log.string() + "' 2>&1";
  if (std::system(command.c_str()) == 0) return {};
  std::ifstream in(log, std::ios::binary);
  const std::string said(std::istreambuf_iterator<char>(in), {});
  return said.empty() ? "the install failed and said nothing" : said;
}

}  // namespace systest
