// What the player's tests run in: private settings and data folders (the player's own settings file
// beside them), a channel block of the test process's own, and a QApplication. The player's menu
// base is the build tree (the folder above tests/, where this program lies), so it finds the build's
// bin, strings and render driver there. Made once per process, before the first test.
#pragma once

#include <filesystem>
#include <string>

#include "recordkit/rmufile.h"

namespace lvtest {

const std::filesystem::path& Scratch();
std::filesystem::path DefaultWorld();  // the build's default world
std::string ChannelName();
std::filesystem::path FreshFolder(const std::string& name);
// The desktop's settings files, which the player never touches.
std::filesystem::path DesktopUserSettings();
std::filesystem::path DesktopMachineSettings();
// A project on the default world: a 640 x 480 window at (100, 50), titled "Garden tour".
RMUProject SampleProject();
// The project written into folder; its path.
std::string WriteProject(const std::filesystem::path& folder, const RMUProject& project);

}  // namespace lvtest
