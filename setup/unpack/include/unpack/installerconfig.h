// The installer configuration record and its file "setuplaunch.cfg": lines of the tagged-segment
// form "[APP][n]value", a later line for a tag replacing an earlier one.
#pragma once

#include <string>
#include <vector>

namespace setup {

constexpr size_t kMaxConfigValue = 128;
constexpr const char* kConfigFile = "setuplaunch.cfg";

struct InstallerConfig {
  std::string title = "Installing Talvo";                                     // [APP]
  std::string header = "Installing Talvo-Ware";                               // [HDR]
  std::string footer = "https://talvo3d.org";                                 // [FTR]
  std::string preparing = "Preparing to install Talvo-Ware. Please wait...";  // [PRP]
  std::string splash = "DESKTOP";                                             // [SPH]
};

// Reads path over the defaults already in config (a missing file leaves them). A value longer
// than 128 characters is cut there, and a line saying so is added to notes.
void ReadInstallerConfig(const std::string& path, InstallerConfig& config, std::vector<std::string>* notes);

}  // namespace setup
