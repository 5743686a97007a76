#include "support/desktopscratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <fstream>

#include "corekit/registry.h"
#include "platform/sys/sharedblock.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace dktest {
namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    const fs::path build = TALVO_BINARY_DIR;
    fs::create_directories(Home() / "temp");
    for (const char* sub : {"media", "plugins", "worlds"})
      if (!fs::exists(Home() / sub)) fs::create_directory_symlink(build / sub, Home() / sub);
    // The bin folder holds the build's files, each by a link of its own, so that a test can put a
    // stand-in beside them or take one away.
    fs::create_directories(Home() / "bin");
    for (const fs::directory_entry& entry : fs::directory_iterator(build / "bin"))
      if (!fs::exists(Home() / "bin" / entry.path().filename()))
        fs::create_symlink(entry.path(), Home() / "bin" / entry.path().filename());
    // The build's machine-wide settings hold the render-driver list.
    fs::copy_file(build / "machine-settings.db", Scratch() / "machine.db", fs::copy_options::overwrite_existing);
    setenv("TALVO_USER_SETTINGS", (Scratch() / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (Scratch() / "machine.db").c_str(), 1);
    setenv("XDG_DATA_HOME", (Scratch() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Scratch() / "config").c_str(), 1);
    // What the desktop and the window manager started beside it keep in the user's cache.
    setenv("XDG_CACHE_HOME", (Scratch() / "cache").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TALVO_LOCK_HOME", Scratch().c_str(), 1);  // the channel's lock folder
    RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "Home", (Home().string() + "/").c_str());
    RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", "OpenGL");
    RUSetRegSharedMemory(ChannelName().c_str());
    RUSetRegAutosave(0);
    static int argc = 1;
    static char name[] = "desktop_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void TearDown() override {
    // The channel is this process's own: whatever a desktop that died without closing it left
    // there goes with the scratch folder.
    platform::sys::SharedBlock::Remove(ChannelName());
    systest::RemoveScratchFolder(Scratch());
  }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

const fs::path& Scratch() {
  static const fs::path scratch = systest::MakeScratchFolder("talvo_desktop");
  return scratch;
}

fs::path Home() { return Scratch() / "home"; }

fs::path DefaultWorld() { return fs::path(TALVO_BINARY_DIR) / "worlds" / "TALVO480" / "desktop480.rwq"; }

std::string ChannelName() { return "talvo-desktop-test-" + std::to_string(getpid()); }

fs::path FreshFolder(const std::string& name) {
  const auto path = Scratch() / name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

void InstallStandIn(const std::string& program) {
  const fs::path path = Home() / "bin" / program;
  fs::remove(path);
  std::ofstream(path) << "#!/bin/sh\nexit 0\n";
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

void RemoveProgram(const std::string& program) { fs::remove(Home() / "bin" / program); }

void RestoreProgram(const std::string& program) {
  RemoveProgram(program);
  fs::create_symlink(fs::path(TALVO_BINARY_DIR) / "bin" / program, Home() / "bin" / program);
}

fs::path CopyDefaultWorld(const fs::path& folder) {
  fs::copy(DefaultWorld().parent_path(), folder / "TALVO480", fs::copy_options::recursive);
  return folder / "TALVO480" / DefaultWorld().filename();
}

OwnInstallWorlds::OwnInstallWorlds() : link(Home() / "worlds") {
  fs::remove(link);
  fs::create_directories(link);
  world = CopyDefaultWorld(link);
}

OwnInstallWorlds::~OwnInstallWorlds() {
  fs::remove_all(link);
  fs::create_directory_symlink(fs::path(TALVO_BINARY_DIR) / "worlds", link);
}

}  // namespace dktest
