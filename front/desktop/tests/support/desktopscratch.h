// What the desktop's tests run in: a scratch install folder whose bin, media, plugins and worlds are
// the build tree's and whose temp is its own, private settings (the render library OpenGL, autosave
// off, a channel block of the test process's own, its lock folder in the scratch folder), and a
// QApplication. Made once per process, before the first test; removed, with the channel's block,
// after the last.
#pragma once

#include <filesystem>
#include <string>

namespace dktest {

const std::filesystem::path& Scratch();
std::filesystem::path Home();            // the scratch install folder
std::filesystem::path DefaultWorld();    // the build's default world
std::string ChannelName();               // the block the tests' desktops meet under
// A fresh folder below the scratch folder.
std::filesystem::path FreshFolder(const std::string& name);
// An executable of that name in the scratch bin folder in place of any program there (it only
// exits), or none at all.
void InstallStandIn(const std::string& program);
void RemoveProgram(const std::string& program);
void RestoreProgram(const std::string& program);  // the build's program again
// The default world's folder copied into folder; the copy's world file.
std::filesystem::path CopyDefaultWorld(const std::filesystem::path& folder);

// The install's default world in a folder of the test's own in place of the build's, which a
// shutdown save would otherwise write, or a test damages; the build's again at the end.
class OwnInstallWorlds {
 public:
  OwnInstallWorlds();
  ~OwnInstallWorlds();
  OwnInstallWorlds(const OwnInstallWorlds&) = delete;
  OwnInstallWorlds& operator=(const OwnInstallWorlds&) = delete;
  std::filesystem::path world;  // the default world's file

 private:
  std::filesystem::path link;
};

}  // namespace dktest
