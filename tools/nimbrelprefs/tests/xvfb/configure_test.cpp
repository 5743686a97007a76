// The real settings program as the saver starts it ("Nimbrel -c ID"), on an X server of the test's
// own: it hangs under the saver's window, and OK writes the setup before the saver ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "corekit/limits.h"
#include "displaymodes.h"
#include "envkit/installdirs.h"
#include "envkit/saversettings.h"
#include "saverrun.h"

namespace {

namespace fs = std::filesystem;
using namespace savertest;

constexpr const char* kTitle = "Xvfb saver setup";
constexpr uint32_t kReturn = 0xff0d;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SettingsProgram, NimbrelConfigureRunsItAndOkWritesTheSetup) {
  const fs::path folder = Scratch() / "prefs-world";
  fs::create_directories(folder);
  ASSERT_EQ(RSSetTALVOHome((std::string(TALVO_BINARY_DIR) + "/").c_str()), 1);
  const std::string world = (folder / "hall.rwq").string();
  std::ofstream(world) << "world";

  // The Options page alone: Return on its boxes and slider reaches the sheet's default button, OK.
  SSSetup setup{};
  SSClearSetup(&setup);
  SSSetDefaultSetup(&setup);
  std::snprintf(setup.world, sizeof setup.world, "%s", world.c_str());
  std::snprintf(setup.title, sizeof setup.title, "%s", kTitle);
  for (char* flag : {setup.showWelcome, setup.showGeneral, setup.showWorld, setup.showJourney, setup.showGraphics,
                     setup.showThingsToTry, setup.showLinks, setup.showExport})
    std::snprintf(flag, 8, "NO");
  ASSERT_EQ(SSWriteSetupFile(&setup, (folder / "hall.rss").c_str()), 1);
  char saverName[RU_MAX_PATH + 1] = SS_DEFAULT_SAVER;
  ASSERT_EQ(SSSetSetupWorld(world.c_str(), saverName), 1);

  TestDisplay display;
  ASSERT_TRUE(display.Open());
  const uint32_t owner = display.MakeWindow(200, 100);
  SaverProcess saver({"-c", Hex(owner)});
  const uint32_t sheet = display.WaitForWindow(kTitle);
  ASSERT_NE(sheet, 0u) << "the settings program's sheet never showed";
  EXPECT_EQ(display.TransientFor(sheet), owner);
  EXPECT_FALSE(fs::exists(folder / "hall.nss"));
  display.SendKey(sheet, kReturn);
  EXPECT_EQ(saver.WaitExit(), 0);
  EXPECT_EQ(ReadFile(folder / "hall.nss"), (folder / "hall.rss").string()) << "OK saved the setup";
  EXPECT_NE(ReadFile(folder / "hall.rss").find(std::string("[TIT][16]") + kTitle), std::string::npos);
}

// The test's server is 1024x768 at 24 bits; RandR lists each size once, at the root's depth.
TEST(SettingsProgram, DisplayModesOfTheServer) {
  const std::vector<std::string> modes = nimbrelprefs::X11DisplayModes();
  EXPECT_NE(std::find(modes.begin(), modes.end(), "1024x768 24 bit"), modes.end());
  for (size_t i = 0; i < modes.size(); ++i)
    EXPECT_EQ(std::find(modes.begin() + static_cast<long>(i) + 1, modes.end(), modes[i]), modes.end()) << modes[i];
}

}  // namespace
