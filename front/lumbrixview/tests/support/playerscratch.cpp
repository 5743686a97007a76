#include "support/playerscratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>

#include "corekit/registry.h"
#include "platform/sys/settings.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace lvtest {
namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::create_directories(Scratch() / "config" / "talvo3d");
    setenv("XDG_CONFIG_HOME", (Scratch() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Scratch() / "data").c_str(), 1);
    setenv("TALVO_USER_SETTINGS", DesktopUserSettings().c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", DesktopMachineSettings().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The desktop's own settings, to be left alone.
    RUSetRegMainTimer(77);
    RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", "DirectX");
    // The player's: a channel of this process's own, and no autosave.
    RMUSetMenuBase("/nowhere/");
    RUSetRegSharedMemory(ChannelName().c_str());
    RUSetRegAutosave(0);
    RMUSetMenuBase("");
    static int argc = 1;
    static char name[] = "lumbrixview_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void TearDown() override {
    systest::RemoveScratchFolder(Scratch());
  }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

const fs::path& Scratch() {
  static const fs::path scratch = systest::MakeScratchFolder("talvo_player");
  return scratch;
}

fs::path DefaultWorld() { return fs::path(TALVO_BINARY_DIR) / "worlds" / "TALVO480" / "desktop480.rwq"; }

std::string ChannelName() { return "talvo-player-test-" + std::to_string(getpid()); }

fs::path FreshFolder(const std::string& name) {
  const auto path = Scratch() / name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

fs::path DesktopUserSettings() { return Scratch() / "config" / "talvo3d" / "user-settings.db"; }
fs::path DesktopMachineSettings() { return Scratch() / "machine-settings.db"; }

RMUProject SampleProject() {
  RMUProject p;
  p.worldPath = DefaultWorld().string();
  p.worldName = DefaultWorld().filename().string();
  p.left = 100;
  p.top = 50;
  p.right = 740;
  p.bottom = 530;
  p.title = "Garden tour";
  p.graphicsLibrary = "OpenGL";
  p.layout = "Generic";
  return p;
}

std::string WriteProject(const fs::path& folder, const RMUProject& project) {
  const std::string path = (folder / "garden.rmu").string();
  EXPECT_EQ(RMUWriteProject(path.c_str(), project), 1);
  return path;
}

}  // namespace lvtest
