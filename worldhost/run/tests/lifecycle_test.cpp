// The engine's start and end, and the choice of render driver.
#include <gtest/gtest.h>

#include "corekit/registry.h"
#include "engine.h"
#include "envkit/driverlist.h"
#include "support/enginehome.h"
#include "support/enginescope.h"
#include "support/runningengine.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "worldhost/world.h"

namespace {

using whtest::RunningEngine;

TEST(Lifecycle, StartBuildsTheLitSceneAndTheFigures) {
  RunningEngine engine;
  ASSERT_EQ(engine.Start(), 1);
  const WHEngineState& state = WHState();
  ASSERT_NE(state.world, nullptr);
  EXPECT_TRUE(WHHasDriver());
  EXPECT_NE(state.world->sceneFrame, -1);
  EXPECT_NE(state.user, nullptr);
  EXPECT_NE(state.sidekin, nullptr);
  EXPECT_NE(state.location, nullptr);
  EXPECT_EQ(engine.InfoType(), 0);
  // The render size follows the screen when the screen is smaller.
  EXPECT_EQ(state.world->renderWidth, 160);
  EXPECT_EQ(state.world->renderHeight, 120);
  char source[RU_MAX_PATH + 1] = "";
  state.world->failSafeTexture.CTGetSource(source);
  EXPECT_EQ((whtest::MediaFolder() / "default.bmp").string(), source);
}

TEST(Lifecycle, StartTwiceKeepsTheFirstWorld) {
  RunningEngine engine;
  ASSERT_EQ(engine.Start(), 1);
  CRWorld* first = WHState().world;
  EXPECT_EQ(RAPInit(), 2);
  EXPECT_EQ(engine.InfoMessage(), 120u);
  EXPECT_EQ(WHState().world, first);
}

TEST(Lifecycle, TerminateWithoutAWorldStillClearsTheState) {
  RunningEngine engine;
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(RAPTerminate(), 1);
  EXPECT_EQ(WHState().world, nullptr);
  EXPECT_FALSE(WHHasDriver());
  EXPECT_EQ(RAPTerminate(), 2);
  EXPECT_EQ(WHState().user, nullptr);
  EXPECT_EQ(WHState().currentRoom, nullptr);
  // And the engine starts again.
  EXPECT_EQ(RAPInit(), 1);
}

// A start that fails leaves no world behind: the engine reports no running world, and the next
// start is not refused as a second one.
TEST(Lifecycle, AnUnknownDriverFailsTheStartAndKeepsNoWorld) {
  RunningEngine engine(160, 120, "NoSuchDriver");
  EXPECT_EQ(engine.Start(), 2);
  EXPECT_EQ(WHState().world, nullptr);
  EXPECT_EQ(WHState().user, nullptr);
  EXPECT_FALSE(WHHasDriver());
  EXPECT_EQ(RAPInit(), 2);
  EXPECT_NE(engine.InfoMessage(), 120u);
  EXPECT_EQ(WHState().world, nullptr);
  EXPECT_EQ(RAPTerminate(), 2);
}

TEST(Lifecycle, RenderSizeFitsTheScreen) {
  CRWorld world;
  const struct {
    int width, height, expectW, expectH;
  } cases[] = {{640, 480, 640, 480}, {1024, 500, 1024, 500}, {1024, 768, 800, 600}};
  for (const auto& c : cases) {
    int w = 800, h = 600;
    world.WOFitRenderSize(c.width, c.height, &w, &h);
    EXPECT_EQ(w, c.expectW) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.expectH) << c.width << "x" << c.height;
  }
}

// The driver file chosen from the preset, the user's and the install's "GLibrary" and the depth.
TEST(Lifecycle, DriverChoice) {
  RunningEngine engine;  // the stock driver list, no user settings
  char openGl[RU_MAX_PATH + 1] = "", directX[RU_MAX_PATH + 1] = "";
  ASSERT_TRUE(RSFindRGXEntry("OpenGL", openGl));
  ASSERT_TRUE(RSFindRGXEntry("DirectX", directX));
  const struct {
    const char* preset;   // "" none
    const char* user;     // nullptr: no "GLibrary"
    const char* machine;  // nullptr: none in the install
    int depth;
    const char* expect;
  } cases[] = {
      {"", "DirectX", nullptr, 8, openGl},        // low colour takes OpenGL
      {"", "DirectX", nullptr, 32, directX},      // the user's choice holds
      {"", nullptr, nullptr, 8, directX},         // nothing set: DirectX at any depth
      {"", nullptr, "OpenGL", 32, openGl},        // the install's default
      {"", "DirectX", "OpenGL", 32, directX},     // the user's setting wins over the install's
      {"DirectX", "OpenGL", nullptr, 32, directX},  // a preset wins
      {"DirectX", nullptr, nullptr, 8, openGl},   // but not at low colour
  };
  const std::string machineKey = std::string("HKEY_LOCAL_MACHINE\\") + RU_REG_MACHINE_KEY;
  for (const auto& c : cases) {
    whtest::ClearUserSettings();
    RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", "");
    RURegDeleteKey(machineKey.c_str());
    if (c.user) RUSetRegGraphics(c.user);
    if (c.machine) RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", c.machine);
    RAPSetGLibrary(c.preset, 99);
    CRWorld world;
    world.colourDepth = c.depth;
    char file[RU_MAX_PATH + 1] = "";
    unsigned hardware = 1;
    world.WOChooseDriver(file, &hardware);
    EXPECT_STREQ(file, c.expect) << c.preset << "/" << (c.user ? c.user : "-") << "/"
                                 << (c.machine ? c.machine : "-") << "/" << c.depth;
  }
  RURegDeleteKey(machineKey.c_str());
  RSSetStockRGXEntries();
}

TEST(Lifecycle, PresetHardwareWinsOverTheSetting) {
  RunningEngine engine;
  RUSetRegNumber(HKEY_CURRENT_USER, RU_REG_USER_KEY, "TryHardware", 0);
  CRWorld world;
  char file[RU_MAX_PATH + 1];
  unsigned hardware = 1;
  world.WOChooseDriver(file, &hardware);
  EXPECT_EQ(hardware, 0u);  // 99 lets the setting decide
  RAPSetGLibrary("OpenGL", 5);
  world.WOChooseDriver(file, &hardware);
  EXPECT_EQ(hardware, 5u);
}

}  // namespace

namespace {

TEST(Lifecycle, InfoLoadLogsPerUserEvenWithoutTheSheets) {
  const auto data = whtest::FreshFolder("xdgdata");
  const char* saved = getenv("XDG_DATA_HOME");
  const std::string previous = saved ? saved : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  RunningEngine engine;
  EXPECT_EQ(RAPInfoLoad(), 2);  // the test install's bin has no "Talvo.ifs"
  char log[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetLogFileName(log);
  EXPECT_EQ((data / "talvo3d" / "logs" / "TalvoErr.txt").string(), log);
  EXPECT_EQ(engine.InfoType(), 0);
  if (saved) setenv("XDG_DATA_HOME", previous.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace
